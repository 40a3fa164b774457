// The X server's side of the panel tests, shared by every format's panel test:
// a host's window for a panel to embed in, the pointer worked through XTest,
// and what a window shows, read back. Include it last: Xlib's macros (None,
// Bool, Status) clash with names in other headers.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

namespace x11test {

// A host's top-level window, on the test's own connection, mapped.
struct HostWindow {
    HostWindow(Display* display, int x, int y, int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    // The windows embedded in it.
    std::vector<Window> children() const;

    Display* display;
    Window window;
};

// A connection to the named display (null: $DISPLAY) with XTEST, or null.
Display* openWithXTest(const char* name);

// The pointer to (x, y) of the window; button 1 down or up.
void movePointer(Display* display, Window window, int x, int y);
void pressButton(Display* display, bool down);

std::pair<int, int> windowSize(Display* display, Window window);

// What the window shows, 0xRRGGBB per pixel, row by row; empty where it
// cannot be read.
std::vector<std::uint32_t> capture(Display* display, Window window, int width, int height);

}  // namespace x11test
