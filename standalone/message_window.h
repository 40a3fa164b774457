// A small window that says one thing and has a Close button: what tarnwell
// says on its standard error, shown where nobody reads that (started from the
// desktop's menu). The main thread only.
#pragma once

#include <csignal>
#include <string>

// The window's size and its Close button's place, in pixels (for the tests).
struct MessageWindowLayout {
    static constexpr int kWidth = 480, kHeight = 120;
    static constexpr int kButtonLeft = 380, kButtonTop = 80, kButtonWidth = 84, kButtonHeight = 28;
};

// Shows `message` under the title "Tarnwell" until the Close button, the window
// manager's close button, Escape or Return closes it, or `stop` is set (a
// signal). False, showing nothing, where no X display can be opened.
bool showMessageWindow(const std::string& message, const volatile std::sig_atomic_t& stop);
