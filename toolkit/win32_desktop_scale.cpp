// The desktop's scale on Windows: the system's resolution over the plain 96
// dots per inch, as a window of a DPI-aware host gets it.
#include <windows.h>

#include <cmath>

#include "toolkit/platform_window.h"

double PlatformWindow::desktopScale()
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0.0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // In quarter steps, as on X11.
    return dpi > 0 ? std::round(dpi / 96.0 * 4.0) / 4.0 : 0.0;
}
