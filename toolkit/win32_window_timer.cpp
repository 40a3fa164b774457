// WindowTimer on Windows: SetTimer on the window with a timer procedure; the
// timer's identifier is the WindowTimer itself, which the procedure gets back.
#include <windows.h>

#include "toolkit/window_timer.h"

namespace {

void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD)
{
    reinterpret_cast<WindowTimer*>(id)->fire();
}

}  // namespace

WindowTimer::WindowTimer(std::uintptr_t w, unsigned milliseconds, Callback c, void* x)
    : window(w), callback(c), context(x)
{
    // A window of a system class: the timer procedure, not the window's, gets the ticks.
    if (!window)
        window = ownWindow = reinterpret_cast<std::uintptr_t>(
            CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    started = window && callback &&
              SetTimer(reinterpret_cast<HWND>(window), reinterpret_cast<UINT_PTR>(this), milliseconds, tick) != 0;
}

WindowTimer::~WindowTimer()
{
    if (started)
        KillTimer(reinterpret_cast<HWND>(window), reinterpret_cast<UINT_PTR>(this));
    if (ownWindow)
        DestroyWindow(reinterpret_cast<HWND>(ownWindow));
}

void WindowTimer::fire()
{
    callback(context);
}
