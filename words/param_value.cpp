#include "words/param_value.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "words/display_text.h"
#include "words/names.h"
#include "words/render_error.h"

namespace {

// Steps of the look over 0 to 1 for words, which have no order to search in.
const int kWordSteps = 1000;
// The most words listed as accepted.
const size_t kMaxWords = 8;
// A number this little beyond the ends (as a share of the range shown) is the display's
// rounding, not a wish for more.
const double kEndSlack = 1e-4;
// Just below zero: where a shown "-0.00000" lies, apart from "0.000000", so that
// the order of the texts is the order of their numbers.
const double kNegativeZero = -1e-300;

// A text's number with a negative zero just below zero.
double ordered(double number, const std::string& text)
{
    return number == 0.0 && trimmed(text).starts_with('-') ? kNegativeZero : number;
}

// Units a user may write for a label, with the factor into the label's unit.
struct Unit {
    const char* written;
    const char* label;
    double factor;
};
const Unit kUnits[] = {
    {"s", "ms", 1000.0},
    {"khz", "hz", 1000.0},
};

// Asks the parameter what it shows for values, and remembers the answers.
class Probe {
public:
    explicit Probe(const std::function<std::string(float)>& display) : display_(display) { }

    std::string text(float v) { return display_(v); }
    double number(float v)
    {
        double n = NAN;
        const std::string shown = text(v);
        displayedNumber(shown, n);
        return ordered(n, shown);
    }
    // The texts at kWordSteps + 1 even steps, made on first use.
    const std::vector<std::string>& grid()
    {
        for (int i = static_cast<int>(grid_.size()); i <= kWordSteps; ++i)
            grid_.push_back(text(at(i)));
        return grid_;
    }
    static float at(int i) { return static_cast<float>(i) / kWordSteps; }

private:
    const std::function<std::string(float)>& display_;
    std::vector<std::string> grid_;
};

double distance(double a, double b)
{
    return a == b ? 0.0 : std::fabs(a - b);
}

// The lowest value in [lo, hi] where `holds` is true, given that it is false
// at lo, true at hi and changes once in between; non-negative floats order as
// their bit patterns, so halving the patterns reaches neighbouring floats.
template <class Holds> float lowestWhere(float lo, float hi, Holds holds)
{
    if (holds(lo))
        return lo;
    if (!holds(hi))
        return hi;
    uint32_t a = std::bit_cast<uint32_t>(lo), b = std::bit_cast<uint32_t>(hi);
    while (b - a > 1) {
        const uint32_t mid = a + (b - a) / 2;
        if (holds(std::bit_cast<float>(mid)))
            b = mid;
        else
            a = mid;
    }
    return std::bit_cast<float>(b);
}

float previousFloat(float v)
{
    return v > 0 ? std::nextafter(v, 0.0f) : v;
}

// Of the values from first to last, the one written with the fewest decimals.
float fewestDecimals(float first, float last)
{
    double scale = 1.0;
    for (int decimals = 0; decimals <= 9; ++decimals, scale *= 10.0) {
        const float candidate = static_cast<float>(std::ceil(first * scale) / scale);
        if (candidate >= first && candidate <= last)
            return candidate;
    }
    return first;
}

// "100ms" as 100 and "ms"; "-inf dB" or "-∞ dB" (or VST 2's byte for the
// infinity sign) as minus infinity and "db". False without a number.
bool splitNumberAndUnit(const std::string& text, double& number, std::string& unit)
{
    std::string t = text;
    for (const std::string infinity : {"\xE2\x88\x9E", "\xB0"})
        if (t.rfind("-" + infinity, 0) == 0)
            t = "-inf" + t.substr(1 + infinity.size());
    char* end = nullptr;
    errno = 0;
    number = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || errno == ERANGE || std::isnan(number) || number == INFINITY)
        return false;
    unit = nameKey(std::string(end));
    return true;
}

