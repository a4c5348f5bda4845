#pragma once

#include <QObject>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/run_listener.h"

class QEvent;
class QWidget;

namespace vm {

// The GUI's side of a run: the worker's and clock's messages become
// CRunEvents posted to the run window, and the worker's message boxes are
// handed to the window's thread while the worker waits.
//
// The listener must outlive the run's threads; the target must not: before
// the target goes, Detach() drops further messages and answers every
// waiting or later message box at once, so the worker never waits for a
// window that is going away. The listener itself is no QObject, so a run
// that outlives its window can be finished on another thread.
class CQtRunListener : public RunListener {
public:
    explicit CQtRunListener(QObject* target);
    ~CQtRunListener() override;
    CQtRunListener(const CQtRunListener&) = delete;
    CQtRunListener& operator=(const CQtRunListener&) = delete;

    // Worker and clock threads.
    void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void ShowMessageBox(const std::string& text, int captionId) override;

    // The target is going away: no more messages or message boxes reach it.
    void Detach();

    // For the target's event(), on the user-interface thread: true when the
    // event is a message box the worker waits for. The box is shown (error
    // icon, caption by its number, over `parent`) when `show` is set, and
    // the worker is let go afterwards (at once without `show`).
    static bool HandleMessageBoxEvent(QEvent* event, QWidget* parent, bool show);

private:
    struct BoxRequest;

    std::mutex lock_;
    QObject* target_;                                // guarded by lock_; null once detached
    std::vector<std::shared_ptr<BoxRequest>> open_;  // guarded by lock_
};

}  // namespace vm
