/*
 * Converts interleaved stereo from one sample rate to another in a single libsamplerate call with
 * its best sinc converter, returning the output trimmed to the frames actually made and throwing
 * RenderError with the library's message on failure.
 */
#include "tools/render/resample.h"

#include <samplerate.h>

#include <cmath>
#include <cstdio>

#include "words/render_error.h"

std::vector<float> resampleStereo(const std::vector<float>& interleaved, double from, double to)
{
    const long frames = static_cast<long>(interleaved.size() / 2);
    // Room for the ratio's frame count plus one: 1000 frames from 44100 to 48000 Hz gives
    // ceil(1088.4) + 1 = 1090 frames, 2180 floats.
    std::vector<float> out(2 * static_cast<size_t>(std::ceil(frames * to / from) + 1));
    SRC_DATA data{};
    data.data_in = interleaved.data();
    data.input_frames = frames;
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size() / 2);
    data.src_ratio = to / from;
    // The whole signal comes in this one call, so the converter also flushes its tail.
    data.end_of_input = 1;
    const int error = src_simple(&data, SRC_SINC_BEST_QUALITY, 2);
    if (error != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "cannot resample from %.0f Hz to %.0f Hz: ", from, to);
        throw RenderError(text + std::string(src_strerror(error)));
    }
    out.resize(2 * static_cast<size_t>(data.output_frames_gen));
    return out;
}
