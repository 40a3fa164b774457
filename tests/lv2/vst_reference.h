// The VST 2 plug-in rendering a sound, as a host drives it: the reference the
// LV2 plug-in must match.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "frame/aeffect.h"
#include "tests/lv2/sound_file.h"

namespace lv2test {

constexpr VstInt32 kBlock = 512;

struct VstSettings {
    VstInt32 program = 0;
    std::vector<std::pair<VstInt32, float>> parameters;  // after the program
};

// Rendered in blocks of kBlock frames; empty when the plug-in does not load.
Stereo renderVst(const Stereo& input, const VstSettings& settings);

// The text a VST 2 host shows for a parameter value.
std::string vstDisplay(VstInt32 index, float value);

}  // namespace lv2test
