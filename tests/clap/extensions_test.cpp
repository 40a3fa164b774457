// What Tarnwell.clap tells a host about itself: its lifecycle, ports,
// parameters, latency and tail, and nothing it does not have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "clap/abi/params.h"
#include "clap/abi/ports.h"
#include "clap/abi/presets.h"
#include "clap/abi/state.h"
#include "engine/parameters.h"
#include "hosts/clap/instance.h"
#include "tests/clap/host_fixture.h"

namespace claptest {
namespace {

using ClapExtensions = HostFixture;

// Each refused activate call must leave the instance inactive, because the loop afterwards
// activates it again through the fixture's helper at three rates.
TEST_F(ClapExtensions, LifecycleRepeatsAndRefusesWhatCannotBe)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    const clap_plugin* plugin = instance.plugin();
    EXPECT_STREQ(plugin->desc->id, "com.quillmoor.tarnwell");
    // Unusable settings are refused.
    EXPECT_FALSE(plugin->activate(plugin, 0.0, 1, 512));
    // A NaN rate is refused as well, so the plug-in must test for NaN and not just compare against
    // zero.
    EXPECT_FALSE(plugin->activate(plugin, std::nan(""), 1, 512));
    // A maximum block of zero frames is refused.
    EXPECT_FALSE(plugin->activate(plugin, 44100.0, 1, 0));
    // A minimum frame count (512) above the maximum (64) is refused.
    EXPECT_FALSE(plugin->activate(plugin, 44100.0, 512, 64));
    // Each rate goes through the full activate, start, stop, deactivate cycle, so the instance
    // must come back to inactive and accept a new rate each time.
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        ASSERT_TRUE(instance.activate(rate, 1, 4096)) << rate;
        ASSERT_TRUE(instance.startProcessing());
        instance.stopProcessing();
        instance.deactivate();
    }
    // Requests the plug-in made, if any, were made after init.
    EXPECT_EQ(host.count(HostCall::latencyChanged), 0);
}

TEST_F(ClapExtensions, UnknownExtensionsAreNull)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    const clap_plugin* plugin = instance.plugin();
    // Every id here, including the empty one, must give null, so the plug-in matches ids exactly
    // and not by prefix.
    for (const char* id : {"", "clap.params.draft", "clap.voice-info", "clap.render", "clap.note-name",
                           "clap.audio-ports-config", "clap.preset-load", "clap.bypass"})
        EXPECT_EQ(plugin->get_extension(plugin, id), nullptr) << id;
    // A null id gives null rather than being dereferenced.
    EXPECT_EQ(plugin->get_extension(plugin, nullptr), nullptr);
    // Both names of preset-load are the same extension.
    EXPECT_EQ(plugin->get_extension(plugin, kClapExtPresetLoad),
              plugin->get_extension(plugin, kClapExtPresetLoadCompat));
}

TEST_F(ClapExtensions, OneStereoMainInputAndOutput)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    const auto* ports = instance.extension<clap_plugin_audio_ports>(kClapExtAudioPorts);
    ASSERT_NE(ports, nullptr);
    for (bool isInput : {true, false}) {
        ASSERT_EQ(ports->count(instance.plugin(), isInput), 1u);
        clap_audio_port_info info;
        // The non-zero fill byte makes any field the plug-in leaves unwritten fail its check
        // below.
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_TRUE(ports->get(instance.plugin(), 0, isInput, &info));
        EXPECT_EQ(info.id, 0u);
        EXPECT_STREQ(info.name, isInput ? "Input" : "Output");
        EXPECT_EQ(info.flags, kClapAudioPortIsMain);
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, "stereo");
        EXPECT_EQ(info.in_place_pair, 0u);
        // Index 1 is past the only port, so the call fails.
        EXPECT_FALSE(ports->get(instance.plugin(), 1, isInput, &info));
        // A null info pointer is refused.
        EXPECT_FALSE(ports->get(instance.plugin(), 0, isInput, nullptr));
    }
}

