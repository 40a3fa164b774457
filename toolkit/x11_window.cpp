// The frame's window on X11: a child of the host's window on a Display
// connection of its own, so that several panels (and the host's toolkit) never
// share or steal each other's events. Events are read in the frame's idle.
// The frame's image goes to the window as it is: that needs the 24- or 32-bit
// true-colour visual that every current X server gives windows. Every request
// runs in an error trap (x11_error_trap.h): a host may destroy its window, and
// ours with it, before it closes the panel; from the first failed request on
// the window is taken as gone and left alone.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>

#include "toolkit/cframe.h"
#include "toolkit/cview.h"
#include "toolkit/platform_window.h"
#include "toolkit/x11_error_trap.h"

namespace {

int buttonsOf(unsigned int state, unsigned int pressed)
{
    int b = 0;
    if ((state & Button1Mask) || pressed == Button1)
        b |= kLButton;
    if ((state & Button2Mask) || pressed == Button2)
        b |= kMButton;
    if ((state & Button3Mask) || pressed == Button3)
        b |= kRButton;
    if (state & ShiftMask)
        b |= kShift;
    if (state & ControlMask)
        b |= kControl;
    if (state & Mod1Mask)
        b |= kAlt;
    return b;
}

class X11Window : public PlatformWindow {
public:
    // The window as create() made it, with its graphics context, visual and depth.
    X11Window(Display* d, Window w, CFrame* f, GC g, Visual* v, int depth)
        : display(d), window(w), frame(f), gc(g), visual(v), depth(depth)
    {
    }

    ~X11Window() override
    {
        // The window may be gone already, and the trap waits for the answers
        // before the connection closes.
        x11::withErrorsTrapped(display, [this] {
            XFreeGC(display, gc);
            XDestroyWindow(display, window);
        });
        XCloseDisplay(display);
    }

    void pumpEvents() override
    {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            handle(e);
        }
    }

    void show(const CRect& r) override
    {
        const Image& image = frame->getOffscreen();
        const CRect part(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image.width()),
                         std::min(r.bottom, image.height()));
        if (part.isEmpty() || !sameLayout() || gone)
            return;
        // The image's words as they are, in this machine's byte order; Xlib
        // reorders them for a server of the other order.
        XImage* x = XCreateImage(display, visual, depth, ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint32_t*>(image.pixels())), image.width(),
                                 image.height(), 32, image.width() * 4);
        if (!x)
            return;
        if (x->bits_per_pixel != 32) {
            x->data = nullptr;
            XDestroyImage(x);
            return;
        }
        const std::uint32_t one = 1;
        x->byte_order = *reinterpret_cast<const unsigned char*>(&one) ? LSBFirst : MSBFirst;
        gone = !x11::withErrorsTrapped(display, [&] {
            XPutImage(display, window, gc, x, part.left, part.top, part.left, part.top, part.width(), part.height());
        });
        x->data = nullptr;  // the frame's
        XDestroyImage(x);
    }

    void resize(const CRect& r) override
    {
        if (!gone)
            gone = !x11::withErrorsTrapped(display, [&] { XResizeWindow(display, window, r.width(), r.height()); });
    }

    std::uintptr_t nativeHandle() const override { return window; }
    int eventDescriptor() const override { return ConnectionNumber(display); }

private:
    // Whether the window's pixels are the image's: 8 bits each of red, green
    // and blue where the image has them.
    bool sameLayout() const
    {
        return (depth == 24 || depth == 32) && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
               visual->blue_mask == 0xff;
    }

    void handle(const XEvent& e)
    {
        switch (e.type) {
        case Expose:
            frame->invalidRect(
                toPanel(CRect(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height),
                        frame->getScale()));
            break;
        case ButtonPress: {
            const CPoint p(e.xbutton.x, e.xbutton.y);
            const int mods = buttonsOf(e.xbutton.state, 0) & (kShift | kControl | kAlt);
            // Buttons 4 and 5 are the wheel, up and down.
            if (e.xbutton.button == Button4 || e.xbutton.button == Button5)
                frame->onWheel(p, e.xbutton.button == Button4 ? 1.0f : -1.0f, mods);
            else
                frame->onMouseDown(p, buttonsOf(e.xbutton.state, e.xbutton.button));
            break;
        }
        case MotionNotify:
            frame->onMouseMoved(CPoint(e.xmotion.x, e.xmotion.y), buttonsOf(e.xmotion.state, 0));
            break;
        case ButtonRelease:
            if (e.xbutton.button != Button4 && e.xbutton.button != Button5)
                frame->onMouseUp(CPoint(e.xbutton.x, e.xbutton.y), buttonsOf(e.xbutton.state, 0));
            break;
        default:
            break;
        }
    }

    Display* display;
    Window window;
    CFrame* frame;
    GC gc;
    Visual* visual;
    int depth;
    bool gone = false;  // a request on the window failed: the host destroyed it
};

}  // namespace

PlatformWindow* PlatformWindow::create(void* systemWindow, CFrame* frame, const CRect& size)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(systemWindow));
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    Window window = 0;
    GC gc = nullptr;
    XWindowAttributes made{};
    // A parent that is no window (or is gone already) gives no panel window.
    const bool ok = x11::withErrorsTrapped(display, [&] {
        window = XCreateWindow(display, parent, 0, 0, size.width(), size.height(), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWEventMask | CWBackPixel, &attributes);
        XMapWindow(display, window);
        gc = XCreateGC(display, window, 0, nullptr);
        XGetWindowAttributes(display, window, &made);
    });
    if (!ok) {
        x11::withErrorsTrapped(display, [&] {
            XFreeGC(display, gc);
            XDestroyWindow(display, window);
        });
        XCloseDisplay(display);
        return nullptr;
    }
    return new X11Window(display, window, frame, gc, made.visual, made.depth);
}
