// The frame's window on Windows: a child of the host's window. Its events come
// through the host's message loop to the window procedure; a timer runs the
// editor's idle for hosts that never call it, and harmlessly beside those
// that do. WM_PAINT and show() copy the frame's image to the window as it is.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "toolkit/aeffguieditor.h"
#include "toolkit/cframe.h"
#include "toolkit/cview.h"
#include "toolkit/platform_window.h"

namespace {

constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT kIdleMilliseconds = 33;  // 30 Hz, as hosts call idle
const wchar_t kClassName[] = L"TarnwellPanel";

int modifiers()
{
    int b = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        b |= kShift;
    if (GetKeyState(VK_CONTROL) < 0)
        b |= kControl;
    if (GetKeyState(VK_MENU) < 0)
        b |= kAlt;
    return b;
}

int buttonsOf(WPARAM state)
{
    int b = modifiers();
    if (state & MK_LBUTTON)
        b |= kLButton;
    if (state & MK_MBUTTON)
        b |= kMButton;
    if (state & MK_RBUTTON)
        b |= kRButton;
    return b;
}

CPoint pointOf(LPARAM l)
{
    return CPoint(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
}

// This module's instance, which the window class is registered for.
HINSTANCE module()
{
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&module), &m);
    return m;
}

// Copies part of the frame's image to the device context.
void paint(HDC dc, const Image& image, const RECT& part)
{
    const LONG left = std::max<LONG>(part.left, 0), top = std::max<LONG>(part.top, 0);
    const LONG right = std::min<LONG>(part.right, image.width()), bottom = std::min<LONG>(part.bottom, image.height());
    if (left >= right || top >= bottom)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width();
    info.bmiHeader.biHeight = -image.height();  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows from `top` on, so that the source's start line is 0.
    SetDIBitsToDevice(dc, left, top, right - left, bottom - top, left, 0, 0, bottom - top,
                      image.pixels() + static_cast<std::size_t>(top) * image.width(), &info, DIB_RGB_COLORS);
}

class Win32Window : public PlatformWindow {
public:
    Win32Window(HWND w, CFrame* f) : window(w), frame(f)
    {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetTimer(window, kIdleTimer, kIdleMilliseconds, nullptr);
    }

    ~Win32Window() override
    {
        KillTimer(window, kIdleTimer);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }

    // The host's message loop delivers the events.
    void pumpEvents() override { }

    void show(const CRect& r) override
    {
        HDC dc = GetDC(window);
        paint(dc, frame->getOffscreen(), RECT{r.left, r.top, r.right, r.bottom});
        ReleaseDC(window, dc);
    }

    void resize(const CRect& r) override
    {
        SetWindowPos(window, nullptr, 0, 0, r.width(), r.height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    std::uintptr_t nativeHandle() const override { return reinterpret_cast<std::uintptr_t>(window); }

    static LRESULT CALLBACK procedure(HWND w, UINT message, WPARAM wp, LPARAM lp)
    {
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (self && self->handle(message, wp, lp))
            return 0;
        return DefWindowProcW(w, message, wp, lp);
    }

private:
    bool handle(UINT message, WPARAM wp, LPARAM lp)
    {
        switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            paint(dc, frame->getOffscreen(), ps.rcPaint);
            EndPaint(window, &ps);
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // Captured, so that a drag goes on outside the window.
            SetCapture(window);
            frame->onMouseDown(pointOf(lp), buttonsOf(wp));
            return true;
        case WM_MOUSEMOVE:
            frame->onMouseMoved(pointOf(lp), buttonsOf(wp));
            return true;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
            if (!(wp & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)))
                ReleaseCapture();
            frame->onMouseUp(pointOf(lp), buttonsOf(wp));
            return true;
        case WM_MOUSEWHEEL: {
            // The wheel's position is on the screen.
            POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            ScreenToClient(window, &p);
            frame->onWheel(CPoint(p.x, p.y), static_cast<float>(GET_WHEEL_DELTA_WPARAM(wp)) / WHEEL_DELTA, modifiers());
            return true;
        }
        case WM_TIMER:
            if (wp != kIdleTimer)
                return false;
            if (frame->getEditor())
                frame->getEditor()->idle();
            else
                frame->idle();
            return true;
        default:
            return false;
        }
    }

    HWND window;
    CFrame* frame;
};

}  // namespace

PlatformWindow* PlatformWindow::create(void* systemWindow, CFrame* frame, const CRect& size)
{
    const HINSTANCE instance = module();
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = Win32Window::procedure;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    c.lpszClassName = kClassName;
    if (!RegisterClassExW(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    HWND window = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, size.width(),
                                  size.height(), static_cast<HWND>(systemWindow), nullptr, instance, nullptr);
    return window ? new Win32Window(window, frame) : nullptr;
}
