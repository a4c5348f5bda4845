#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/run_options.h"
#include "job/backup_job.h"
#include "settings/window_rect.h"

namespace vm {

class CSettings;

// The window of a running backup ("Backup Job"): a modeless dialog the main
// window creates for each run. It owns the run (controller, worker, clock),
// shows its status, counters, speed and times, asks the confirmation lists,
// and lets the user pause, cancel, choose the power state and open the log.
//
// Life: constructed with the run's job copy, operation, options and the
// cleanup confirmation's rectangle; placed and shown by the main window,
// which then calls StartRun. Run progress is forwarded with RunProgress.
// When the window has ended (closed by the user or by itself, and the worker
// and clock threads have ended) it hides and emits RunEnded; the main window
// (connected with Qt::QueuedConnection) then reads the values below and
// deletes it. The user-interface thread never blocks on the worker.
class CBackupDlg : public QDialog {
    Q_OBJECT
public:
    CBackupDlg(const CBackupJob& job, RunOperation runOperation, RunOptions runOptions,
               const CSettings& settings, WindowRect cleanupConfirmationRect,
               QWidget* parent = nullptr);
    ~CBackupDlg() override;

    // Starts the worker and the clock.
    void StartRun();

    // True from StartRun until the worker has returned.
    bool IsWorkerRunning() const;
    // The main window is closing during the run: stops the run without the
    // cancel question and ends the window once the worker has returned.
    void StopAndClose();

    // The run's options, power bits as last chosen in the window.
    RunOptions Options() const;
    // The run's result code (valid once the worker has returned).
    int ResultCode() const;
    // The run's operation as requested.
    RunOperation Operation() const;
    // The user said at the end that the target has moved to where the job
    // now puts it (CTargetMoveQuestion): the run is to start again.
    bool RunsAgain() const;
    // The window's last rectangle (kept when it ends).
    WindowRect LastRect() const;
    // The cleanup confirmation list's last rectangle.
    WindowRect CleanupConfirmationRect() const;

    // Escape and the close box act as the Cancel button.
    void reject() override;

signals:
    // The progress bar moved; resultCode is the run's result so far.
    void RunProgress(int resultCode, int percent);
    // The window has ended (see above); emitted once.
    void RunEnded();

protected:
    // The worker's message boxes.
    bool event(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
