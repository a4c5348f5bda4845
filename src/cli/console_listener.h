#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "engine/run_listener.h"

namespace vm {

// The console runner's side of a run: the worker's and clock's calls are
// queued and handed on, in order, to a receiver on the main thread; message
// boxes become lines on standard error.
class ConsoleListener : public RunListener {
public:
    void Status(TextId textId) override;
    void DirectoryChanged() override;
    void StatisticsChanged() override;
    void Progress(int percent) override;
    void ConfirmationRequested(RunOperation step) override;
    void Finished(int resultCode) override;
    void Ended() override;
    void ShowMessageBox(const std::string& text, TextId captionId) override;

    // Makes the next queued call on `receiver`, waiting up to `timeout` for
    // one; false when the time ran out.
    bool DeliverNext(RunListener& receiver, std::chrono::milliseconds timeout);

private:
    using Call = std::function<void(RunListener&)>;
    void Queue(Call call);

    std::mutex lock_;
    std::condition_variable signal_;
    std::deque<Call> queue_;  // guarded by lock_
};

}  // namespace vm
