// The main thread and the audio thread at once, as hosts do during playback:
// the main thread reads values and texts, saves the state and loads presets
// while the audio thread processes with events. Under ThreadSanitizer any
// data race fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "clap/abi/params.h"
#include "clap/abi/presets.h"
#include "clap/abi/state.h"
#include "engine/parameters.h"
#include "hosts/clap/instance.h"
#include "hosts/clap/stream.h"
#include "tests/clap/host_fixture.h"
#include "tests/clap/vst_reference.h"

namespace claptest {
namespace {

using ClapThreads = HostFixture;
using ClapThreadsDeathTest = HostFixture;

TEST_F(ClapThreads, MainThreadCallsDuringProcessing)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    ASSERT_TRUE(instance.activate(44100.0, 1, 512));
    ASSERT_TRUE(instance.startProcessing());
    const clap_plugin* plugin = instance.plugin();
    const auto* params = instance.extension<clap_plugin_params>(kClapExtParams);
    const auto* state = instance.extension<clap_plugin_state>(kClapExtState);
    const auto* presets = instance.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
    const auto* tail = instance.extension<clap_plugin_tail>(kClapExtTail);

    const Stereo input = burst(512, 512);
    std::atomic<bool> done{false};
    std::thread driver([&] {
        instance.audio().run([&] {
            Stereo output(512);
            const float* in[2] = {input.left.data(), input.right.data()};
            float* out[2] = {output.left.data(), output.right.data()};
            for (int block = 0; block < 400; ++block) {
                EventList events;
                events.paramValue(block % 512, block % kNumParams, (block % 7) / 6.0);
                events.note(block % 2 ? kClapEventNoteOn : kClapEventNoteOff, 100, 60);
                instance.processHere(in, out, 512, events, nullptr);
                tail->get(plugin);
            }
        });
        done = true;
    });
    int rounds = 0;
    while (!done || rounds < 20) {
        for (int index = 0; index < kNumParams; ++index) {
            double value = 0.0;
            char text[64];
            params->get_value(plugin, index, &value);
            params->value_to_text(plugin, index, value, text, sizeof text);
        }
        OutStream out;
        EXPECT_TRUE(state->save(plugin, out.stream()));
        EXPECT_TRUE(
            presets->from_location(plugin, kClapPresetLocationPlugin, nullptr, std::to_string(rounds % 10).c_str()));
        InStream in(out.bytes);
        EXPECT_TRUE(state->load(plugin, in.stream()));
        tail->get(plugin);
        ++rounds;
    }
    driver.join();
    instance.deactivate();
}

// A debug build stops at once, naming the function, when the host calls one
// off the thread the format gives it.
TEST_F(ClapThreadsDeathTest, AFunctionCalledOffItsThreadStopsADebugBuild)
{
#if !defined(TARNWELL_CHECK_THREADS)
    GTEST_SKIP() << "only debug builds check the host's threads";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    ASSERT_TRUE(instance.activate(44100.0, 1, 512));
    const clap_plugin* plugin = instance.plugin();
    const auto* params = instance.extension<clap_plugin_params>(kClapExtParams);
    const auto* state = instance.extension<clap_plugin_state>(kClapExtState);
    // On the main thread, audio's start_processing; on another, main's params and state.
    EXPECT_DEATH(plugin->start_processing(plugin), "pluginStartProcessing.* on the wrong thread");
    EXPECT_DEATH(std::thread([&] { params->count(plugin); }).join(), "paramCount.* on the wrong thread");
    EXPECT_DEATH(std::thread([&] {
                     OutStream out;
                     state->save(plugin, out.stream());
                 }).join(),
                 "stateSave.* on the wrong thread");
    // Where the host keeps to them, the same calls go through.
    EXPECT_EQ(params->count(plugin), static_cast<std::uint32_t>(kNumParams + 1));  // and the engine setting
    EXPECT_TRUE(instance.startProcessing());
    instance.stopProcessing();
    instance.deactivate();
#endif
}

}  // namespace
}  // namespace claptest
