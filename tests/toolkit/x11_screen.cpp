/*
 * Drives an X server for tests through Xlib and the XTest extension: a mapped top-level window to
 * embed into, a fake pointer and left button, and pixel readback. Callers get a Display from
 * openWithXTest, which returns null unless XTest is present, and pass it to the other functions.
 * Requests the test depends on are followed by XSync or XFlush.
 */
#include "tests/toolkit/x11_screen.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace x11test {

HostWindow::HostWindow(Display* d, int x, int y, int width, int height) : display(d)
{
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, 0);
    XMapRaised(display, window);
    // XSync waits until the server has handled the create and map, so the window exists once the
    // constructor returns.
    XSync(display, False);
}

HostWindow::~HostWindow()
{
    XDestroyWindow(display, window);
    XSync(display, False);
}

std::vector<Window> HostWindow::children() const
{
    Window root, parent, *list = nullptr;
    unsigned int n = 0;
    XQueryTree(display, window, &root, &parent, &list, &n);
    // list and n start as null and 0, so if the query leaves them unset the result is empty.
    std::vector<Window> out(list, list + n);
    if (list)
        XFree(list);
    return out;
}

Display* openWithXTest(const char* name)
{
    Display* d = XOpenDisplay(name);
    int a, b, c, e;
    if (d && !XTestQueryExtension(d, &a, &b, &c, &e)) {
        XCloseDisplay(d);
        d = nullptr;
    }
    return d;
}

void movePointer(Display* display, Window window, int x, int y)
{
    int rx, ry;
    Window child;
    // XTestFakeMotionEvent takes root coordinates, so the point is first translated from the
    // window to the root.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    XFlush(display);
}

void pressButton(Display* display, bool down)
{
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XFlush(display);
}

std::pair<int, int> windowSize(Display* display, Window window)
{
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    return {a.width, a.height};
}

std::vector<std::uint32_t> capture(Display* display, Window window, int width, int height)
{
    XImage* shot = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!shot)
        return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(XGetPixel(shot, x, y) & 0xffffff);
    XDestroyImage(shot);
    return pixels;
}

}  // namespace x11test
