#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "platform/volumes.h"

namespace vm {

struct CAppContext;

// The main window "Vaultmoor": the job being edited and its saved copy, the
// job commands of the menu, the recent jobs, the "Job Settings" and "Log
// View" pages, the run window of a run and what follows a run (power state,
// quitting). Acts on the command line once while it initialises.
//
// Runs are requested by posting a CRunEvent WM_START_RUN (wParam the run
// operation, lParam the run options) to the window; the run window reports
// back with WM_RUN_PROGRESS and WM_RUN_ENDED.
class CVaultmoorDlg : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the command line without the program's own name.
    CVaultmoorDlg(CAppContext& app, std::vector<std::string> arguments, QWidget* parent = nullptr);
    ~CVaultmoorDlg() override;

signals:
    // The program is to end (after a command-line run, or the window was
    // closed during a run and the run has ended). main() quits the event loop.
    // Always delivered from the event loop, never from inside the
    // constructor.
    void QuitRequested();

    // A drive was attached or detached; the folder tree of the job settings
    // page adds or removes its item.
    void DriveArrived(const vm::MountedVolume& drive);
    void DriveRemoved(const vm::MountedVolume& drive);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
