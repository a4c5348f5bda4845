#pragma once

#include <QEvent>
#include <cstdint>

namespace vm {

// A window's private message to itself as a Qt event, whose type is the
// message number (in Qt's user event range). Posting it lets the event loop
// fold bursts of changes into one handling.
class CRunEvent : public QEvent {
public:
    explicit CRunEvent(std::uint32_t message) : QEvent(static_cast<QEvent::Type>(message)) {}

    std::uint32_t Message() const { return static_cast<std::uint32_t>(type()); }
};

static_assert(1124 >= QEvent::User && 1142 <= QEvent::MaxUser);

}  // namespace vm
