/*
 * Checks that CMountWatcher notices a real tmpfs being mounted and then unmounted inside a
 * temporary directory. ScopedTmpfs does the mounting and keeps errno when mounting fails, so the
 * test skips instead of failing where it may not mount; its destructor unmounts whatever the test
 * left mounted. Two QSignalSpy objects collect the DriveArrived and DriveRemoved signals, and
 * QTest::qWaitFor runs the event loop until the wanted signal shows up. After each event the test
 * checks that Drives() agrees with the signals.
 */
#include "ui/mount_watcher.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "support/temp_dir.h"

namespace vm {
namespace {

// A tmpfs (a RAM disk drive) mounted for one test; unmounted at the end
// unless the test did it.
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(const std::string& mountPoint) : mountPoint_(mountPoint) {
        // The source name is only a label, because a tmpfs has no device; size=1m caps the RAM it
        // can use.
        mounted_ = ::mount("vm_test_tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") == 0;
        // errno is read at once, before another call could overwrite it; it stays 0 after a
        // successful mount.
        error_ = mounted_ ? 0 : errno;
    }
    ~ScopedTmpfs() { Unmount(); }

    bool Mounted() const { return mounted_; }
    int Error() const { return error_; }
    // Returns true once nothing is mounted, so a repeat call or a call after a failed mount also
    // returns true; if umount fails, mounted_ stays set and the destructor tries again.
    bool Unmount() {
        if (mounted_ && ::umount(mountPoint_.c_str()) == 0)
            mounted_ = false;
        return !mounted_;
    }

private:
    std::string mountPoint_;
    bool mounted_ = false;
    int error_ = 0;
};

TEST(MountWatcherTest, ReportsATmpfsArrivingAndLeaving) {
    TempDir temp("vm_mount_watch_");
    const std::string mountPoint = temp.MakeDir("drive");
    CMountWatcher watcher;
    // The spies are attached before the mount so that an arrival reported right after mount() is
    // not missed.
    QSignalSpy arrived(&watcher, &CMountWatcher::DriveArrived);
    QSignalSpy removed(&watcher, &CMountWatcher::DriveRemoved);

    ScopedTmpfs tmpfs(mountPoint);
    if (!tmpfs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(tmpfs.Error());

    // Other mounts may come and go while the test runs, so each spy is searched for this mount
    // point instead of checking its count.
    auto hasDrive = [&](const QSignalSpy& spy) {
        for (const QList<QVariant>& signal : spy)
            if (signal.at(0).value<MountedVolume>().mountPoint == mountPoint)
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasDrive(arrived); }));
    const MountedVolume drive = arrived.last().at(0).value<MountedVolume>();
    EXPECT_EQ(drive.fsType, "tmpfs");
    EXPECT_EQ(drive.type, DriveType::kRamDisk);
    EXPECT_FALSE(hasDrive(removed));
    bool listed = false;
    for (const MountedVolume& d : watcher.Drives())
        listed = listed || d.mountPoint == mountPoint;
    EXPECT_TRUE(listed);

    ASSERT_TRUE(tmpfs.Unmount());
    // qWaitFor keeps processing events until DriveRemoved names this mount point or the default
    // timeout expires.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasDrive(removed); }));
    for (const MountedVolume& d : watcher.Drives())
        EXPECT_NE(d.mountPoint, mountPoint);
}

}  // namespace
}  // namespace vm
