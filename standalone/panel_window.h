// The panel in a top-level window of its own, titled "Tarnwell", at the scale
// the plug-ins use; the window manager's close button asks the program to
// quit. The main thread only.
#pragma once

#include <memory>

class Engine;

class PanelWindow {
public:
    // Null where no X display can be opened.
    static std::unique_ptr<PanelWindow> open(Engine& engine);
    virtual ~PanelWindow() = default;
    // Moves the engine's values into the controls, takes the window's events
    // and redraws; about 30 times a second.
    virtual void idle() = 0;
    // The user closed the window.
    virtual bool closeRequested() const = 0;
    // The X11 Window id of the top-level window (for the tests).
    virtual unsigned long windowId() const = 0;
};
