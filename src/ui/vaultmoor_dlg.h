#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

namespace vm {

struct CAppContext;

// The main window "Vaultmoor": the job being edited and its saved copy, the
// job commands of the menu, the recent jobs, the "Job Settings" and "Log
// View" pages, the run window of a run and what follows a run (power state,
// quitting). Acts on the command line once while it initialises.
class CVaultmoorDlg : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the command line without the program's own name.
    CVaultmoorDlg(CAppContext& app, std::vector<std::string> arguments, QWidget* parent = nullptr);
    ~CVaultmoorDlg() override;

signals:
    // The program is to end (after a command-line run, or the window was
    // closed during a run and the run has ended). main() quits the event loop.
    void QuitRequested();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
