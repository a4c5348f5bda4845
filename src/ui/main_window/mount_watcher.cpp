#include "ui/main_window/mount_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>

namespace vm {
namespace {

constexpr char kMountTable[] = "/proc/self/mountinfo";

bool SameDrive(const MountedVolume& a, const MountedVolume& b) {
    return a.mountPoint == b.mountPoint && a.source == b.source && a.fsType == b.fsType;
}

bool Contains(const std::vector<MountedVolume>& drives, const MountedVolume& drive) {
    return std::any_of(drives.begin(), drives.end(),
                       [&](const MountedVolume& d) { return SameDrive(d, drive); });
}

}  // namespace

class CMountWatcher::Impl {
public:
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    std::vector<MountedVolume> drives;

    // Reads the table through from the start. The kernel marks the open file
    // with POLLPRI after each change of the mount table and clears the mark
    // in the poll that reports it; reading it through as well keeps the file
    // current on kernels that tie the mark to reading.
    void Drain() const {
        if (fd < 0)
            return;
        char buffer[4096];
        ::lseek(fd, 0, SEEK_SET);
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    }
};

CMountWatcher::CMountWatcher(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {
    qRegisterMetaType<vm::MountedVolume>("vm::MountedVolume");
    impl_->drives = ListDrives();
    impl_->fd = ::open(kMountTable, O_RDONLY | O_CLOEXEC);
    if (impl_->fd < 0)
        return;  // no mount table to watch: drives are simply not updated
    impl_->Drain();
    impl_->notifier = new QSocketNotifier(impl_->fd, QSocketNotifier::Exception, this);
    connect(impl_->notifier, &QSocketNotifier::activated, this, [this] {
        impl_->Drain();
        std::vector<MountedVolume> now = ListDrives();
        const std::vector<MountedVolume> before = std::move(impl_->drives);
        impl_->drives = std::move(now);
        for (const MountedVolume& drive : before)
            if (!Contains(impl_->drives, drive))
                emit DriveRemoved(drive);
        for (const MountedVolume& drive : impl_->drives)
            if (!Contains(before, drive))
                emit DriveArrived(drive);
    });
}

CMountWatcher::~CMountWatcher() {
    delete impl_->notifier;
    if (impl_->fd >= 0)
        ::close(impl_->fd);
}

const std::vector<MountedVolume>& CMountWatcher::Drives() const {
    return impl_->drives;
}

}  // namespace vm

// The meta-object code of this class is compiled here, not with the
// declared-only classes of the library.
#include "moc_mount_watcher.cpp"
