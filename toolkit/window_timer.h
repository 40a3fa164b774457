// A timer on the user-interface thread, carried by the panel's own window, for
// hosts that offer the panel none (VST 3 and CLAP hosts on Windows). It calls
// back from the window's message loop every period until it is destroyed,
// which must happen before the window is.
#pragma once

#include <cstdint>

class WindowTimer {
public:
    using Callback = void (*)(void* context);

    WindowTimer(std::uintptr_t window, unsigned milliseconds, Callback callback, void* context);
    ~WindowTimer();
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

    // False where the system gave no timer.
    bool running() const { return started; }
    // The period's call, from the system's timer.
    void fire();

private:
    std::uintptr_t window;
    Callback callback;
    void* context;
    bool started = false;
};
