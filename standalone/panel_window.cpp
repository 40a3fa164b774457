#include "standalone/panel_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstring>

#include "editor/panel_host.h"
#include "editor/tarnwell_editor.h"
#include "engine/engine.h"

namespace {

constexpr char kTitle[] = "Tarnwell";

class X11PanelWindow final : public PanelWindow, private PanelHost {
public:
    X11PanelWindow(Engine& e, Display* d) : engine(e), display(d), editor(*this)
    {
        const CRect rect = editor.getRect();
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
        XStoreName(display, window, kTitle);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(kTitle), std::strlen(kTitle));
        // Whose window it is, for window managers (and the tests).
        const long pid = getpid();
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XClassHint classHint{const_cast<char*>("tarnwell"), const_cast<char*>(kTitle)};
        XSetClassHint(display, window, &classHint);
        // The panel has one size at its scale.
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &deleteWindow, 1);
        XMapWindow(display, window);
        XSync(display, False);
        editor.open(reinterpret_cast<void*>(window));
        for (int index = 0; index < kNumParams; ++index)
            shown[index] = engine.getParameter(index);
    }

    ~X11PanelWindow() override
    {
        if (editor.isOpen())
            editor.close();
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    void idle() override
    {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow)
                closing = true;
        }
        for (int index = 0; index < kNumParams; ++index) {
            const float value = engine.getParameter(index);
            if (value != shown[index]) {
                shown[index] = value;
                editor.setParameter(index, value);
            }
        }
        editor.idle();
    }

    bool closeRequested() const override { return closing; }
    unsigned long windowId() const override { return window; }

private:
    float getParameter(int index) override { return engine.getParameter(index); }
    void setParameter(int index, float value) override
    {
        if (!engine.setParameter(index, value))
            return;
        shown[index] = value;
        editor.setParameter(index, value);
    }
    // A standalone program has no host to tell of gestures.
    void beginEdit(int) override { }
    void endEdit(int) override { }
    Readout readout() override { return engine.readout(); }

    Engine& engine;
    Display* display;
    Window window = 0;
    Atom deleteWindow = 0;
    bool closing = false;
    float shown[kNumParams] = {};
    TarnwellEditor editor;
};

}  // namespace

std::unique_ptr<PanelWindow> PanelWindow::open(Engine& engine)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::make_unique<X11PanelWindow>(engine, display);
}
