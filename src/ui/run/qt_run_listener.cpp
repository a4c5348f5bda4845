/*
 * Turns a run's listener calls, made on worker and clock threads, into Qt signals, and hands the
 * worker's blocking message boxes to the window's thread. Each event call emits under lock_, and
 * only while window_ is set. ShowMessageBox records a shared request in open_, posts it to the
 * window and waits. HandleMessageBoxEvent then shows the box on the user-interface thread and
 * answers the request. Detach clears window_ and answers every open request, so no worker stays
 * blocked.
 */
#include "ui/run/qt_run_listener.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <algorithm>
#include <future>
#include <string>
#include <utility>

#include "ui/widgets/message_box.h"

namespace vm {

// A message box the worker waits for. Answered once: by the window after
// showing it, or by Detach when the window goes first.
struct CQtRunListener::BoxRequest {
    std::string text;
    TextId captionId{};

    // True the first time; the worker is let go.
    bool Answer() {
        {
            std::lock_guard lock(answerLock);
            if (answered)
                return false;
            answered = true;
        }
        done.set_value();
        return true;
    }
    bool IsAnswered() {
        std::lock_guard lock(answerLock);
        return answered;
    }

    std::promise<void> done;
    std::mutex answerLock;
    bool answered = false;  // guarded by answerLock
};

namespace {

// Carries a message box request to the user-interface thread.
class BoxEvent : public QEvent {
public:
    // The event shares ownership, so the request stays alive even when the worker has already
    // returned.
    explicit BoxEvent(std::shared_ptr<void> request)
        : QEvent(Type()), request_(std::move(request)) {}

    static QEvent::Type Type() {
        // The type is registered once per process, so every BoxEvent carries the same id for
        // HandleMessageBoxEvent to match.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    const std::shared_ptr<void>& Request() const { return request_; }

private:
    std::shared_ptr<void> request_;
};

}  // namespace

CQtRunListener::CQtRunListener(QObject* window)
    : signals_(new CRunSignals(window)), window_(window) {
    signals_->setObjectName(QStringLiteral("runSignals"));
}

CQtRunListener::~CQtRunListener() {
    Detach();
}

template <class Send>
void CQtRunListener::Forward(Send send) {
    std::lock_guard lock(lock_);
    if (window_)
        send(*signals_);
}

void CQtRunListener::Status(TextId textId) {
    Forward([&](CRunSignals& s) { emit s.Status(textId); });
}

void CQtRunListener::DirectoryChanged() {
    Forward([](CRunSignals& s) { emit s.DirectoryChanged(); });
}

void CQtRunListener::StatisticsChanged() {
    Forward([](CRunSignals& s) { emit s.StatisticsChanged(); });
}

void CQtRunListener::Progress(int percent) {
    Forward([&](CRunSignals& s) { emit s.Progress(percent); });
}

void CQtRunListener::ConfirmationRequested(RunOperation step) {
    Forward([&](CRunSignals& s) { emit s.ConfirmationRequested(step); });
}

void CQtRunListener::Finished(int resultCode) {
    Forward([&](CRunSignals& s) { emit s.Finished(resultCode); });
}

void CQtRunListener::Ended() {
    Forward([](CRunSignals& s) { emit s.Ended(); });
}

void CQtRunListener::ShowMessageBox(const std::string& text, TextId captionId) {
    auto request = std::make_shared<BoxRequest>();
    request->text = text;
    request->captionId = captionId;
    // The future is taken first, so the wait below sees whichever answer comes first.
    std::future<void> answered = request->done.get_future();
    {
        std::lock_guard lock(lock_);
        if (!window_)
            return;
        open_.push_back(request);
        // Posting under lock_ means Detach cannot clear window_ in between, and the request is
        // already in open_ for Detach to answer.
        QCoreApplication::postEvent(window_, new BoxEvent(request));
    }
    // The wait runs without lock_, so Detach can take it and answer.
    answered.wait();
    std::lock_guard lock(lock_);
    open_.erase(std::remove(open_.begin(), open_.end(), request), open_.end());
}

void CQtRunListener::Detach() {
    std::vector<std::shared_ptr<BoxRequest>> open;
    {
        std::lock_guard lock(lock_);
        window_ = nullptr;
        // The requests are copied so they can be answered after lock_ is released.
        open = open_;
    }
    for (const auto& request : open)
        request->Answer();
}

bool CQtRunListener::HandleMessageBoxEvent(QEvent* event, QWidget* parent, bool show) {
    if (event->type() != BoxEvent::Type())
        return false;
    const auto request =
        std::static_pointer_cast<BoxRequest>(static_cast<BoxEvent*>(event)->Request());
    // A request that Detach has already answered is not shown.
    if (show && !request->IsAnswered())
        vm::ShowMessageBox(parent, QString::fromStdString(request->text), request->captionId,
                           QMessageBox::Critical);
    request->Answer();
    return true;
}

}  // namespace vm

// The meta-object code of the signals is compiled here, with the listener.
#include "moc_qt_run_listener.cpp"  // NOLINT(bugprone-suspicious-include)
