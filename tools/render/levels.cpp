/*
 * Measures what is written. LevelMeter takes stereo blocks through add and always tracks the
 * sample peak; when the rate allows, it also feeds a libebur128 state whose integrated loudness
 * and true peak levels() reads back.
 */
#include "tools/render/levels.h"

#include <cmath>
#include <cstdio>
#include <new>

void LevelMeter::Free::operator()(ebur128_state* state) const
{
    // ebur128_destroy takes a pointer to the pointer, so the address of the by-value parameter is
    // passed.
    ebur128_destroy(&state);
}

LevelMeter::LevelMeter(double sampleRate)
{
    // Below the minimum rate no state is made, and levels() then reports only the sample peak.
    if (sampleRate < kLoudnessMinRate)
        return;
    state_.reset(ebur128_init(2, static_cast<unsigned long>(sampleRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state_)
        throw std::bad_alloc();
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::add(const float* left, const float* right, int n)
{
    // The buffer is reused across calls, and libebur128 takes its frames interleaved as left,
    // right.
    interleaved_.resize(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        interleaved_[2 * i] = left[i];
        interleaved_[2 * i + 1] = right[i];
        for (float v : {left[i], right[i]})
            peak_ = std::max(peak_, std::fabs(static_cast<double>(v)));
    }
    if (state_)
        ebur128_add_frames_float(state_.get(), interleaved_.data(), static_cast<size_t>(n));
}

Levels LevelMeter::levels() const
{
    Levels l;
    l.samplePeak = peak_;
    if (!state_) {
        l.loudnessMeasured = false;
        l.truePeak = l.loudness = NAN;
        return l;
    }
    double loudness = -HUGE_VAL;
    if (ebur128_loudness_global(state_.get(), &loudness) == EBUR128_SUCCESS)
        l.loudness = loudness;
    // The reported true peak is the larger of the two channels' values.
    for (unsigned channel = 0; channel < 2; ++channel) {
        double tp = 0;
        if (ebur128_true_peak(state_.get(), channel, &tp) == EBUR128_SUCCESS)
            l.truePeak = std::max(l.truePeak, tp);
    }
    // The oversampled peak is never below the samples themselves.
    l.truePeak = std::max(l.truePeak, l.samplePeak);
    return l;
}

std::string decibels(double linear, const char* unit)
{
    char text[48];
    // Zero, negative and NaN levels all print as minus infinity; 0.5 with unit "dBFS" prints as
    // "-6.0 dBFS".
    if (!(linear > 0))
        std::snprintf(text, sizeof text, "-inf %s", unit);
    else
        std::snprintf(text, sizeof text, "%+.1f %s", 20.0 * std::log10(linear), unit);
    return text;
}
