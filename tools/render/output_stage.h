// What each rendered block goes through on its way out: the --gain, the turn into
// what the file stores (clipped and rounded for integers), then the level meter,
// the sound file and the plot's recorder, all seeing the same samples.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/render/audio_sink.h"
#include "tools/render/levels.h"
#include "tools/render/plot.h"
#include "tools/render/render.h"

// What was beyond full scale before the samples were stored.
struct Clipping {
    int64_t samples = 0;  // above +1 or below -1, cut to full scale in an integer format
    double peak = 0;      // the largest |sample| before that, 1 = full scale
};

class OutputStage : public BlockSink {
public:
    // `sink` and `plot` may be null (a measuring pass, no --plot); `format` is the
    // file's libsndfile format (0: samples kept as rendered).
    OutputStage(float gain, int format, LevelMeter& meter, AudioSink* sink, PlotRecorder* plot)
        : gain_(gain), format_(format), meter_(meter), sink_(sink), plot_(plot)
    {
    }
    void take(const Block& block) override;
    const Clipping& clipping() const { return clipping_; }

private:
    float gain_;
    int format_;
    LevelMeter& meter_;
    AudioSink* sink_;
    PlotRecorder* plot_;
    Clipping clipping_;
    std::vector<float> left_, right_;
};
