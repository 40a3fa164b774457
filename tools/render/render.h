// The render loop: the source block by block through the plug-in, then a tail
// of silence, into a sink. Changes (parameter values, MIDI messages) land on
// their exact frame: a block ends where the next change is due.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/render/audio_source.h"
#include "tools/render/plugin.h"
#include "tools/render/progress.h"

// A parameter value (param ≥ 0) or a MIDI message, due at `frame`.
struct TimedChange {
    int64_t frame = 0;
    int param = -1;
    float value = 0;
    std::array<uint8_t, 3> midi{};
};

struct TailPolicy {
    std::optional<int64_t> frames;  // a fixed tail; empty: until the output has died away
    int64_t maxFrames = 0;          // the longest automatic tail
    int64_t quietFrames = 0;        // how long the output stays below the floor to have died away
    float gain = 1.0f;              // the output's gain: the floor is judged on the output as written
};

// One processed block: what went in and what came out.
struct Block {
    const float *inLeft, *inRight, *outLeft, *outRight;
    int frames;
};

class BlockSink {
public:
    virtual ~BlockSink() = default;
    virtual void take(const Block& block) = 0;
};

struct RenderResult {
    int64_t frames = 0;       // rendered in all
    int64_t inputFrames = 0;  // of them, the source's
    bool cut = false;         // the automatic tail reached its longest, still above the floor
    size_t undelivered = 0;   // changes due after the end
};

// `changes` are sorted by frame; those at the same frame apply in their order,
// MIDI messages of one frame reach the plug-in as one event block.
RenderResult renderThrough(Plugin& plugin, AudioSource& source, const std::vector<TimedChange>& changes,
                           const TailPolicy& tail, int blockFrames, BlockSink& sink, Progress& progress);