class Resolver {
public:
    Resolver(const ShownParameter& parameter, const std::string& text, TypedIn where)
        : text_(trimmed(text)), name_(printableText(parameter.name)), label_(printableText(parameter.label)),
          hostField_(where == TypedIn::hostField), probe_(parameter.display)
    {
    }

    float resolve()
    {
        double number = 0;
        if (parseNumber(text_, number))
            return bare(number);
        std::string unit;
        if (splitNumberAndUnit(text_, number, unit)) {
            if (unit == kValueUnit) {
                if (number < 0.0 || number > 1.0)
                    refuse();
                return static_cast<float>(number);
            }
            return shown(ordered(number, text_) * unitFactor(unit));
        }
        return word();
    }

private:
    // A number without a unit: the 0-to-1 value, unless it is also a number the
    // plug-in shows for another value, when the user may have meant either.
    float bare(double number)
    {
        if (hostField_ && numeric())
            return shown(ordered(number, text_));
        const bool value = number >= 0.0 && number <= 1.0;
        const bool showable = numeric() && !label_.empty();
        const auto [lo, hi, slack] = shownRange();
        if (value && showable && number >= lo && number <= hi) {
            const float asShown = shown(number);
            if (asShown != static_cast<float>(number)) {
                const std::string shownAt = cleanDisplay(probe_.text(static_cast<float>(number))) + " " + label_;
                throw RenderError("parameter '" + name_ + "' = " + text_ + " could mean two things: write " +
                                  setting(text_ + label_) + " for " + text_ + " " + label_ +
                                  " as the plug-in shows it, or " + setting(text_ + kValueUnit) +
                                  " for the 0-to-1 value " + text_ + " (which shows " + shownAt + ")");
            }
        }
        if (value)
            return static_cast<float>(number);
        // A hint names only a spelling that is accepted.
        const bool hint = showable && number >= lo - slack && number <= hi + slack;
        refuse(hint ? " (a bare number is the plug-in's 0-to-1 value; write " + text_ + label_ + " for the value shown)"
                    : "");
    }

    // NAME=VALUE as typed on a command line: quoted when the name has a space.
    std::string setting(const std::string& value) const
    {
        const std::string text = name_ + "=" + value;
        return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
    }

    struct Range {
        double lo, hi, slack;
    };
    // The lowest and highest number shown, and how far beyond them a number still
    // counts as the end: an infinite end stands for the number beside it.
    Range shownRange()
    {
        const double first = probe_.number(0.0f), last = probe_.number(1.0f);
        const bool rising = last >= first;
        const double lo = std::min(first, last), hi = std::max(first, last);
        const double finiteLo =
            std::isfinite(lo) ? lo : probe_.number(rising ? std::nextafter(0.0f, 1.0f) : std::nextafter(1.0f, 0.0f));
        return {lo, hi, kEndSlack * (hi - finiteLo)};
    }

    bool numeric()
    {
        double a = 0, b = 0;
        return displayedNumber(probe_.text(0.0f), a) && displayedNumber(probe_.text(1.0f), b);
    }

    double unitFactor(const std::string& unit)
    {
        const std::string label = nameKey(label_);
        if (!numeric() || label.empty())
            refuse();
        if (unit == label || unit.empty())
            return 1.0;
        for (const Unit& u : kUnits)
            if (unit == u.written && label == u.label)
                return u.factor;
        refuse();
    }

