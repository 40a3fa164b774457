// The parameter texts: eight characters and a terminator, digits cut, never
// rounded.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/number_text.h"
#include "frame/audioeffect.h"

namespace {
constexpr int kBudget = 8;

void copyText(char* text, const char* source)
{
    std::memcpy(text, source, std::strlen(source) + 1);
}
}  // namespace

void AudioEffect::float2string(float value, char* text)
{
    if (text)
        formatNumber(value, text);
}

void AudioEffect::dB2string(float value, char* text)
{
    if (!text)
        return;
    if (value <= 0) {
        // Minus and the infinity sign of the Mac OS Roman set, as saved texts have it.
        text[0] = '\x2D';
        text[1] = '\xB0';
        text[2] = 0;
        return;
    }
    float2string(decibelsOf(value), text);
}

void AudioEffect::Hz2string(float samples, char* text)
{
    if (!text)
        return;
    if (samples == 0) {
        float2string(0.0f, text);
        return;
    }
    float2string(getSampleRate() / samples, text);
}

void AudioEffect::ms2string(float samples, char* text)
{
    if (!text)
        return;
    float2string(static_cast<float>(static_cast<double>(samples) * 1000.0 / static_cast<double>(getSampleRate())),
                 text);
}

void AudioEffect::long2string(VstInt32 value, char* text)
{
    if (!text)
        return;
    // Below -9999999 the sign and digits exceed the budget.
    if (value > 99999999 || value < -9999999) {
        copyText(text, "Huge!");
        return;
    }
    std::snprintf(text, kBudget + 1, "%7d", static_cast<int>(value));
}
