// The --plot picture: input and output waveforms over the whole render and the
// energy decay curve of the output's tail with its RT60 estimate, as PNG or SVG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/render/render.h"
#include "tools/render/temp_file.h"

// Collects, while rendering, what the picture needs: the extremes and the
// output's energy in bins of about a millisecond.
class PlotRecorder {
public:
    struct Extremes {
        float minLeft = 0, maxLeft = 0, minRight = 0, maxRight = 0;
    };

    explicit PlotRecorder(double sampleRate);
    void add(const Block& block);

    std::vector<Extremes> input, output;
    std::vector<double> energy;  // L² + R² of the output summed per bin
    double sampleRate;
    int binFrames;
    int64_t frames = 0;
};

// Throws RenderError unless `path` ends in .png or .svg (any case).
void checkPlotName(const std::string& path);

// Where the input ends and where the output's own decay starts: there, or later
// when a change (--at, --midi) comes after the input.
struct DecayStart {
    int64_t inputFrames, decayFrom;
};

// Draws the picture, with the decay measured from `start.decayFrom` on, under a
// temporary name; the caller commits it.
std::unique_ptr<TempFile> drawPlot(const std::string& path, const std::string& target, bool overwrite,
                                   const PlotRecorder& data, DecayStart start, const std::string& title);

// Gives back the font caches the plots' text filled, so that a leak checker
// sees only real leaks; once, after the last plot.
void releasePlotFonts();
