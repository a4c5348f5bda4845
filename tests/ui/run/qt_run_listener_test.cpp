/*
 * Tests that CQtRunListener carries run events and message-box requests from a worker thread to a
 * window on the GUI thread. Target acts like the run window. Follow links it to the listener's
 * signal object with queued connections, so events become strings only when posted events are
 * delivered. Its event() override passes each event to HandleMessageBoxEvent first. The tests call
 * the listener from a std::thread, flush the window's events with sendPostedEvents or qWaitFor,
 * and check that Detach stops later events and releases a worker waiting in ShowMessageBox.
 */
#include "ui/run/qt_run_listener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/run_listener.h"
#include "ui/widgets/message_box.h"

namespace vm {
namespace {

// A window that takes the run's events as the run window does.
class Target : public QWidget {
public:
    std::vector<std::string> events;
    bool showBoxes = true;

    // Queued connections run each slot from this window's event queue, so nothing is recorded
    // until posted events are sent.
    void Follow(const CRunSignals* run) {
        constexpr auto queued = Qt::QueuedConnection;
        connect(
            run, &CRunSignals::Status, this,
            [this](TextId textId) {
                events.push_back("status " + std::to_string(static_cast<int>(textId)));
            },
            queued);
        connect(
            run, &CRunSignals::StatisticsChanged, this, [this] { events.push_back("statistics"); },
            queued);
        connect(
            run, &CRunSignals::Finished, this,
            [this](int code) { events.push_back("finished " + std::to_string(code)); }, queued);
    }

protected:
    // The listener's handler sees every event first; when it reports the event handled, true is
    // returned and QWidget never sees it, and showBoxes is passed on to it.
    bool event(QEvent* event) override {
        if (CQtRunListener::HandleMessageBoxEvent(event, this, showBoxes))
            return true;
        return QWidget::event(event);
    }
};

class QtRunListenerTest : public ::testing::Test {
protected:
    // Resets the global hook so that a lambda capturing a finished test's locals is never called
    // by a later test.
    void TearDown() override { SetMessageBoxHook({}); }
};

TEST_F(QtRunListenerTest, PostsFromAnyThreadUntilDetached) {
    Target target;
    CQtRunListener listener(&target);
    target.Follow(listener.Signals());
    // The listener is called off the GUI thread; joining before the flush means both events were
    // posted, so one sendPostedEvents delivers them.
    std::thread worker([&] {
        listener.Status(TextId::kStatusScanningSources);
        listener.StatisticsChanged();
    });
    worker.join();
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_EQ(target.events, (std::vector<std::string>{"status 220", "statistics"}));

    // After Detach the Finished call must post nothing, so the vector keeps its two entries after
    // another flush.
    listener.Detach();
    listener.Finished(0);
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_EQ(target.events.size(), 2u);
}

TEST_F(QtRunListenerTest, WorkerWaitsForTheBoxShownOnTheWindowsThread) {
    Target target;
    CQtRunListener listener(&target);
    std::vector<QString> shown;
    SetMessageBoxHook([&](const MessageBoxRequest& request) {
        shown.push_back(request.caption + QLatin1Char('|') + request.text);
        EXPECT_EQ(request.icon, QMessageBox::Critical);
        EXPECT_EQ(request.parent, &target);
        return QMessageBox::Ok;
    });
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        listener.ShowMessageBox("Can't save the log file.", TextId::kCaptionError);
        returned = true;
    });
    // qWaitFor keeps processing this thread's events, so the queued request reaches the window and
    // the hook can answer; a bare join would wait on a worker that is blocked until then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 10000));
    worker.join();
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("Error|Can't save the log file.")}));
}

// The window goes while the worker waits for its box, before the box was
// shown: the worker is let go, and the request shows nothing afterwards.
TEST_F(QtRunListenerTest, DetachLetsAWaitingWorkerGo) {
    Target target;
    CQtRunListener listener(&target);
    int shown = 0;
    SetMessageBoxHook([&](const MessageBoxRequest&) {
        ++shown;
        return QMessageBox::Ok;
    });
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        listener.ShowMessageBox("text", TextId::kCaptionError);
        returned = true;
    });
    // Whether the request is queued already or comes after: the window has
    // not looked at it and never will.
    std::this_thread::yield();
    // This thread runs no event loop before Detach, so the window cannot have handled the request;
    // the worker returning shows Detach alone released it.
    listener.Detach();
    worker.join();
    EXPECT_TRUE(returned);
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_EQ(shown, 0);

    // Later requests return at once.
    listener.ShowMessageBox("later", TextId::kCaptionError);
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_EQ(shown, 0);
}

TEST_F(QtRunListenerTest, EndingWindowLetsTheWorkerGoWithoutTheBox) {
    Target target;
    // With showBoxes false the window answers the request without calling the hook, and the worker
    // must still return.
    target.showBoxes = false;
    CQtRunListener listener(&target);
    int shown = 0;
    SetMessageBoxHook([&](const MessageBoxRequest&) {
        ++shown;
        return QMessageBox::Ok;
    });
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        listener.ShowMessageBox("text", TextId::kCaptionError);
        returned = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 10000));
    worker.join();
    EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace vm
