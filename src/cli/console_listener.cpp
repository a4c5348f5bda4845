#include "cli/console_listener.h"

#include "base/string_table.h"
#include "cli/console_output.h"

namespace vm {

void ConsoleListener::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    {
        std::lock_guard guard(lock_);
        queue_.push_back({message, wParam, lParam});
    }
    signal_.notify_one();
}

void ConsoleListener::ShowMessageBox(const std::string& text, int captionId) {
    ConsoleOutput::Instance().Error(std::string(LoadText(static_cast<TextId>(captionId))) + ": " +
                                    text);
}

std::optional<RunMessage> ConsoleListener::Next(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    if (!signal_.wait_for(guard, timeout, [this] { return !queue_.empty(); }))
        return std::nullopt;
    RunMessage next = queue_.front();
    queue_.pop_front();
    return next;
}

}  // namespace vm