TEST_F(ClapExtensions, OneNoteInputForNotesAndMidi)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    const auto* ports = instance.extension<clap_plugin_note_ports>(kClapExtNotePorts);
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports->count(instance.plugin(), true), 1u);
    EXPECT_EQ(ports->count(instance.plugin(), false), 0u);
    clap_note_port_info info{};
    ASSERT_TRUE(ports->get(instance.plugin(), 0, true, &info));
    EXPECT_EQ(info.id, 0u);
    EXPECT_EQ(info.supported_dialects, kClapNoteDialectClap | kClapNoteDialectMidi);
    EXPECT_EQ(info.preferred_dialect, kClapNoteDialectMidi);
    EXPECT_GT(std::strlen(info.name), 0u);
    // There are no output note ports, so index 0 on the output side fails even though it exists on
    // the input side.
    EXPECT_FALSE(ports->get(instance.plugin(), 0, false, &info));
    EXPECT_FALSE(ports->get(instance.plugin(), 1, true, &info));
}

TEST_F(ClapExtensions, ParametersWithStableIds)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    const auto* params = instance.extension<clap_plugin_params>(kClapExtParams);
    ASSERT_NE(params, nullptr);
    // The count is the engine's kNumParams parameters plus one Engine setting placed after them.
    ASSERT_EQ(params->count(instance.plugin()), static_cast<std::uint32_t>(kNumParams + 1));
    // The ids hosts have saved: the name each must keep. New parameters come
    // after them.
    const char* const shipped[] = {"PreDelay", "PrDly Sw", "RoomSize", "Mode",     "LPFilter", "HPFilter",
                                   "HP Reson", "Bit Rot",  "BitRotSw", "InLevel",  "Input Sw", "WetLevel",
                                   "Wet Sw",   "DryLevel", "Dry Sw",   "MHold Sw", "MSize Sw", "MLevelSw"};
    // Exactly these parameters carry the stepped flag; every other parameter checked in the loop
    // must not have it.
    const std::set<int> stepped = {kPreDelaySw, kMode,    kBitRotSw, kInputSw, kWetSw,
                                   kDrySw,      kMHoldSw, kMSizeSw,  kMLevelSw};
    // Guarantees at compile time that every shipped name has a parameter, so the name check inside
    // the loop covers the whole list.
    static_assert(std::size(shipped) <= kNumParams);
    for (std::uint32_t index = 0; index < kNumParams; ++index) {
        clap_param_info info;
        // Same fill as for the ports, so each field must really be written by get_info.
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_TRUE(params->get_info(instance.plugin(), index, &info));
        // A parameter's id is its index, which keeps ids saved by hosts valid as long as new
        // parameters are only appended.
        EXPECT_EQ(info.id, index);
        EXPECT_STREQ(info.name, kParameters[index].name);
        if (index < std::size(shipped)) {
            EXPECT_STREQ(info.name, shipped[index]);
        }
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.cookie, nullptr);
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, 1.0);
        // The default reported to the host is the engine's default widened to double, and a new
        // instance must also start at it (checked at the end of the loop).
        EXPECT_EQ(info.default_value, static_cast<double>(defaultValue(index)));
        EXPECT_TRUE(info.flags & kClapParamIsAutomatable) << index;
        EXPECT_EQ((info.flags & kClapParamIsStepped) != 0, stepped.count(index) == 1) << index;
        EXPECT_FALSE(info.flags & (kClapParamIsBypass | kClapParamIsHidden | kClapParamIsReadonly)) << index;
        double value = -1.0;
        ASSERT_TRUE(params->get_value(instance.plugin(), index, &value));
        EXPECT_EQ(value, static_cast<double>(defaultValue(index))) << index;
    }
    // The engine setting after them: two steps, not automatable, Refined for a new instance.
    clap_param_info info;
    ASSERT_TRUE(params->get_info(instance.plugin(), kNumParams, &info));
    EXPECT_EQ(info.id, static_cast<clap_id>(kNumParams));
    EXPECT_STREQ(info.name, "Engine");
    // Exactly stepped and enum: the Engine setting lacks the automatable flag that every engine
    // parameter has.
    EXPECT_EQ(info.flags, kClapParamIsStepped | kClapParamIsEnum);
    EXPECT_EQ(info.min_value, 0.0);
    EXPECT_EQ(info.max_value, 1.0);
    EXPECT_EQ(info.default_value, 0.0);
    double value = -1.0;
    ASSERT_TRUE(params->get_value(instance.plugin(), kNumParams, &value));
    EXPECT_EQ(value, 0.0);
    char text[16];
    // Each of the two settings must render to its word and read back from that word to the same
    // value.
    for (const auto& [setting, word] : {std::pair{0.0, "Refined"}, std::pair{1.0, "Original"}}) {
        ASSERT_TRUE(params->value_to_text(instance.plugin(), kNumParams, setting, text, sizeof text));
        EXPECT_STREQ(text, word);
        double read = -1.0;
        ASSERT_TRUE(params->text_to_value(instance.plugin(), kNumParams, word, &read));
        EXPECT_EQ(read, setting);
    }
    // Index kNumParams + 1 is one past the Engine setting, so it is out of range.
    EXPECT_FALSE(params->get_info(instance.plugin(), kNumParams + 1, &info));
    EXPECT_FALSE(params->get_info(instance.plugin(), 0, nullptr));
    EXPECT_FALSE(params->get_value(instance.plugin(), kNumParams + 1, &value));
    // The invalid id is refused like any other unknown id.
    EXPECT_FALSE(params->get_value(instance.plugin(), kClapInvalidId, &value));
    EXPECT_FALSE(params->get_value(instance.plugin(), 0, nullptr));
}

