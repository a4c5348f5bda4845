#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "engine/run_listener.h"

namespace vm {

// One posted message of a run.
struct RunMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// The console runner's side of a run: messages are queued by the worker and
// clock threads and read by the main thread; message boxes become lines on
// standard error.
class ConsoleListener : public RunListener {
public:
    void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void ShowMessageBox(const std::string& text, int captionId) override;

    // The next message, waiting up to `timeout`; none when the time ran out.
    std::optional<RunMessage> Next(std::chrono::milliseconds timeout);

private:
    std::mutex lock_;
    std::condition_variable signal_;
    std::deque<RunMessage> queue_;  // guarded by lock_
};

}  // namespace vm
