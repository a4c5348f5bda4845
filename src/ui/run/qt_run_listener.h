#pragma once

#include <QObject>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/run_listener.h"
#include "engine/run_options.h"

class QEvent;
class QWidget;

namespace vm {

// The run's events as Qt signals. They are emitted on the run's threads;
// receivers connect with Qt::QueuedConnection, so that their slots run on
// the user-interface thread.
class CRunSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void Status(vm::TextId textId);
    void DirectoryChanged();
    void StatisticsChanged();
    void Progress(int percent);
    void ConfirmationRequested(vm::RunOperation step);
    void Finished(int resultCode);
    void Ended();
};

// The GUI's side of a run: the worker's and clock's calls become the signals
// of Signals(), and the worker's message boxes are handed to the window's
// thread while the worker waits.
//
// The listener must outlive the run's threads; the window must not: before
// the window goes, Detach() drops further events and answers every waiting
// or later message box at once, so the worker never waits for a window that
// is going away. The listener itself is no QObject, so a run that outlives
// its window can be finished on another thread.
class CQtRunListener : public RunListener {
public:
    // The signals object becomes a child of `window`, which also receives
    // the message box events (see HandleMessageBoxEvent).
    explicit CQtRunListener(QObject* window);
    ~CQtRunListener() override;
    CQtRunListener(const CQtRunListener&) = delete;
    CQtRunListener& operator=(const CQtRunListener&) = delete;

    // Worker and clock threads.
    void Status(TextId textId) override;
    void DirectoryChanged() override;
    void StatisticsChanged() override;
    void Progress(int percent) override;
    void ConfirmationRequested(RunOperation step) override;
    void Finished(int resultCode) override;
    void Ended() override;
    void ShowMessageBox(const std::string& text, TextId captionId) override;

    // For the window to connect to, on the user-interface thread.
    CRunSignals* Signals() const { return signals_; }

    // The window is going away: no more events or message boxes reach it.
    void Detach();

    // For the window's event(), on the user-interface thread: true when the
    // event is a message box the worker waits for. The box is shown (error
    // icon, caption by its number, over `parent`) when `show` is set, and
    // the worker is let go afterwards (at once without `show`).
    static bool HandleMessageBoxEvent(QEvent* event, QWidget* parent, bool show);

private:
    struct BoxRequest;

    // Emits under the lock while attached: the window detaches before it
    // and its child, the signals object, are destroyed.
    template <class Send>
    void Forward(Send send);

    CRunSignals* const signals_;  // a child of the window
    std::mutex lock_;
    QObject* window_;                                // guarded by lock_; null once detached
    std::vector<std::shared_ptr<BoxRequest>> open_;  // guarded by lock_
};

}  // namespace vm
