/*
 * Drives the built VST 2 plug-in as a host would, for reference audio and parameter texts. Each
 * call loads its own plug-in instance, so no state carries over between calls.
 */
#include "tests/lv2/vst_reference.h"

#include <algorithm>

#include "tests/host/loaded_plugin.h"

namespace lv2test {

Stereo renderVst(const Stereo& input, const VstSettings& settings)
{
    testhost::LoadedPlugin plugin(TARNWELL_VST_PATH);
    if (!plugin.ok())
        return {};
    // The program goes first so the listed parameters override its values.
    plugin.dispatch(effSetProgram, 0, settings.program);
    for (auto [index, value] : settings.parameters)
        plugin.setParameter(index, value);

    // The copy gives output the input's length; processReplacing overwrites each block.
    Stereo output = input;
    for (std::size_t at = 0; at < input.frames(); at += kBlock) {
        // The last block may be short: 44100 frames are 86 blocks of 512 and one of 68.
        const auto frames = static_cast<VstInt32>(std::min<std::size_t>(kBlock, input.frames() - at));
        float* in[2] = {const_cast<float*>(input.left.data()) + at, const_cast<float*>(input.right.data()) + at};
        float* out[2] = {output.left.data() + at, output.right.data() + at};
        plugin.processReplacing(in, out, frames);
    }
    return output;
}

std::string vstDisplay(VstInt32 index, float value)
{
    testhost::LoadedPlugin plugin(TARNWELL_VST_PATH);
    // Zero-filled so the text ends within the buffer even if nothing is written.
    char text[64] = {};
    plugin.setParameter(index, value);
    plugin.dispatch(effGetParamDisplay, index, 0, text);
    return text;
}

}  // namespace lv2test
