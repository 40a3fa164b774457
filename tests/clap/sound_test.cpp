// Tarnwell.clap sounds as the VST 2 plug-in does, with events at their frames
// and whatever the block sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "clap/abi/presets.h"
#include "clap/abi/state.h"
#include "engine/program.h"
#include "hosts/clap/instance.h"
#include "tests/clap/host_fixture.h"
#include "tests/clap/vst_reference.h"

namespace claptest {
namespace {

// 44100 frames per render in the program test; the reference must come back at exactly this
// length, and an empty reference means the VST 2 plug-in did not load.
constexpr std::size_t kFrames = 44100;

using ClapSound = HostFixture;

// The first frame where the two differ, or -1.
long firstDifference(const Stereo& a, const Stereo& b)
{
    // A length mismatch counts as a difference at frame 0, so it can never pass as -1.
    if (a.frames() != b.frames())
        return 0;
    // memcmp compares bit patterns, not float values: NaN matches the same NaN, and -0 and +0
    // differ, which is what bit-for-bit equality needs.
    for (std::size_t i = 0; i < a.frames(); ++i)
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

// Root mean square over [from, to), summed in double; needs from < to <= samples.size(), and from
// == to would divide by zero.
float rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Each of programs 0, 1 and 6 is reached two ways and both must equal the VST 2 render with
// 512-frame blocks: loaded as a plug-in preset, and sent as value events at frame 0.
TEST_F(ClapSound, ProgramsAsPresetsAndAsValuesMatchTheVst2Plugin)
{
    const Stereo input = burst(kFrames);
    for (int program : {0, 1, 6}) {
        VstSettings settings;
        settings.program = program;
        const Stereo reference = renderVst(input, settings);
        ASSERT_EQ(reference.frames(), kFrames);

        Instance asPreset(library, host);
        ASSERT_TRUE(asPreset.ok());
        const auto* load = asPreset.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
        ASSERT_NE(load, nullptr);
        // The preset's load key is the program number as decimal text, with no location path.
        ASSERT_TRUE(load->from_location(asPreset.plugin(), kClapPresetLocationPlugin, nullptr,
                                        std::to_string(program).c_str()));
        EXPECT_EQ(firstDifference(asPreset.render(input, {512}), reference), -1) << "preset " << program;

        Instance asValues(library, host);
        ASSERT_TRUE(asValues.ok());
        EventList values;
        // Only the kNumParams engine parameters are sent; the extra id kNumParams, the engine
        // setting, is left at its default.
        for (int index = 0; index < kNumParams; ++index)
            values.paramValue(0, index, kFactoryPrograms[program].values[index]);
        EXPECT_EQ(firstDifference(asValues.render(input, {512}, {{0, values}}), reference), -1)
            << "values of program " << program;
    }
}

// The VST 2 plug-in acts on a change at the start of a call: cut there, it
// is the reference for a CLAP event at frame 300 of a 512-frame block.
TEST_F(ClapSound, AnEventActsAtItsFrame)
{
    struct Case {
        const char* what;
        VstChange change;
    };
    // 1324 = 1024 + 300: the third 512-frame block starts at frame 1024, and the event sits 300
    // frames into it.
    const std::size_t at = 2 * 512 + 300;
    // Four parameter changes and two MIDI messages, a note-on (0x90) and controller 1 (0xB0). An
    // index of -1 marks the MIDI cases for both the VST 2 render and the CLAP side.
    const Case cases[] = {
        {"room size", {at, kRoomSize, 0.95f}},        {"wet level", {at, kWetLevel, 0.2f}},
        {"pre-delay", {at, kPreDelay, 0.7f}},         {"hold", {at, kMode, 1.0f}},
        {"note-on", {at, -1, 0.0f, {0x90, 60, 100}}}, {"mod wheel", {at, -1, 0.0f, {0xB0, 1, 120}}},
    };
    // 1500 frames of noise, so the change at 1324 lands while input is still sounding.
    const Stereo input = burst(8192, 1500);
    for (const Case& c : cases) {
        VstSettings settings;
        settings.program = 1;
        // On the VST 2 side the two switches are set after the program; setup sends the same
        // values to the CLAP instance.
        settings.parameters = {{kMHoldSw, 1.0f}, {kMSizeSw, 1.0f}};
        settings.changes = {c.change};
        const Stereo reference = renderVst(input, settings);

        Instance instance(library, host);
        ASSERT_TRUE(instance.ok());
        EventList setup, change;
        // Original (the engine setting, the id after the parameters), which
        // takes every value at once, as the VST 2 plug-in.
        setup.paramValue(0, kMHoldSw, 1.0).paramValue(0, kMSizeSw, 1.0).paramValue(0, kNumParams, 1.0);
        // The change goes at offset 300 in its event list; the list is sent with the block
        // starting at 1024.
        if (c.change.index >= 0)
            change.paramValue(300, c.change.index, c.change.value);
        else
            change.midi(300, c.change.midi[0], c.change.midi[1], c.change.midi[2]);
        const auto* load = instance.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
        // The preset is loaded before render, so the setup events at frame 0 come after it, as the
        // VST 2 parameters come after its program.
        ASSERT_TRUE(load->from_location(instance.plugin(), kClapPresetLocationPlugin, nullptr, "1"));
        const Stereo output = instance.render(input, {512}, {{0, setup}, {1024, change}});
        EXPECT_EQ(firstDifference(output, reference), -1) << c.what;
    }
}

TEST_F(ClapSound, BlockSizesDoNotChangeTheOutput)
{
    // 3 * 4096 + 77 = 12365 frames, a multiple of none of the block sizes used below.
    const Stereo input = burst(3 * 4096 + 77);
    Instance reference(library, host);
    ASSERT_TRUE(reference.ok());
    const auto* load = reference.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
    ASSERT_TRUE(load->from_location(reference.plugin(), kClapPresetLocationPlugin, nullptr, "6"));
    const Stereo expected = reference.render(input, {512});

    // Single frames, 64, 4096, and an irregular mix. Each must give exactly the output of plain
    // 512-frame blocks.
    const std::vector<std::uint32_t> sequences[] = {{1}, {64}, {4096}, {1, 7, 4096, 33, 512, 128, 2, 1000}};
    for (const auto& blocks : sequences) {
        Instance instance(library, host);
        ASSERT_TRUE(instance.ok());
        // load was taken from the reference instance, but each call passes this instance's own
        // plugin, so the preset goes to this instance.
        ASSERT_TRUE(load->from_location(instance.plugin(), kClapPresetLocationPlugin, nullptr, "6"));
        EXPECT_EQ(firstDifference(instance.render(input, blocks), expected), -1) << "first block " << blocks[0];
    }
}

// Both dialects of the note port: a note held holds the tank (with MIDI Hold
// on), the tail is then infinite and the host hears of it from the audio thread.
TEST_F(ClapSound, NotesHoldTheTank)
{
    struct Case {
        const char* what;
        EventList on, off;
    };
    // Three ways to start and end a held note: CLAP note events, raw MIDI note-on and note-off,
    // and a CLAP note-on ended by a choke.
    Case cases[] = {
        {"CLAP notes", EventList().note(kClapEventNoteOn, 10, 64, 0.0), EventList().note(kClapEventNoteOff, 10, 64)},
        {"MIDI", EventList().midi(10, 0x93, 64, 90), EventList().midi(10, 0x83, 64, 0)},
        {"choke", EventList().note(kClapEventNoteOn, 10, 64), EventList().note(kClapEventNoteChoke, 10, -1)},
    };
    const Stereo input = burst(4096, 1000);
    // A second of silence; the RMS window 40000..44100 measures the tail well after the burst has
    // died away.
    const Stereo silence(44100);
    for (Case& c : cases) {
        Instance instance(library, host);
        ASSERT_TRUE(instance.ok());
        ASSERT_TRUE(instance.activate());
        const auto* tail = instance.extension<clap_plugin_tail>(kClapExtTail);
        ASSERT_NE(tail, nullptr);
        // The count is taken beforehand, so only a tail change reported during this render
        // satisfies the check below.
        const int told = host.count(HostCall::tailChanged);
        // MIDI Hold is switched on at frame 0, and the note starts 10 frames into the block at
        // 2048, after the 1000-frame burst has ended.
        instance.render(input, {512}, {{0, EventList().paramValue(0, kMHoldSw, 1.0)}, {2048, c.on}});
        EXPECT_EQ(tail->get(instance.plugin()), kClapTailInfinite) << c.what;
        EXPECT_GT(host.count(HostCall::tailChanged), told) << c.what;
        const Stereo held = instance.render(silence, {512});
        EXPECT_GT(rms(held.left, 40000, 44100), 1e-3f) << c.what;

        instance.render(silence, {512}, {{0, c.off}});
        EXPECT_LT(tail->get(instance.plugin()), kClapTailInfinite) << c.what;
        const Stereo released = instance.render(silence, {512});
        // After the release, the tail must fall to under a hundredth of the held level in the same
        // window.
        EXPECT_LT(rms(released.left, 40000, 44100), rms(held.left, 40000, 44100) / 100) << c.what;
    }
}

// Disabled until the engine can clear the whole tank: switching it off and on
// keeps the combs' damping memories, so the first frames after a reset differ.
TEST_F(ClapSound, ResetClearsTheTankAndKeepsTheValues)
{
    const Stereo input = burst(8192);
    Instance fresh(library, host);
    ASSERT_TRUE(fresh.ok());
    EventList values = EventList().paramValue(0, kRoomSize, 0.9).paramValue(0, kHPFilter, 0.3);
    // The expected output comes from a fresh instance given the same values in its first block.
    const Stereo expected = fresh.render(input, {512}, {{0, values}});

    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    instance.render(input, {512}, {{0, values}});
    // The second render sends no events, so it matches only if reset kept the room size and filter
    // values while clearing the sound.
    instance.reset();
    EXPECT_EQ(firstDifference(instance.render(input, {512}), expected), -1);
}

TEST_F(ClapSound, NonFiniteInputGivesFiniteOutput)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    Stereo input = burst(4096);
    // A NaN on the left, +inf on the right and -inf later on the left, all inside one render.
    input.left[100] = std::numeric_limits<float>::quiet_NaN();
    input.right[200] = std::numeric_limits<float>::infinity();
    input.left[3000] = -std::numeric_limits<float>::infinity();
    const Stereo output = instance.render(input, {512});
    for (std::size_t i = 0; i < output.frames(); ++i)
        ASSERT_TRUE(std::isfinite(output.left[i]) && std::isfinite(output.right[i])) << i;
    // Fresh noise must still come out afterwards, so the non-finite samples must not have left the
    // engine stuck in silence.
    const Stereo after = instance.render(burst(4096), {512});
    EXPECT_GT(rms(after.left, 0, 4096), 1e-3f);
}

// SLEEP only once the engine rests: never while sound or a held tank rings.
TEST_F(ClapSound, SleepsOnlyWhenTheTailHasEnded)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    Stereo block(512);
    const Stereo sound = burst(512, 512);
    // in reads the zeroed block, and loud reads the full-length noise; output always goes to
    // scratch.
    const float* in[2] = {block.left.data(), block.right.data()};
    const float* loud[2] = {sound.left.data(), sound.right.data()};
    float* out[2] = {block.left.data(), block.right.data()};
    Stereo scratch(512);
    float* scratchOut[2] = {scratch.left.data(), scratch.right.data()};

