/*
 * Checks CMountWatcher against a real tmpfs mounted on a fresh temporary directory. The spies must
 * see DriveArrived for that mount point, with fsType "tmpfs" and kRamDisk, and Drives() must list
 * it. After the unmount they must see DriveRemoved, and Drives() must drop it. The case is
 * skipped, with the errno text, when the mount is refused.
 */
#include "ui/main_window/mount_watcher.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cstring>

#include "support/scoped_tmpfs.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

TEST(MountWatcherTest, ReportsATmpfsArrivingAndLeaving) {
    TempDir temp("vm_mount_watch_");
    const std::string mountPoint = temp.MakeDir("drive");
    CMountWatcher watcher;
    QSignalSpy arrived(&watcher, &CMountWatcher::DriveArrived);
    QSignalSpy removed(&watcher, &CMountWatcher::DriveRemoved);

    // The spies exist before the mount, so an arrival emitted at once is still recorded.
    ScopedTmpfs tmpfs(mountPoint);
    if (!tmpfs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(tmpfs.Error());

    // Matches by mount point, so signals for unrelated mounts during the wait are ignored.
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasDrive(removed); }));
    for (const MountedVolume& d : watcher.Drives())
        EXPECT_NE(d.mountPoint, mountPoint);
}

}  // namespace
}  // namespace vm
