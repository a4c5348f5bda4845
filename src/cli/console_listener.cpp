/*
 * Moves the run's notifications from the threads that raise them to the thread that calls
 * DeliverNext. Each RunListener call becomes a closure queued under lock_, and DeliverNext replays
 * them one at a time, first in first out, on the receiver it is given. ShowMessageBox alone
 * bypasses the queue and prints straight away.
 */
#include "cli/console_listener.h"

#include <utility>

#include "base/string_table.h"
#include "cli/console_output.h"

namespace vm {

void ConsoleListener::Status(TextId textId) {
    Queue([textId](RunListener& r) { r.Status(textId); });
}

void ConsoleListener::DirectoryChanged() {
    Queue([](RunListener& r) { r.DirectoryChanged(); });
}

void ConsoleListener::StatisticsChanged() {
    Queue([](RunListener& r) { r.StatisticsChanged(); });
}

void ConsoleListener::Progress(int percent) {
    Queue([percent](RunListener& r) { r.Progress(percent); });
}

void ConsoleListener::ConfirmationRequested(RunOperation step) {
    Queue([step](RunListener& r) { r.ConfirmationRequested(step); });
}

void ConsoleListener::Finished(int resultCode) {
    Queue([resultCode](RunListener& r) { r.Finished(resultCode); });
}

void ConsoleListener::Ended() {
    Queue([](RunListener& r) { r.Ended(); });
}

void ConsoleListener::ShowMessageBox(const std::string& text, TextId captionId) {
    ConsoleOutput::Instance().Error(std::string(LoadText(captionId)) + ": " + text);
}

bool ConsoleListener::DeliverNext(RunListener& receiver, std::chrono::milliseconds timeout) {
    Call next;
    {
        std::unique_lock guard(lock_);
        if (!signal_.wait_for(guard, timeout, [this] { return !queue_.empty(); }))
            return false;
        next = std::move(queue_.front());
        queue_.pop_front();
    }
    // Called after the lock is released, so a slow receiver, such as one asking a question, never
    // holds up threads that queue further calls.
    next(receiver);
    return true;
}

void ConsoleListener::Queue(Call call) {
    {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(call));
    }
    signal_.notify_one();
}

}  // namespace vm
