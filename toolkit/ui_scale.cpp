/*
 * Picks the panel's scale from the host, an environment variable or the desktop, and reads
 * positive numbers strictly.
 */
#include "toolkit/ui_scale.h"

#include <cmath>
#include <cstdlib>

#include "toolkit/platform_window.h"

double parsePositive(const char* text)
{
    if (!text || !*text)
        return 0.0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod must take the whole text, so "2x" gives 0; infinity, zero and negatives give 0 too.
    if (*end != '\0' || !std::isfinite(v) || v <= 0.0)
        return 0.0;
    return v;
}

double chooseScale(double hostScale)
{
    double s = hostScale > 0.0 && std::isfinite(hostScale) ? hostScale : 0.0;
    if (s == 0.0)
        s = parsePositive(std::getenv("TARNWELL_UI_SCALE"));
    if (s == 0.0)
        s = PlatformWindow::desktopScale();
    if (s == 0.0)
        s = 1.0;
    return s < kMinScale ? kMinScale : (s > kMaxScale ? kMaxScale : s);
}
