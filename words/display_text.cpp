/*
 * Reads the fixed-width texts a plug-in shows. trimmed strips spaces, and printableText keeps
 * printable ASCII and turns one byte into the UTF-8 infinity sign. cleanDisplay uses
 * displayedNumber, which is built on parseNumber, to reprint numbers with five significant digits,
 * while other texts are only trimmed and made printable.
 */
#include "words/display_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char kRawInfinity = '\xB0';
const char kInfinity[] = "\xE2\x88\x9E";

}  // namespace

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    // Only spaces are stripped, not tabs. For "  ab " first is 2 and the last non-space is 3, so
    // substr(2, 2) gives "ab".
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string printableText(const std::string& raw)
{
    std::string out;
    for (unsigned char c : raw) {
        if (c == static_cast<unsigned char>(kRawInfinity))
            out += kInfinity;
        else if (c < 0x20 || c >= 0x7F)
            out += '?';
        else
            out += static_cast<char>(c);
    }
    return out;
}

bool displayedNumber(const std::string& raw, double& value)
{
    const std::string text = trimmed(raw);
    // The raw infinity byte counts only behind a minus sign, where it reads as minus infinity.
    // parseNumber itself refuses anything that is not finite.
    if (text == std::string("-") + kRawInfinity) {
        value = -INFINITY;
        return true;
    }
    return parseNumber(text, value);
}

std::string cleanDisplay(const std::string& raw)
{
    double v = 0;
    if (!displayedNumber(raw, v) || std::isinf(v))
        return printableText(trimmed(raw));
    // Displays carry about six digits of which the last is float noise; five
    // significant digits keep every distinction a user can hear.
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", v);
    // "%.5g" prints a negative zero as "-0", which is shown as "0" instead.
    return std::string(text) == "-0" ? "0" : text;
}

int textWidth(const std::string& text)
{
    int width = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++width;
    return width;
}

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // Trailing characters, an out-of-range value, and "inf" or "nan" (which strtod accepts) all
    // fail here.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}
