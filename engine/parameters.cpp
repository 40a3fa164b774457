#include "engine/parameters.h"

#include "engine/engine_kind.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "dsp/csd.h"
#include "dsp/number_text.h"
#include "dsp/portable_maths.h"
#include "dsp/table.h"
#include "words/param_value.h"
#include "words/render_error.h"

namespace {

// A level's lowest real-units value: it and anything below it are silence,
// the level curve's 0.
constexpr float kLevelFloorDb = -60.0f;

// By DisplayKind, in its order.
constexpr UnitsKind kUnitsKinds[] = {
    {"ms", false, false, false, false, 0},    // milliseconds
    {"coef", false, false, false, false, 0},  // roomSize
    {nullptr, true, false, false, true, 1},   // tankMode
    {"hz", false, true, false, false, 0},     // lowPassCutoff
    {"hz", false, true, false, false, 0},     // highPassCutoff
    {nullptr, true, false, false, false, 0},  // plain
    {"coef", false, false, false, false, 0},  // bitRotRatio
    {"db", false, false, false, false, 0},    // level
    {nullptr, true, false, true, false, 1},   // onOff
};
static_assert(std::size(kUnitsKinds) == static_cast<int>(DisplayKind::onOff) + 1);

// The curves, filled once for the process when the library is loaded.
constexpr int kCurvePoints = 1024;

struct Curve {
    float points[kCurvePoints + 1];  // and the guard copy of the last
    table lookup{kCurvePoints, points};

    Curve(int type, float low, float high) { table_fill(&lookup, type, low, high); }
    float at(float value) { return table_lookup_clip(&lookup, value); }

