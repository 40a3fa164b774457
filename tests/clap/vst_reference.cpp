/*
 * Renders the reference through the VST 2 plug-in loaded from TARNWELL_VST_PATH. The program and
 * the fixed parameters are set first. The input is then processed in calls of up to settings.block
 * frames, and a call is cut short at each change's frame so that the change falls between two
 * calls. burst builds the shared test input from a generator with a fixed seed, so every call with
 * the same sizes gives the same noise.
 */
#include "tests/clap/vst_reference.h"

#include <algorithm>
#include <random>

#include "tests/host/loaded_plugin.h"

namespace claptest {

// Each call loads the plug-in anew, so every reference starts from a fresh instance.
Stereo renderVst(const Stereo& input, const VstSettings& settings)
{
    testhost::LoadedPlugin plugin(TARNWELL_VST_PATH);
    if (!plugin.ok())
        return Stereo();
    plugin.dispatch(effSetProgram, 0, settings.program);
    for (auto [index, value] : settings.parameters)
        plugin.setParameter(index, value);

    Stereo output(input.frames());
    auto change = settings.changes.begin();
    std::size_t at = 0;
    while (at < input.frames()) {
        // Every change at or before the current frame is applied before the next call; a change
        // whose frame lies past the input is never applied.
        for (; change != settings.changes.end() && change->frame <= at; ++change) {
            if (change->index >= 0) {
                plugin.setParameter(change->index, change->value);
                continue;
            }
            VstMidiEvent midi{};
            midi.type = kVstMidiType;
            midi.byteSize = sizeof midi;
            std::copy(change->midi, change->midi + 3, midi.midiData);
            VstEvents events{};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<VstEvent*>(&midi);
            plugin.dispatch(effProcessEvents, 0, 0, &events);
        }
        // With 512-frame blocks and a change at 1324, the calls span 0-512, 512-1024 and
        // 1024-1324, then 1324-1836: after a cut, the blocks count on from the cut.
        std::size_t end = std::min(input.frames(), at + settings.block);
        if (change != settings.changes.end())
            end = std::min(end, change->frame);
        float* in[2] = {const_cast<float*>(input.left.data()) + at, const_cast<float*>(input.right.data()) + at};
        float* out[2] = {output.left.data() + at, output.right.data() + at};
        plugin.processReplacing(in, out, static_cast<VstInt32>(end - at));
        at = end;
    }
    return output;
}

Stereo burst(std::size_t frames, std::size_t burstFrames)
{
    Stereo sound(frames);
    // A fixed seed, with left and right drawn in turn, so the two channels differ but every burst
    // is the same; burstFrames beyond frames is capped.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (std::size_t i = 0; i < std::min(frames, burstFrames); ++i) {
        sound.left[i] = noise(random);
        sound.right[i] = noise(random);
    }
    return sound;
}

}  // namespace claptest