    EXPECT_EQ(instance.process(loud, scratchOut, 512), kClapProcessContinue);
    std::int32_t status = kClapProcessContinue;
    int blocks = 0;
    // At most 2000 silent blocks. The loop stops at the first SLEEP, and the plug-in must have
    // written pure silence in that block.
    for (; blocks < 2000 && status != kClapProcessSleep; ++blocks) {
        std::fill(block.left.begin(), block.left.end(), 0.0f);
        std::fill(block.right.begin(), block.right.end(), 0.0f);
        status = instance.process(in, scratchOut, 512);
        if (status == kClapProcessSleep) {
            for (std::size_t i = 0; i < 512; ++i)
                ASSERT_TRUE(scratch.left[i] == 0.0f && scratch.right[i] == 0.0f) << "asleep while sounding";
        }
    }
    EXPECT_EQ(status, kClapProcessSleep);
    // More than 10 blocks: the tail must ring for a while before the plug-in may sleep.
    EXPECT_GT(blocks, 10);

    // Held: the tank rings for ever and never sleeps.
    EventList hold = EventList().paramValue(0, kMode, 1.0);
    // kMode at 1.0 is the hold setting, sent together with a loud block so the held tank has sound
    // in it.
    EXPECT_EQ(instance.process(loud, scratchOut, 512, hold), kClapProcessContinue);
    for (int i = 0; i < 500; ++i) {
        std::fill(block.left.begin(), block.left.end(), 0.0f);
        std::fill(block.right.begin(), block.right.end(), 0.0f);
        ASSERT_EQ(instance.process(in, scratchOut, 512), kClapProcessContinue) << i;
    }
    (void)out;
}

TEST_F(ClapSound, MissingBuffersAreAnsweredSensibly)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    // Sample rate 44100, and 1 to 512 frames per call.
    ASSERT_TRUE(instance.activate(44100.0, 1, 512));
    ASSERT_TRUE(instance.startProcessing());
    Stereo output(512);
    float* out[2] = {output.left.data(), output.right.data()};
    const EventList none;
    // process is an audio-thread call, so every call runs inside the audio thread's run.
    instance.audio().run([&] {
        const clap_plugin* plugin = instance.plugin();
        clap_audio_buffer outputs{out, nullptr, 2, 0, 0};
        // No input port: silence in.
        clap_process call{-1, 512, nullptr, nullptr, &outputs, 0, 1, none.list(), nullptr};
        EXPECT_EQ(plugin->process(plugin, &call), kClapProcessContinue);
        // No output, a mono output, no events: an error, not a crash.
        call.audio_outputs_count = 0;
        EXPECT_EQ(plugin->process(plugin, &call), kClapProcessError);
        clap_audio_buffer mono{out, nullptr, 1, 0, 0};
        call.audio_outputs = &mono;
        call.audio_outputs_count = 1;
        EXPECT_EQ(plugin->process(plugin, &call), kClapProcessError);
        call.audio_outputs = &outputs;
        call.in_events = nullptr;
        // Without an input event list the plug-in still processes.
        EXPECT_EQ(plugin->process(plugin, &call), kClapProcessContinue);
        EXPECT_EQ(plugin->process(plugin, nullptr), kClapProcessError);
        // Zero frames: nothing to do.
        call.frames_count = 0;
        // Zero frames may return anything but an error.
        EXPECT_NE(plugin->process(plugin, &call), kClapProcessError);
    });
    // Every call that wrote to out had no input, so all of it must be silence.
    for (float sample : output.left)
        EXPECT_EQ(sample, 0.0f);
}

}  // namespace
}  // namespace claptest
