#pragma once

namespace vm {

// Size of the primary screen in pixels.
struct ScreenSize {
    int cx = 0;
    int cy = 0;
};

// The console runner has no screen of its own; it lays windows out on this one.
inline constexpr ScreenSize kConsoleScreen{1920, 1080};

// A window's stored position: left, top, width and height in screen pixels.
struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

// Moves and shrinks a stored rectangle so that it lies on the screen: a
// negative left or top becomes 0, a size larger than the screen becomes the
// screen's, then a window sticking out right or below is moved back. A
// negative width or height counts as 0.
WindowRect FitOnScreen(WindowRect rect, ScreenSize screen);

}  // namespace vm
