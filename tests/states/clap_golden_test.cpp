// Every CLAP state a release saved loads into this build with the values,
// program, names and engine it was saved with, and sounds bit for bit as a new
// instance set up the same way through the host's calls, at 44.1 and 48 kHz.
#include <gtest/gtest.h>

#include "clap/abi/params.h"
#include "clap/abi/state.h"
#include "clap/plugin.h"
#include "engine/parameters.h"
#include "engine/state.h"
#include "hosts/clap/instance.h"
#include "hosts/clap/stream.h"
#include "tests/clap/vst_reference.h"
#include "tests/states/clap_setup.h"
#include "tests/states/state_cases.h"

namespace {

using namespace claptest;

TEST(ClapGoldenStates, LoadWithWhatTheyHeldAndSoundTheSame)
{
    ClapLibrary library(pluginPath());
    ASSERT_TRUE(library.ok()) << library.error();
    TestHost host;
    const Stereo input = burst(20000);
    const std::vector<states::SavedCase> kept = states::savedCases("clap", ".state", false);
    EXPECT_GE(kept.size(), 25u);
    for (const auto& [path, c] : kept)
        // At 48 kHz the engines sound apart: a wrong one shows in the render.
        for (const double rate : {44100.0, 48000.0}) {
            SCOPED_TRACE(path + " at " + std::to_string(rate));
            Instance loaded(library, host), fresh(library, host);
            ASSERT_TRUE(loaded.activate(rate));
            ASSERT_TRUE(fresh.activate(rate));
            InStream in(states::readFile(path + ".state"));
            ASSERT_TRUE(loaded.extension<clap_plugin_state>(kClapExtState)->load(loaded.plugin(), in.stream()));
            loaded.render(Stereo(64), {64});
            ASSERT_TRUE(states::setUpClap(fresh, c));

            const std::vector<float> expected = states::valuesOf(c);
            EXPECT_EQ(loaded.paramValues(), std::vector<double>(expected.begin(), expected.end()));
            EXPECT_EQ(loaded.paramValues(), fresh.paramValues());
            double engine = -1;
            const auto* params = loaded.extension<clap_plugin_params>(kClapExtParams);
            ASSERT_TRUE(params->get_value(loaded.plugin(), kEngineKindParamId, &engine));
            EXPECT_EQ(engine, valueOfEngineKind(c.engine));
            // What it holds comes back in its next save.
            const std::vector<std::uint8_t> saved = loaded.saveState();
            EngineState held;
            ASSERT_TRUE(readState(saved.data(), saved.size(), held));
            EXPECT_EQ(held.program, states::programOf(c));
            EXPECT_EQ(held.engine, c.engine);
            for (int p = 0; p < kNumPrograms; ++p)
                EXPECT_EQ(held.programs[p].name, states::namesOf(c)[p]) << p;
            EXPECT_EQ(loaded.render(input, {512}), fresh.render(input, {512}));
        }
    EXPECT_EQ(host.violations(), std::vector<std::string>{});
}

}  // namespace
