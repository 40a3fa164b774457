/*
 * Runs the source through the plug-in block by block into the sink, then feeds silence as a tail
 * until a fixed length is reached or the output has stayed below the floor long enough. Changes
 * due by the current frame are applied before each block. Blocks are shortened so the next change
 * lands on its exact frame. The progress bar is updated after each block.
 */
#include "tools/render/render.h"

#include <algorithm>
#include <cmath>

namespace {

// -90 dBFS: below this the automatic tail counts the output as silent.
const float kQuietLevel = 3.1622777e-5f;

}  // namespace

RenderResult renderThrough(Plugin& plugin, AudioSource& source, const std::vector<TimedChange>& changes,
                           const TailPolicy& tail, int blockFrames, BlockSink& sink, Progress& progress)
{
    std::vector<float> inLeft(blockFrames), inRight(blockFrames);
    std::vector<float> outLeft(blockFrames), outRight(blockFrames);
    std::vector<std::array<uint8_t, 3>> midi;
    RenderResult result;
    int64_t position = 0, lastLoud = 0;
    std::optional<int64_t> inputEnd;
    size_t next = 0;
    for (;;) {
        midi.clear();
        // Changes apply in vector order. Parameters go straight to the plug-in, while MIDI
        // messages gather so that one frame's messages are sent together.
        for (; next < changes.size() && changes[next].frame <= position; ++next) {
            const TimedChange& c = changes[next];
            if (c.param >= 0)
                plugin.setParameter(c.param, c.value);
            else
                midi.push_back(c.midi);
        }
        if (!midi.empty())
            plugin.sendMidi(midi);

        int64_t n = blockFrames;
        if (next < changes.size())
            n = std::min(n, changes[next].frame - position);
        // Once the source returns 0 it is not read again.
        int got = inputEnd ? 0 : source.read(inLeft.data(), inRight.data(), static_cast<int>(n));
        if (got == 0) {
            if (!inputEnd)
                inputEnd = position;
            const int64_t done = position - *inputEnd;
            if (tail.frames) {
                if (done >= *tail.frames)
                    break;
                n = std::min(n, *tail.frames - done);
            } else {
                // Frames left until quietFrames have passed since the last loud frame: lastLoud
                // 1000, quietFrames 22050, position 10000 leaves 13050.
                const int64_t quietLeft = lastLoud + tail.quietFrames - position;
                // Changes still due do not keep a silent output going: they are reported as undelivered.
                if (quietLeft <= 0)
                    break;
                if (done >= tail.maxFrames) {
                    result.cut = true;
                    break;
                }
                // Ends exactly when the output has been quiet long enough.
                n = std::min(n, tail.maxFrames - done);
                if (quietLeft > 0)
                    n = std::min(n, quietLeft);
            }
            got = static_cast<int>(n);
            std::fill_n(inLeft.begin(), got, 0.0f);
            std::fill_n(inRight.begin(), got, 0.0f);
        }
        plugin.process(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(), got);
        // Samples are judged after tail.gain; lastLoud is set one past the loud frame.
        for (int i = 0; i < got; ++i)
            if (!(std::fabs(outLeft[i] * tail.gain) < kQuietLevel && std::fabs(outRight[i] * tail.gain) < kQuietLevel))
                lastLoud = position + i + 1;
        sink.take({inLeft.data(), inRight.data(), outLeft.data(), outRight.data(), got});
        position += got;
        progress.update(position);
    }
    result.frames = position;
    // Every break happens after inputEnd is set, so it is always set here.
    result.inputFrames = *inputEnd;
    result.undelivered = changes.size() - next;
    return result;
}
