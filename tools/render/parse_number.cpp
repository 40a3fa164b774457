// parseNumber (options.h) on its own, so that reading parameter values links
// none of the command line's sound-file and plot code.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tools/render/options.h"

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}
