// What each rendered block goes through on its way out: the --gain, then the
// level meter, the sound file and the plot's recorder, all seeing the same samples.
#pragma once

#include <vector>

#include "tools/render/audio_sink.h"
#include "tools/render/levels.h"
#include "tools/render/plot.h"
#include "tools/render/render.h"

class OutputStage : public BlockSink {
public:
    // `sink` and `plot` may be null (a measuring pass, no --plot).
    OutputStage(float gain, LevelMeter& meter, AudioSink* sink, PlotRecorder* plot)
        : gain_(gain), meter_(meter), sink_(sink), plot_(plot)
    {
    }
    void take(const Block& block) override;

private:
    float gain_;
    LevelMeter& meter_;
    AudioSink* sink_;
    PlotRecorder* plot_;
    std::vector<float> left_, right_;
};
