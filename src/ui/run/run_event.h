#pragma once

#include <QEvent>
#include <cstdint>

namespace vm {

// A private window message as a Qt event: its type is the message number
// (WM_RUN_STATUS 1128 ... WM_CHECK_FOR_UPDATES 1142, all in Qt's user event
// range) and it carries the message's two parameters.
class CRunEvent : public QEvent {
public:
    CRunEvent(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0)
        : QEvent(static_cast<QEvent::Type>(message)), wParam_(wParam), lParam_(lParam) {}

    std::uint32_t Message() const { return static_cast<std::uint32_t>(type()); }
    std::uintptr_t WParam() const { return wParam_; }
    std::intptr_t LParam() const { return lParam_; }

private:
    std::uintptr_t wParam_;
    std::intptr_t lParam_;
};

static_assert(1124 >= QEvent::User && 1142 <= QEvent::MaxUser);

}  // namespace vm
