// The controller on the host's user-interface thread and the processor on its
// audio thread, both busy at once: the ThreadSanitizer build checks that
// nothing they share races.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/parameters.h"
#include "tests/vst3/instance.h"
#include "vst3/parameter_ids.h"

using namespace vst3;
using vst3test::Instance;
using vst3test::Stereo;

namespace {

// The format's, not the engine's table entry.
using vst3::ParameterInfo;

TEST(Vst3Threads, ControllerAndProcessorOnTheirOwnThreads)
{
    vst3test::Module module(TARNWELL_VST3_BINARY);
    ASSERT_TRUE(module.ok()) << module.error();
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    std::atomic<bool> done{false};

    std::thread audio([&] {
        const Stereo in = vst3test::testSignal(512);
        Stereo out = vst3test::silence(512);
        for (int i = 0; i < 300; ++i) {
            plugin.changes.add(static_cast<ParamID>(i % kNumParams), i % 512, (i % 7) / 7.0);
            if (i % 50 == 0)
                plugin.changes.add(kProgramId, 0, (i / 50 % 10) / 9.0);
            if (i % 30 == 0)  // a crossfade, while states load meanwhile
                plugin.changes.add(kBypassId, 100, i / 30 % 2);
            plugin.events.noteOn(i % 512, 60, 0.5f);
            plugin.process(in, out, 0, 512);
        }
        done = true;
    });
    // The host's user-interface thread: the controller, and the state the
    // processor saves and loads while it runs.
    int rounds = 0;
    while (!done || rounds < 20) {
        for (int32 i = 0; i < plugin.controller->getParameterCount(); ++i) {
            ParameterInfo info;
            plugin.controller->getParameterInfo(i, info);
            String128 text;
            plugin.controller->getParamStringByValue(info.id, plugin.controller->getParamNormalized(info.id), text);
        }
        plugin.controller->setParamNormalized(kRoomSize, (rounds % 5) / 5.0);
        plugin.controller->setParamNormalized(kProgramId, (rounds % 10) / 9.0);
        vst3test::MemoryStream state;
        EXPECT_EQ(plugin.component->getState(&state), kResultOk);
        state.rewind();
        EXPECT_EQ(plugin.controller->setComponentState(&state), kResultOk);
        // Hosts restore a state while processing runs.
        state.rewind();
        EXPECT_EQ(plugin.component->setState(&state), kResultOk);
        plugin.processor->getTailSamples();
        ++rounds;
    }
    audio.join();
}

}  // namespace
