// The desktop's scale on X11: GDK_SCALE, which GTK desktops set for scaling by
// whole numbers, then Xft.dpi / 96 as Xft itself reads it: the X server's
// resource, or where none is set the screen's resolution.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>

#include "toolkit/platform_window.h"
#include "toolkit/ui_scale.h"

namespace {

constexpr double kPlainDpi = 96.0;
constexpr double kMillimetresPerInch = 25.4;

double resourceDpi(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (!resources)
        return 0.0;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (!db)
        return 0.0;
    char* type = nullptr;
    XrmValue value{};
    double dpi = 0.0;
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = parsePositive(value.addr);
    XrmDestroyDatabase(db);
    return dpi;
}

double screenDpi(Display* display)
{
    const int screen = DefaultScreen(display);
    const int millimetres = DisplayHeightMM(display, screen);
    return millimetres > 0 ? DisplayHeight(display, screen) * kMillimetresPerInch / millimetres : 0.0;
}

}  // namespace

double PlatformWindow::desktopScale()
{
    const double gdk = parsePositive(std::getenv("GDK_SCALE"));
    if (gdk > 0.0)
        return gdk;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0.0;
    double dpi = resourceDpi(display);
    if (dpi == 0.0)
        dpi = screenDpi(display);
    XCloseDisplay(display);
    // In quarter steps: a screen of 100 dpi is not worth a blurred panel at 1.04.
    return std::round(dpi / kPlainDpi * 4.0) / 4.0;
}
