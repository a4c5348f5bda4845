#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

class QMenu;

namespace vm {

class CBackupJob;

// The "Log View" page of the main window: the log files of the open job,
// newest first, with the key figures of each run read from the files
// themselves. The user opens (Enter, double click, context menu) or
// deletes (Delete key, context menu) the selected files. The page writes
// nothing but deletions.
class CMainLogViewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 10;  // date, then the run's figures

    explicit CMainLogViewPage(QWidget* parent = nullptr);
    ~CMainLogViewPage() override;

    // Lists the log files of `job` again from its logging and target
    // settings; `drivesToIgnore` are the drives never taken for a labelled
    // target (';'-separated). Nothing is listed when the job writes no logs
    // or its log directory cannot be found.
    void Rebuild(const CBackupJob& job, std::string_view drivesToIgnore);
    // Lists the logs of the job named `jobName` found in `directory`.
    void ShowLogs(const std::string& directory, const std::string& jobName);

    int RowCount() const;
    // The log file shown in a row.
    std::string RowPath(int row) const;

    // Opens the selected log files with the desktop's application.
    void OpenSelected();
    // Asks once, then deletes the selected log files; their rows go even
    // when a file cannot be deleted.
    void DeleteSelected();
    // The context menu for the current selection ("Open", "Delete"); null
    // when no row is selected. The caller owns the menu.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
