#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/run_listener.h"

namespace vm::test {

// Records everything a run reports, thread-safe, and lets a test wait for an
// event to arrive.
class RecordingRunListener : public RunListener {
public:
    enum class Kind {
        kStatus,
        kDirectory,
        kStatistics,
        kProgress,
        kConfirmation,
        kFinished,
        kEnded
    };

    // One call; `value` is its argument (text id, percentage, the step of a
    // confirmation as a number, result code), 0 for a call without one.
    struct Event {
        Kind kind;
        int value = 0;
        bool operator==(const Event&) const = default;
    };
    struct Box {
        std::string text;
        TextId captionId;
        bool operator==(const Box&) const = default;
    };

    static Event StatusEvent(TextId textId) { return {Kind::kStatus, static_cast<int>(textId)}; }
    static Event ProgressEvent(int percent) { return {Kind::kProgress, percent}; }
    static Event ConfirmationEvent(RunOperation step) {
        return {Kind::kConfirmation, static_cast<int>(step)};
    }
    static Event FinishedEvent(int resultCode) { return {Kind::kFinished, resultCode}; }

    void Status(TextId textId) override { Record(StatusEvent(textId)); }
    void DirectoryChanged() override { Record({Kind::kDirectory}); }
    void StatisticsChanged() override { Record({Kind::kStatistics}); }
    void Progress(int percent) override { Record({Kind::kProgress, percent}); }
    void ConfirmationRequested(RunOperation step) override { Record(ConfirmationEvent(step)); }
    void Finished(int resultCode) override { Record({Kind::kFinished, resultCode}); }
    void Ended() override { Record({Kind::kEnded}); }

    void ShowMessageBox(const std::string& text, TextId captionId) override {
        std::lock_guard lock(mutex_);
        boxes_.push_back({text, captionId});
    }

    std::vector<Event> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // Every event but the statistics refreshes, whose number depends on the
    // clock.
    std::vector<Event> EventsWithoutStatistics() const {
        std::vector<Event> result = Events();
        std::erase_if(result, [](const Event& e) { return e.kind == Kind::kStatistics; });
        return result;
    }

    // The values of the events of one kind, in order.
    std::vector<int> Values(Kind kind) const {
        std::vector<int> values;
        for (const Event& e : Events()) {
            if (e.kind == kind)
                values.push_back(e.value);
        }
        return values;
    }

    std::vector<Box> Boxes() const {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

    int Count(Kind kind) const {
        std::lock_guard lock(mutex_);
        return CountLocked(kind);
    }
    int Count(const Event& event) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(events_.begin(), events_.end(), event));
    }

    // Waits until `count` events of this kind have arrived.
    bool WaitFor(Kind kind, int count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return CountLocked(kind) >= count; });
    }

    // Waits until `count` events equal to `event` have arrived.
    bool WaitFor(const Event& event, int count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            return std::count(events_.begin(), events_.end(), event) >= count;
        });
    }

private:
    void Record(Event event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        changed_.notify_all();
    }
    int CountLocked(Kind kind) const {
        return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                              [&](const Event& e) { return e.kind == kind; }));
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::vector<Box> boxes_;
};

}  // namespace vm::test