    // The position in 0 to 1 whose interpolated value is y, for a rising
    // curve, given a first guess of its segment; double precision.
    double positionOf(double y, int segment) const
    {
        segment = std::clamp(segment, 0, kCurvePoints - 2);
        // The guess lies within a point or two of the segment: the points are
        // the curve's own values rounded to float.
        for (int step = 0; step < 4 && segment > 0 && points[segment] > y; ++step)
            --segment;
        for (int step = 0; step < 4 && segment < kCurvePoints - 2 && points[segment + 1] < y; ++step)
            ++segment;
        const double low = points[segment], high = points[segment + 1];
        const double within = high > low ? (y - low) / (high - low) : 0.0;
        return (segment + within) / (kCurvePoints - 1);
    }
};

Curve levelCurve(TABLE_CURVE_LOG_FADER, 0.01f, 1.0f);
Curve lowPassCurve(TABLE_CURVE_EXPONENTIAL, kParameters[kLPFilter].range.low, kParameters[kLPFilter].range.high);
Curve highPassCurve(TABLE_CURVE_EXPONENTIAL, kParameters[kHPFilter].range.low, kParameters[kHPFilter].range.high);

DisplayKind kindOf(int index)
{
    return kParameters[index].display;
}

// The position of a cutoff on a parameter's exponential curve.
double cutoffPosition(Curve& curve, int index, float hertz)
{
    const UnitsRange range = kParameters[index].range;
    const double x = portable_log(hertz / static_cast<double>(range.low)) /
                     portable_log(static_cast<double>(range.high) / range.low);
    return curve.positionOf(hertz, static_cast<int>(std::floor(x * (kCurvePoints - 1))));
}

// The position of a level in decibels on the log-fader curve, h log10(0.9 x + 0.1) + h with h = 1.
double levelPosition(float decibels)
{
    const double gain = portable_pow(10.0, decibels / 20.0);
    const double x = (portable_pow(10.0, gain - 1.0) - 0.1) / 0.9;
    return levelCurve.positionOf(gain, static_cast<int>(std::floor(x * (kCurvePoints - 1))));
}

// The closed form of a value from its real units, in double precision: within
// a step or so of the values that have those units.
double approximateValue(int index, float units)
{
    switch (kindOf(index)) {
    case DisplayKind::milliseconds:
        return units / static_cast<double>(kPreDelayRangeMs);
    case DisplayKind::roomSize:
        return (units - static_cast<double>(kRoomOffset)) / kRoomScale;
    case DisplayKind::lowPassCutoff:
        return cutoffPosition(lowPassCurve, index, units);
    case DisplayKind::highPassCutoff:
        return cutoffPosition(highPassCurve, index, units);
    case DisplayKind::bitRotRatio:
        return (1.0 - units) / 0.95;
    case DisplayKind::level:
        return units <= kLevelFloorDb ? 0.0 : levelPosition(units);
    case DisplayKind::tankMode:
    case DisplayKind::plain:
    case DisplayKind::onOff:
        break;
    }
    return units;
}

float clampValue(double value)
{
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

float defaultValue(int index)
{
    return isParameter(index) ? kParameters[index].defaultValue : 0.0f;
}

const UnitsKind& unitsKindOf(int index)
{
    return kUnitsKinds[static_cast<int>(kindOf(index))];
}

float levelOf(float value)
{
    return levelCurve.at(value);
}

float lowPassCutoffOf(float value)
{
    return lowPassCurve.at(value);
}

float highPassCutoffOf(float value)
{
    return highPassCurve.at(value);
}

float unitsOf(int index, float value)
{
    switch (kindOf(index)) {
    case DisplayKind::milliseconds:
        return preDelayMs(value);
    case DisplayKind::roomSize:
        return roomSizeFactor(value);
    case DisplayKind::lowPassCutoff:
        return lowPassCutoffOf(value);
    case DisplayKind::highPassCutoff:
        return highPassCutoffOf(value);
    case DisplayKind::bitRotRatio:
        return bitRotRatio(value);
    case DisplayKind::level:
        return std::max(kLevelFloorDb, decibelsOf(levelOf(value)));
    case DisplayKind::tankMode:
    case DisplayKind::plain:
    case DisplayKind::onOff:
        break;
    }
    return value;
}

float lowestUnits(int index)
{
    return std::min(unitsOf(index, 0.0f), unitsOf(index, 1.0f));
}

float highestUnits(int index)
{
    return std::max(unitsOf(index, 0.0f), unitsOf(index, 1.0f));
}

float valueOfUnits(int index, float units)
{
    if (unitsKindOf(index).plain || !std::isfinite(units))
        return units;
    const double estimate = approximateValue(index, units);

    // The value with the fewest decimals that has exactly these units, so
    // that values such as 0.4 come back as they were.
    double scale = 1.0;
    for (int decimals = 0; decimals <= 9; ++decimals, scale *= 10.0) {
        const float candidate = clampValue(std::round(estimate * scale) / scale);
        if (unitsOf(index, candidate) == units)
            return candidate;
    }
    // Else the nearest of the estimate's float and its neighbours.
    const float nearest = clampValue(estimate);
    const float candidates[] = {nearest, std::nextafter(nearest, 0.0f), std::nextafter(nearest, 1.0f)};
    float best = nearest;
    for (float candidate : candidates)
        if (std::fabs(unitsOf(index, candidate) - units) < std::fabs(unitsOf(index, best) - units))
            best = candidate;
    return best;
}

void roomSizeText(float factor, char (&text)[kDisplayTextSize])
{
    formatNumber(roomSizeOfFactor(factor) * kRoomScale + kRoomOffset, text);
}

const char* tankModeText(float mode)
{
    return mode >= kHoldThreshold ? "Hold" : "Normal";
}

void displayTextOf(int index, float value, char (&text)[kDisplayTextSize])
{
    text[0] = '\0';
    if (!isParameter(index))
        return;
    switch (kindOf(index)) {
    case DisplayKind::milliseconds:
        formatNumber(std::trunc(preDelayMs(value)), text);
        break;
    case DisplayKind::roomSize:
        roomSizeText(roomSizeFactor(value), text);
        break;
    case DisplayKind::tankMode:
        std::strcpy(text, tankModeText(value));
        break;
    case DisplayKind::lowPassCutoff:
        formatNumber(lowPassCutoffOf(value), text);
        break;
    case DisplayKind::highPassCutoff:
        formatNumber(highPassCutoffOf(value), text);
        break;
    case DisplayKind::plain:
        formatNumber(value, text);
        break;
    case DisplayKind::bitRotRatio:
        formatNumber(bitRotRatio(value), text);
        break;
    case DisplayKind::level: {
        const float gain = levelOf(value);
        if (gain > 0.0f)
            formatNumber(decibelsOf(gain), text);
        else
            std::strcpy(text, kMinusInfinity);
        break;
    }
    case DisplayKind::onOff:
        float2OnOff(value, text);
        break;
    }
}

ShownParameter shownParameter(int index)
{
    const ParameterInfo& info = kParameters[index];
    return {info.name, info.label ? info.label : "", [index](float v) {
                char shown[kDisplayTextSize];
                displayTextOf(index, v, shown);
                return std::string(std::strcmp(shown, kMinusInfinity) == 0 ? kVstMinusInfinity : shown);
            }};
}

bool valueOfText(int index, const char* text, float& value)
{
    if (!isParameter(index) || !text)
        return false;
    try {
        value = parameterValue(shownParameter(index), text, TypedIn::hostField);
        return true;
    } catch (const RenderError&) {
        return false;
    }
}

bool engineKindOfWord(const char* text, EngineKind& kind)
{
    for (int k = 0; text && k < kNumEngineKinds; ++k)
        if (equalsIgnoringCase(text, kEngineKindWords[k])) {
            kind = static_cast<EngineKind>(k);
            return true;
        }
    return false;
}