TEST_F(ClapExtensions, NoLatencyAndATailThatFollowsTheSettings)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    ASSERT_TRUE(instance.activate());
    const auto* latency = instance.extension<clap_plugin_latency>(kClapExtLatency);
    const auto* tail = instance.extension<clap_plugin_tail>(kClapExtTail);
    ASSERT_NE(latency, nullptr);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(latency->get(instance.plugin()), 0u);

    const Stereo silence(512);
    // With default settings the tail is finite and non-zero.
    const std::uint32_t small = tail->get(instance.plugin());
    EXPECT_GT(small, 0u);
    EXPECT_LT(small, kClapTailInfinite);
    // Rendering one block of silence with RoomSize at its maximum makes the tail longer.
    instance.render(silence, {512}, {{0, EventList().paramValue(0, kRoomSize, 1.0)}});
    const std::uint32_t large = tail->get(instance.plugin());
    EXPECT_GT(large, small);
    EXPECT_LT(large, kClapTailInfinite);
    // Mode at 1.0 makes the tail infinite.
    instance.render(silence, {512}, {{0, EventList().paramValue(0, kMode, 1.0)}});
    EXPECT_EQ(tail->get(instance.plugin()), kClapTailInfinite);
    // RoomSize is still at 1.0, so returning Mode to 0.0 must restore exactly the earlier large
    // tail.
    instance.render(silence, {512}, {{0, EventList().paramValue(0, kMode, 0.0)}});
    EXPECT_EQ(tail->get(instance.plugin()), large);
    // Each change was told, from the audio thread (the host checks the thread).
    EXPECT_GE(host.count(HostCall::tailChanged), 3);
}

TEST_F(ClapExtensions, FlushSetsValuesWhileNotProcessing)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    const auto* params = instance.extension<clap_plugin_params>(kClapExtParams);
    EventList changes;
    // Only the WetLevel event is valid. The event for id 99 and the NaN for DryLevel are expected
    // to change nothing.
    changes.paramValue(0, kWetLevel, 0.25).paramValue(0, 99, 0.5).paramValue(0, kDryLevel, std::nan(""));
    // A note event in the input list of a flush must also be ignored.
    changes.note(kClapEventNoteOn, 0, 60);
    OutputEvents out;
    params->flush(instance.plugin(), changes.list(), out.list());
    double value = 0.0;
    ASSERT_TRUE(params->get_value(instance.plugin(), kWetLevel, &value));
    EXPECT_EQ(value, 0.25);
    ASSERT_TRUE(params->get_value(instance.plugin(), kDryLevel, &value));
    // The NaN was dropped, so DryLevel keeps its default.
    EXPECT_EQ(value, static_cast<double>(defaultValue(kDryLevel)));
    // A null input list must be accepted without effect.
    params->flush(instance.plugin(), nullptr, out.list());
    // None of these flushes pushes anything back to the host.
    EXPECT_EQ(out.size(), 0u);
}

}  // namespace
}  // namespace claptest
