#include "lv2/port_units.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "effect/parameter_mapping.h"

namespace {

// A level port's lowest value: it and anything below it are silence, the
// level curve's 0.
constexpr float kLevelFloorDb = -60.0f;

// By DisplayKind, in its order.
constexpr PortKind kPortKinds[] = {
    {"ms", false, false, false, false},    // milliseconds
    {"coef", false, false, false, false},  // roomSize
    {nullptr, true, false, false, true},   // tankMode
    {"hz", false, true, false, false},     // lowPassCutoff
    {"hz", false, true, false, false},     // highPassCutoff
    {nullptr, true, false, false, false},  // plain
    {"coef", false, false, false, false},  // bitRotRatio
    {"db", false, false, false, false},    // level
    {nullptr, true, false, true, false},   // onOff
};
static_assert(std::size(kPortKinds) == static_cast<int>(DisplayKind::onOff) + 1);

// Parameter values in 0 to 1 in order, as the integers of their bit patterns.
constexpr std::int32_t kOneBits = std::bit_cast<std::int32_t>(1.0f);

float valueAt(std::int32_t bits)
{
    return std::bit_cast<float>(bits);
}

// Decibels of a gain, as the level's display text computes them.
float decibels(float gain)
{
    return gain > 0.0f ? static_cast<float>(20.0 * std::log10(static_cast<double>(gain))) : -INFINITY;
}

}  // namespace

const PortKind& portKindOf(VstInt32 index)
{
    return kPortKinds[static_cast<int>(kParameters[index].display)];
}

PortUnits::PortUnits()
{
    fillCurve(&levelCurve, kLevelShape);
    fillCurve(&lowPassCurve, kLowPassShape);
    fillCurve(&highPassCurve, kHighPassShape);
}

PortUnits::~PortUnits()
{
    table_free(&levelCurve);
    table_free(&lowPassCurve);
    table_free(&highPassCurve);
}

bool PortUnits::ready() const
{
    return levelCurve.data && lowPassCurve.data && highPassCurve.data;
}

float PortUnits::unitsOf(VstInt32 index, float value) const
{
    switch (kParameters[index].display) {
    case DisplayKind::milliseconds:
        return preDelayMs(value);
    case DisplayKind::roomSize:
        return roomSizeFactor(value);
    case DisplayKind::lowPassCutoff:
        return table_lookup_clip(&lowPassCurve, value);
    case DisplayKind::highPassCutoff:
        return table_lookup_clip(&highPassCurve, value);
    case DisplayKind::bitRotRatio:
        return bitRotRatio(value);
    case DisplayKind::level:
        return std::max(kLevelFloorDb, decibels(table_lookup_clip(&levelCurve, value)));
    case DisplayKind::tankMode:
    case DisplayKind::plain:
    case DisplayKind::onOff:
        break;
    }
    return value;
}

float PortUnits::lowest(VstInt32 index) const
{
    return std::min(unitsOf(index, 0.0f), unitsOf(index, 1.0f));
}

float PortUnits::highest(VstInt32 index) const
{
    return std::max(unitsOf(index, 0.0f), unitsOf(index, 1.0f));
}

float PortUnits::valueOf(VstInt32 index, float units) const
{
    if (portKindOf(index).plain || !std::isfinite(units))
        return units;

    // Every mapping rises or falls over 0 to 1; searched as a rising one.
    const float sign = unitsOf(index, 1.0f) >= unitsOf(index, 0.0f) ? 1.0f : -1.0f;
    const float target = sign * units;
    auto at = [&](std::int32_t bits) { return sign * unitsOf(index, valueAt(bits)); };

    // first: the lowest value at or above the target; last: the highest at or below.
    std::int32_t low = 0, high = kOneBits + 1;
    while (low < high) {
        const std::int32_t mid = low + (high - low) / 2;
        if (at(mid) < target)
            low = mid + 1;
        else
            high = mid;
    }
    const std::int32_t first = low;
    low = -1, high = kOneBits;
    while (low < high) {
        const std::int32_t mid = high - (high - low) / 2;
        if (at(mid) > target)
            high = mid - 1;
        else
            low = mid;
    }
    const std::int32_t last = low;

    if (first > last) {  // no value has exactly this port value
        if (last < 0)
            return valueAt(first);
        if (first > kOneBits)
            return valueAt(last);
        return target - at(last) <= at(first) - target ? valueAt(last) : valueAt(first);
    }
    const float from = valueAt(first), to = valueAt(last);
    double scale = 1.0;
    for (int decimals = 0; decimals <= 9; ++decimals, scale *= 10.0) {
        const float candidate = static_cast<float>(std::ceil(from * scale) / scale);
        if (candidate >= from && candidate <= to && at(std::bit_cast<std::int32_t>(candidate)) == target)
            return candidate;
    }
    return from;
}