    // The lowest value whose displayed number is nearest to `target`. The shown number
    // rises or falls with the value from one end to the other, so halving the floats
    // from 0 to 1 reaches every number the display can show.
    float shown(double target)
    {
        const double first = probe_.number(0.0f), last = probe_.number(1.0f);
        const bool rising = last >= first;
        auto reaches = [&](double level) {
            return [&, level](float v) {
                const double n = probe_.number(v);
                return rising ? n >= level : n <= level;
            };
        };
        const auto [lo, hi, slack] = shownRange();
        // In a host's field a finite number beyond the ends is the end.
        const bool toTheEnd = hostField_ && std::isfinite(target);
        if (target > hi + slack && !toTheEnd)
            refuse(nearest({rising ? 1.0f : 0.0f}));
        if (target < lo - slack && !toTheEnd)
            refuse(nearest({rising ? 0.0f : 1.0f}));
        target = std::clamp(target, lo, hi);

        // The first value past the target and the one before it: the nearer is taken,
        // unless between them lies the jump to an infinite end, where nothing is near.
        const float past = lowestWhere(0.0f, 1.0f, reaches(target));
        const float before = previousFloat(past);
        const double atPast = probe_.number(past), atBefore = probe_.number(before);
        const bool nearBefore = distance(atBefore, target) <= distance(atPast, target);
        const float near = nearBefore ? before : past;
        if (std::isinf(nearBefore ? atPast : atBefore) && distance(probe_.number(near), target) > slack && !hostField_)
            refuse(nearest({before, past}));
        // Of the values that show the same number, the one with the fewest decimals.
        const double level = probe_.number(near);
        const auto beyond = [&](float v) {
            const double n = probe_.number(v);
            return rising ? n > level : n < level;
        };
        const float highest = beyond(1.0f) ? previousFloat(lowestWhere(near, 1.0f, beyond)) : 1.0f;
        return fewestDecimals(lowestWhere(0.0f, near, reaches(level)), highest);
    }

    // " (the nearest it shows: -∞ dB at 0 and -885.03 dB at 1.4013e-45)".
    std::string nearest(const std::vector<float>& values)
    {
        std::string text = " (the nearest it shows: ";
        for (size_t i = 0; i < values.size(); ++i) {
            char value[32];
            std::snprintf(value, sizeof value, "%.5g", values[i]);
            text += (i == 0 ? "" : " and ") + cleanDisplay(probe_.text(values[i])) + " " + label_ + " at " + value;
        }
        return text + ")";
    }

    float word()
    {
        std::string key = nameKey(text_);
        // The word may come with the label, as "Hold mode".
        const std::string label = nameKey(label_);
        if (!label.empty() && key.size() > label.size() && key.ends_with(label) && !wordShown(key) &&
            wordShown(key.substr(0, key.size() - label.size())))
            key.resize(key.size() - label.size());
        auto shows = [&](float v) { return nameKey(probe_.text(v)) == key; };
        if (key.empty())
            refuse();
        const auto& grid = probe_.grid();
        if (nameKey(grid.front()) == key)
            return 0.0f;
        if (nameKey(grid.back()) == key)
            return 1.0f;
        for (size_t i = 1; i < grid.size(); ++i)
            if (nameKey(grid[i]) == key)
                return lowestWhere(Probe::at(static_cast<int>(i) - 1), Probe::at(static_cast<int>(i)), shows);
        refuse();
    }

    bool wordShown(const std::string& key)
    {
        for (const auto& g : probe_.grid())
            if (nameKey(g) == key)
                return true;
        return false;
    }

    [[noreturn]] void refuse(const std::string& why = "")
    {
        std::string accepted;
        if (numeric()) {
            // Without a label there is no unit to tell a shown number from a 0-to-1 value.
            if (!label_.empty())
                accepted = cleanDisplay(probe_.text(0.0f)) + " to " + cleanDisplay(probe_.text(1.0f)) + " " + label_ +
                           " as the plug-in shows it";
        } else {
            std::vector<std::string> words;
            for (const auto& g : probe_.grid()) {
                const std::string w = cleanDisplay(g);
                if (words.size() < kMaxWords && (words.empty() || words.back() != w))
                    words.push_back(w);
            }
            for (size_t i = 0; i < words.size(); ++i)
                accepted += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
        }
        throw RenderError("parameter '" + name_ + "' takes a value from 0 to 1" +
                          (accepted.empty() ? "" : ", or " + accepted) + "; got '" + text_ + "'" + why);
    }

    std::string text_, name_, label_;
    bool hostField_;
    Probe probe_;
};

}  // namespace

const char kValueUnit[] = "value";

float parameterValue(const ShownParameter& parameter, const std::string& text, TypedIn where)
{
    return Resolver(parameter, text, where).resolve();
}
