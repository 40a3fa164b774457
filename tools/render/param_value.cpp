#include "tools/render/param_value.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/render/display_text.h"
#include "tools/render/names.h"
#include "tools/render/options.h"
#include "tools/render/render_error.h"

namespace {

// Steps of the first look over 0 to 1; finer steps are found by halving.
const int kGridSteps = 1000;
// The most words listed as accepted.
const size_t kMaxWords = 8;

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

class Probe {
public:
    Probe(Plugin& plugin, int index)
        : plugin_(plugin), index_(index), saved_(plugin.getParameter(index)) {
        for (int i = 0; i <= kGridSteps; ++i) grid_.push_back(text(static_cast<float>(i) / kGridSteps));
    }
    ~Probe() { plugin_.setParameter(index_, saved_); }

    std::string text(float v) {
        plugin_.setParameter(index_, v);
        return plugin_.paramDisplay(index_);
    }
    double number(float v) {
        double n = NAN;
        displayedNumber(text(v), n);
        return n;
    }
    static float at(int i) { return static_cast<float>(i) / kGridSteps; }
    const std::vector<std::string>& grid() const { return grid_; }

private:
    Plugin& plugin_;
    int index_;
    float saved_;
    std::vector<std::string> grid_;
};

double distance(double a, double b) { return a == b ? 0.0 : std::fabs(a - b); }

// The lowest value in [lo, hi] where `holds` is true, given that it is false
// at lo, true at hi and changes once in between; non-negative floats order as
// their bit patterns, so halving the patterns reaches neighbouring floats.
template <class Holds>
float lowestWhere(float lo, float hi, Holds holds) {
    if (holds(lo)) return lo;
    if (!holds(hi)) return hi;
    uint32_t a = std::bit_cast<uint32_t>(lo), b = std::bit_cast<uint32_t>(hi);
    while (b - a > 1) {
        const uint32_t mid = a + (b - a) / 2;
        if (holds(std::bit_cast<float>(mid))) b = mid;
        else a = mid;
    }
    return std::bit_cast<float>(b);
}

float previousFloat(float v) { return v > 0 ? std::nextafter(v, 0.0f) : v; }

// "100ms" as 100 and "ms"; "-inf dB" as minus infinity and "db". False without a number.
bool splitNumberAndUnit(const std::string& text, double& number, std::string& unit) {
    std::string t = text;
    const std::string infinity = "\xE2\x88\x9E";
    if (t.rfind("-" + infinity, 0) == 0) t = "-inf" + t.substr(1 + infinity.size());
    char* end = nullptr;
    errno = 0;
    number = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || errno == ERANGE || std::isnan(number) || number == INFINITY) return false;
    unit = nameKey(std::string(end));
    return true;
}

class Resolver {
public:
    Resolver(Plugin& plugin, int index, const std::string& text)
        : plugin_(plugin), index_(index), text_(text), name_(printableText(plugin.paramName(index))),
          label_(printableText(plugin.paramLabel(index))), probe_(plugin, index) {}

    float resolve() {
        double number = 0;
        if (parseNumber(text_, number)) {
            if (number < 0.0 || number > 1.0)
                refuse(numeric() && !label_.empty() ? " (a bare number is the plug-in's 0-to-1 value; write " + text_ +
                                                          label_ + " for the value shown)"
                                                    : "");
            return static_cast<float>(number);
        }
        std::string unit;
        if (splitNumberAndUnit(text_, number, unit)) return shown(number * unitFactor(unit));
        return word();
    }

private:
    bool numeric() {
        double a = 0, b = 0;
        return displayedNumber(probe_.grid().front(), a) && displayedNumber(probe_.grid().back(), b);
    }

    double unitFactor(const std::string& unit) {
        const std::string label = nameKey(label_);
        if (!numeric() || label.empty()) refuse();
        if (unit == label || unit.empty()) return 1.0;
        for (const Unit& u : kUnits)
            if (unit == u.written && label == u.label) return u.factor;
        refuse();
    }

    // The lowest value whose displayed number is nearest to `target`.
    float shown(double target) {
        std::vector<double> d(probe_.grid().size(), NAN);
        double lo = INFINITY, hi = -INFINITY;
        for (size_t i = 0; i < d.size(); ++i) {
            displayedNumber(probe_.grid()[i], d[i]);
            if (std::isfinite(d[i])) lo = std::min(lo, d[i]), hi = std::max(hi, d[i]);
        }
        // A little beyond the ends is the display's rounding, not a wish for more.
        const double slack = 1e-3 * (hi - lo);
        if (target > hi + slack || (target < lo - slack && !(std::isinf(target) && hasMinusInfinity(d)))) refuse();
        size_t best = 0;
        for (size_t i = 1; i < d.size(); ++i)
            if (distance(d[i], target) < distance(d[best], target)) best = i;
        if (best == 0) return 0.0f;
        const float a = Probe::at(static_cast<int>(best) - 1);
        const float b = Probe::at(std::min<int>(static_cast<int>(best) + 1, kGridSteps));
        const bool rising = probe_.number(b) >= probe_.number(a);
        auto reaches = [&](double level) {
            return [&, level](float v) {
                const double n = probe_.number(v);
                return rising ? n >= level : n <= level;
            };
        };
        // The first value past the target, or the one before it if that is as near.
        const float past = lowestWhere(a, b, reaches(target));
        const float before = std::max(a, previousFloat(past));
        const float nearest = distance(probe_.number(before), target) <= distance(probe_.number(past), target)
                                  ? before : past;
        // The lowest value that shows the same number.
        return lowestWhere(a, nearest, reaches(probe_.number(nearest)));
    }

    static bool hasMinusInfinity(const std::vector<double>& d) {
        for (double v : d)
            if (v == -INFINITY) return true;
        return false;
    }

    float word() {
        const std::string key = nameKey(text_);
        auto shows = [&](float v) { return nameKey(probe_.text(v)) == key; };
        if (key.empty()) refuse();
        const auto& grid = probe_.grid();
        if (nameKey(grid.front()) == key) return 0.0f;
        if (nameKey(grid.back()) == key) return 1.0f;
        for (size_t i = 1; i < grid.size(); ++i)
            if (nameKey(grid[i]) == key)
                return lowestWhere(Probe::at(static_cast<int>(i) - 1), Probe::at(static_cast<int>(i)), shows);
        refuse();
    }

    [[noreturn]] void refuse(const std::string& why = "") {
        std::string accepted;
        const auto& grid = probe_.grid();
        if (numeric()) {
            // Without a label there is no unit to tell a shown number from a 0-to-1 value.
            if (!label_.empty())
                accepted = cleanDisplay(grid.front()) + " to " + cleanDisplay(grid.back()) + " " + label_ +
                           " as the plug-in shows it";
        } else {
            std::vector<std::string> words;
            for (const auto& g : grid) {
                const std::string w = cleanDisplay(g);
                if (words.size() < kMaxWords && (words.empty() || words.back() != w)) words.push_back(w);
            }
            for (size_t i = 0; i < words.size(); ++i)
                accepted += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
        }
        throw RenderError("parameter '" + name_ + "' takes a value from 0 to 1" +
                          (accepted.empty() ? "" : ", or " + accepted) + "; got '" + text_ + "'" + why);
    }

    Plugin& plugin_;
    int index_;
    std::string text_, name_, label_;
    Probe probe_;
};

}  // namespace

float parameterValue(Plugin& plugin, int index, const std::string& text) {
    return Resolver(plugin, index, text).resolve();
}
