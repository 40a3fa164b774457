// How parameter values in 0 to 1 become the quantities they control: the one
// place for each range, scale and curve, read by the settings the audio thread
// derives and by the texts hosts show.
#pragma once

#include "dsp/table.h"

inline constexpr float kPreDelayRangeMs = 400.0f;
inline constexpr float kRoomScale = 0.28f;
inline constexpr float kRoomOffset = 0.7f;
inline constexpr float kHoldThreshold = 0.5f;

// The pre-delay in milliseconds, 0 to 400.
inline float preDelayMs(float value)
{
    return value * kPreDelayRangeMs;
}

// The tank's room-size factor, 0.7 to 0.98, and back.
inline float roomSizeFactor(float value)
{
    return value * kRoomScale + kRoomOffset;
}

inline float roomSizeOfFactor(float factor)
{
    return (factor - kRoomOffset) / kRoomScale;
}

// The high-pass resonance, 0 to 9.8, formed in double precision.
inline float resonanceOf(float value)
{
    return static_cast<float>(static_cast<double>(value) * 9.8);
}

// The down-sampler's ratio, 1 down to 0.05, formed in double precision.
inline float bitRotRatio(float value)
{
    return static_cast<float>(1.0 - static_cast<double>(value) * 0.95);
}

// A curve table's shape and the values at its ends.
struct CurveShape {
    int type;
    float low, high;
};

inline constexpr int kCurvePoints = 1024;
inline constexpr CurveShape kLevelShape = {TABLE_CURVE_LOG_FADER, 0.01f, 1.0f};
inline constexpr CurveShape kLowPassShape = {TABLE_CURVE_EXPONENTIAL, 500.0f, 5000.0f};
inline constexpr CurveShape kHighPassShape = {TABLE_CURVE_EXPONENTIAL, 100.0f, 2000.0f};

// A curve table of kCurvePoints with the shape; its data is null when there
// was no memory for it.
inline void fillCurve(table* curve, const CurveShape& shape)
{
    table_init(curve, kCurvePoints);
    table_fill(curve, shape.type, shape.low, shape.high);
}
