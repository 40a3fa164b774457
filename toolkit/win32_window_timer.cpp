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
    started = window && callback &&
              SetTimer(reinterpret_cast<HWND>(window), reinterpret_cast<UINT_PTR>(this), milliseconds, tick) != 0;
}

WindowTimer::~WindowTimer()
{
    if (started)
        KillTimer(reinterpret_cast<HWND>(window), reinterpret_cast<UINT_PTR>(this));
}

void WindowTimer::fire()
{
    callback(context);
}
