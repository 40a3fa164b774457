// The panel in a top-level window of its own, titled with the program playing
// ("Tarnwell — Dark & Long"), at the scale the plug-ins use; keys in it step
// through the programs; the window manager's close button asks the program to
// quit. The main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Engine;

class PanelWindow {
public:
    // Null where no X display can be opened. `client` is the JACK client's
    // name, shown in the title where it is not the usual one.
    static std::unique_ptr<PanelWindow> open(Engine& engine, const std::string& client);
    virtual ~PanelWindow() = default;
    // Moves the engine's values and program into the controls and the title,
    // takes the window's events and redraws; about 30 times a second.
    virtual void idle() = 0;
    // The user closed the window.
    virtual bool closeRequested() const = 0;
    // The X11 Window id of the top-level window (for the tests).
    virtual unsigned long windowId() const = 0;

    // What ends the program when the X server goes away under an open panel
    // (called from idle; it must not return: the panel's connections are dead).
    static void whenDisplayLost(std::function<void()> ending);
};

// The window's title for the client's name and the program playing.
std::string windowTitle(const std::string& client, const std::string& program);
