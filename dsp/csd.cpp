/*
 * Holds the library-wide sampling rate and its reciprocal, which change together only through
 * csd_set_attr. Also provides zero-filled allocation, branch-free float min, max and clip, decibel
 * conversions and short parameter texts.
 */
#include "dsp/csd.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsp/portable_maths.h"
#include "dsp/truncate.h"

float gAudioSamplingRate = 44100.0f;
// The starting reciprocal matches the starting rate of 44100.
float gAudioSamplingRateReciprocal = static_cast<float>(1.0 / 44100.0);

void csd_set_attr(int attr, float value)
{
    if (attr != CSD_ATTR_SAMPLING_RATE)
        return;
    gAudioSamplingRate = value;
    // The reciprocal is computed in double, then rounded once, so it stays paired with the rate.
    gAudioSamplingRateReciprocal = static_cast<float>(1.0 / static_cast<double>(value));
}

float csd_get_attr(int attr)
{
    return attr == CSD_ATTR_SAMPLING_RATE ? gAudioSamplingRate : 0.0f;
}

void* csd_mem_alloc(int size)
{
    if (size < 0)
        return nullptr;
    // A zero-byte request still gets a distinct block, so null always means failure.
    return std::calloc(size > 0 ? static_cast<std::size_t>(size) : 1, 1);
}

void csd_mem_free(void* ptr, int /*size*/)
{
    std::free(ptr);
}

float csd_fast_abs(float x)
{
    // Clearing the sign bit turns -0.0 into +0.0 and leaves a NaN as NaN.
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu);
}

float csd_fast_max(float a, float b)
{
    const float d = a - b;
    // (d + |d|) / 2 is d when a > b and 0 otherwise. For a = 3, b = 1: d = 2, giving 2 + 1 = 3.
    // For a = 1, b = 3: d = -2, giving 0 + 3 = 3.
    return (d + csd_fast_abs(d)) * 0.5f + b;
}

float csd_fast_min(float a, float b)
{
    const float d = b - a;
    return b - (d + csd_fast_abs(d)) * 0.5f;
}

float csd_fast_clip(float x, float lo, float hi)
{
    // Half the sum of the distances to each bound clips without branches. For x = 5, lo = 0, hi =
    // 1: (5 + 1 - 4) / 2 = 1. For x = 0.5: (0.5 + 1 - 0.5) / 2 = 0.5.
    return ((csd_fast_abs(x - lo) + (lo + hi)) - csd_fast_abs(x - hi)) * 0.5f;
}

float csd_utilities_amplitude2decibels(float x)
{
    if (x >= 0.0f)
        return static_cast<float>(20.0 * portable_log10(static_cast<double>(x)));
    return 0.0f;  // negative or not a number
}

float csd_utilities_decibels2amplitude(float x)
{
    return static_cast<float>(portable_pow(10.0, static_cast<double>(x) / 20.0));
}

void float2OnOff(float value, char* text)
{
    if (text)
        std::strcpy(text, value == 0.0f ? "Off" : "On");
}

void float2percent(float value, char* text)
{
    if (!text)
        return;
    const float percent = value * 100.0f;
    // The value is truncated and saturates at the int range, so 0.505 gives "50".
    std::snprintf(text, 12, "%d", static_cast<int>(csd_truncate_saturating(percent)));
}
