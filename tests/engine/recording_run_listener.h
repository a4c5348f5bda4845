#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/run_listener.h"

namespace vm::test {

// Records everything a run reports, thread-safe, and lets a test wait for a
// message to arrive.
class RecordingRunListener : public RunListener {
public:
    struct Message {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        bool operator==(const Message&) const = default;
    };
    struct Box {
        std::string text;
        int captionId;
        bool operator==(const Box&) const = default;
    };

    void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back({message, wParam, lParam});
        }
        changed_.notify_all();
    }

    void ShowMessageBox(const std::string& text, int captionId) override {
        std::lock_guard lock(mutex_);
        boxes_.push_back({text, captionId});
    }

    std::vector<Message> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

    // Every message but the statistics refreshes, whose number depends on
    // the clock.
    std::vector<Message> MessagesWithoutStatistics() const {
        std::vector<Message> result = Messages();
        std::erase_if(result, [](const Message& m) { return m.message == WM_RUN_STATISTICS; });
        return result;
    }

    std::vector<Box> Boxes() const {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

    int Count(std::uint32_t message) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(
            std::count_if(messages_.begin(), messages_.end(),
                          [&](const Message& m) { return m.message == message; }));
    }

    // Waits until `count` messages with this number have arrived.
    bool WaitFor(std::uint32_t message, int count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            return std::count_if(messages_.begin(), messages_.end(),
                                 [&](const Message& m) { return m.message == message; }) >= count;
        });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Message> messages_;
    std::vector<Box> boxes_;
};

}  // namespace vm::test
