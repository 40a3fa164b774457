// A timer on the user-interface thread, carried by a window, for hosts that
// offer none (VST 3 and CLAP hosts on Windows). It calls back from the
// thread's message loop every period until it is destroyed, which must happen
// before the window is. Given no window (0), it makes a message-only window of
// its own on the calling thread.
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
    std::uintptr_t ownWindow = 0;  // the message-only window it made, if any
    Callback callback;
    void* context;
    bool started = false;
};
