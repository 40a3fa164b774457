/*
 * Rounds a normalized value to the nearest program index or 7-bit value; NaN and values at or
 * below zero give 0.
 */
#include "vst3/parameter_ids.h"

namespace vst3 {

int programOfValue(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 1.0)
        return kProgramSteps;
    return static_cast<int>(value * kProgramSteps + 0.5);
}

int midiValueOf(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 1.0)
        return 127;
    return static_cast<int>(value * 127.0 + 0.5);
}

}  // namespace vst3
