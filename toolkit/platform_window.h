// The seam to the windowing system: a window inside the host's window that
// shows the frame's offscreen image and feeds the frame its mouse events, in
// window pixels. Each platform supplies create() and desktopScale() in files
// of its own.
#pragma once

#include <cstdint>

#include "toolkit/crect.h"

class CFrame;

class PlatformWindow {
public:
    // A window of size inside the host's window, or null when none can be made.
    static PlatformWindow* create(void* systemWindow, CFrame* frame, const CRect& size);
    // The scale the user's desktop asks of windows, 0 when it names none.
    static double desktopScale();
    virtual ~PlatformWindow() = default;

    // Delivers pending events to the frame; called from the frame's idle.
    virtual void pumpEvents() = 0;
    // Shows the part rect of the frame's offscreen image.
    virtual void show(const CRect& rect) = 0;
    // Takes a new size, when the frame's scale changes.
    virtual void resize(const CRect& size) = 0;
    // The platform's own handle of the window (an X11 Window id on Linux, an
    // HWND on Windows).
    virtual std::uintptr_t nativeHandle() const = 0;
    // A descriptor that becomes readable when events wait (the window's X
    // connection), for hosts that watch descriptors; -1 where there is none.
    virtual int eventDescriptor() const { return -1; }
};
