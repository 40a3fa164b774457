// The levels of what is written: sample peak, and loudness and true peak after
// EBU R 128 (libebur128).
#pragma once

#include <ebur128.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The lowest rate at which loudness and true peak are measured: the loudness
// filters are drawn around 1.7 kHz, and libebur128 gives nonsense below this
// (and writes past its buffers at 16 Hz).
const double kLoudnessMinRate = 8000.0;

struct Levels {
    double samplePeak = 0;         // largest |sample|, 1 = full scale
    double truePeak = 0;           // the same between the samples, 4 times oversampled
    double loudness = 0;           // integrated, LUFS; minus infinity for silence
    bool loudnessMeasured = true;  // false below kLoudnessMinRate: truePeak and loudness are NaN
    bool silent() const { return samplePeak == 0; }
};

class LevelMeter {
public:
    explicit LevelMeter(double sampleRate);
    ~LevelMeter();
    void add(const float* left, const float* right, int n);
    Levels levels() const;

private:
    struct Free {
        void operator()(ebur128_state* state) const;
    };
    std::unique_ptr<ebur128_state, Free> state_;
    std::vector<float> interleaved_;
    double peak_ = 0;
};

// "+4.5 dBFS" (or "-inf dBFS") for a linear level.
std::string decibels(double linear, const char* unit);
