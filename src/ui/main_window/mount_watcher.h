#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "platform/volumes.h"

namespace vm {

// Watches the system's mount table and reports drives (mounted file systems
// that count as drives) arriving and leaving. The folder tree adds and
// removes its drive items from these signals.
class CMountWatcher : public QObject {
    Q_OBJECT
public:
    explicit CMountWatcher(QObject* parent = nullptr);
    ~CMountWatcher() override;

    // The drives as last seen.
    const std::vector<MountedVolume>& Drives() const;

signals:
    void DriveArrived(const vm::MountedVolume& drive);
    void DriveRemoved(const vm::MountedVolume& drive);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
