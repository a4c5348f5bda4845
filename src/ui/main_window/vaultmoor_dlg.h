#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_options.h"
#include "platform/volumes.h"

namespace vm {

struct CAppContext;

// The main window "Vaultmoor": the job being edited and its saved copy, the
// job commands of the menu, the recent jobs, the "Job Settings" and "Log
// View" pages, the run window of a run and what follows a run (power state,
// quitting). Acts on the command line once while it initialises.
//
// Runs are requested with RequestRun (the job page's run buttons, the
// command line); the run window reports back with its RunProgress and
// RunEnded signals.
class CVaultmoorDlg : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the command line without the program's own name.
    CVaultmoorDlg(CAppContext& app, std::vector<std::string> arguments, QWidget* parent = nullptr);
    ~CVaultmoorDlg() override;

    // Starts a run of the edited job from the event loop, unless a run is
    // going on or the program is ending.
    void RequestRun(vm::RunOperation operation, vm::RunOptions options);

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
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
