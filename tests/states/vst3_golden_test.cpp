// Every VST 3 state a release saved (the component's and the controller's)
// loads into this build with the values, program, names, bypass and engine it
// was saved with, and sounds bit for bit as a new instance set up the same way
// through the host's calls, at 44.1 and 48 kHz.
#include <gtest/gtest.h>

#include "engine/parameters.h"
#include "engine/state.h"
#include "tests/states/state_cases.h"
#include "tests/states/vst3_setup.h"
#include "tests/vst3/instance.h"
#include "vst3/parameter_ids.h"

namespace {

using namespace vst3;
using vst3test::Instance;
using vst3test::MemoryStream;
using vst3test::Stereo;

TEST(Vst3GoldenStates, LoadWithWhatTheyHeldAndSoundTheSame)
{
    vst3test::Module module(TARNWELL_VST3_BINARY);
    ASSERT_TRUE(module.ok()) << module.error();
    // A block of silence first lets a switch of bypass settle.
    const Stereo settle = vst3test::silence(4096), input = vst3test::testSignal(20000);
    const std::vector<states::SavedCase> kept = states::savedCases("vst3", ".component", true);
    EXPECT_GE(kept.size(), 27u);
    for (const auto& [path, c] : kept)
        // At 48 kHz the engines sound apart: a wrong one shows in the render.
        for (const double rate : {44100.0, 48000.0}) {
            SCOPED_TRACE(path + " at " + std::to_string(rate));
            Instance loaded(module), fresh(module);
            loaded.setup(4096, rate);
            fresh.setup(4096, rate);
            MemoryStream component(states::readFile(path + ".component"));
            ASSERT_EQ(loaded.component->setState(&component), kResultOk);
            component.rewind();
            ASSERT_EQ(loaded.controller->setComponentState(&component), kResultOk);
            MemoryStream controller(states::readFile(path + ".controller"));
            ASSERT_EQ(loaded.controller->setState(&controller), kResultOk);
            ASSERT_TRUE(states::setUpVst3(fresh, c));

            const std::vector<float> values = states::valuesOf(c);
            for (int index = 0; index < kNumParams; ++index)
                EXPECT_EQ(loaded.controller->getParamNormalized(index), values[index]) << kParameters[index].symbol;
            EXPECT_EQ(loaded.controller->getParamNormalized(kProgramId),
                      states::programOf(c) / static_cast<double>(kProgramSteps));
            EXPECT_EQ(loaded.controller->getParamNormalized(kBypassId), c.bypass ? 1.0 : 0.0);
            EXPECT_EQ(loaded.controller->getParamNormalized(kEngineKindId), valueOfEngineKind(c.engine));
            auto* units = loaded.as<IUnitInfo>(loaded.controller);
            ASSERT_NE(units, nullptr);
            for (int p = 0; p < kNumPrograms; ++p) {
                String128 name;
                ASSERT_EQ(units->getProgramName(kProgramListId, p, name), kResultOk);
                EXPECT_EQ(vst3test::utf8(name), states::namesOf(c)[p]) << p;
            }
            // The processor holds the engine too: it comes back in its next save.
            MemoryStream saved;
            ASSERT_EQ(loaded.component->getState(&saved), kResultOk);
            EngineState held;
            ASSERT_TRUE(readState(saved.data.data(), saved.data.size(), held));
            EXPECT_EQ(held.engine, c.engine);

            loaded.render(settle, 512);
            fresh.render(settle, 512);
            EXPECT_EQ(vst3test::firstDifference(loaded.render(input, 512), fresh.render(input, 512)), -1);
        }
}

}  // namespace
