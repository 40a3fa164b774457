// The VST 2 plug-in built beside Tarnwell.clap, driven as a VST 2 host drives
// it: the reference the CLAP plug-in must match bit for bit.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "hosts/clap/instance.h"

namespace claptest {

// Something a VST 2 host does between two processing calls: a parameter set
// or a MIDI message delivered through effProcessEvents.
struct VstChange {
    std::size_t frame;  // the block is cut here; the change comes before the rest
    int index = -1;     // a parameter, or -1 for MIDI
    float value = 0.0f;
    std::uint8_t midi[3] = {};
};

struct VstSettings {
    int program = 0;
    std::vector<std::pair<int, float>> parameters;  // after the program
    std::vector<VstChange> changes;                 // in frame order
    std::uint32_t block = 512;
};

// Empty when the plug-in does not load.
Stereo renderVst(const Stereo& input, const VstSettings& settings);

// A test sound: a short noise burst, then silence, in both channels apart.
Stereo burst(std::size_t frames, std::size_t burstFrames = 2000);

}  // namespace claptest
