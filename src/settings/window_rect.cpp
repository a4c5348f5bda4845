#include "settings/window_rect.h"

#include <cstdint>

namespace vm {

WindowRect FitOnScreen(WindowRect rect, ScreenSize screen) {
    // A negative size has no meaning and would overflow the moves below.
    if (rect.width < 0)
        rect.width = 0;
    if (rect.height < 0)
        rect.height = 0;
    if (rect.left < 0)
        rect.left = 0;
    if (rect.top < 0)
        rect.top = 0;
    if (rect.width > screen.cx)
        rect.width = screen.cx;
    if (rect.height > screen.cy)
        rect.height = screen.cy;
    // Hand-edited values may be near the int limits; add in 64 bits.
    if (std::int64_t{rect.left} + rect.width > screen.cx)
        rect.left = screen.cx - rect.width;
    if (std::int64_t{rect.top} + rect.height > screen.cy)
        rect.top = screen.cy - rect.height;
    return rect;
}

}  // namespace vm
