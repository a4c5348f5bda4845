#pragma once

#include <QEvent>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "engine/run_options.h"
#include "platform/volumes.h"

namespace vm {

class CBackupJob;
class CFolderTreeCtrl;
class CSettings;

// Private messages of the job settings page (CRunEvent types).
inline constexpr std::uint32_t WM_TREE_SELECTION_CHANGED = 1125;
inline constexpr std::uint32_t WM_TREE_CHECK_CHANGED = 1126;

// The "Job Settings" page of the main window: the job's description, the
// folder tree that selects the directories to back up, the job settings
// sheet and the two buttons that start a run. The page edits the job it is
// given; between ShowJob and StoreJob its controls hold the edits.
//
// The run buttons emit RunRequested.
class CMainSettingsPage : public QWidget {
    Q_OBJECT
public:
    CMainSettingsPage(CBackupJob& job, const CSettings& settings, QWidget* parent = nullptr);
    ~CMainSettingsPage() override;

    // Shows the job: description, directory lists, settings sheet.
    void ShowJob();
    // Writes the controls into the job: settings sheet, description,
    // directory lists.
    void StoreJob();
    // Unticks "Rebuild all archives", which holds for one run only.
    void ClearRebuildArchives();
    // Gives the folder tree the display options of the settings (it is
    // rebuilt when they changed).
    void SetDisplayOptions(const CSettings& settings);

    void AddDrive(const vm::MountedVolume& drive);
    void RemoveDrive(const vm::MountedVolume& drive);
    // Reveals the directory in the folder tree and selects it (the filters
    // page of the settings sheet asks for it, queued).
    void RevealDirectory(const QString& path);

    CFolderTreeCtrl* FolderTree() const;

signals:
    // The directory selected in the folder tree (the filters page shows its
    // filter).
    void SelectedDirectoryChanged(const QString& path);
    // A run button was pressed; the job has been stored.
    void RunRequested(vm::RunOperation operation, vm::RunOptions options);

protected:
    bool event(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
