// lv2file, lilv's file renderer, loads Tarnwell.lv2 from the build and renders
// the test signal. Each preset sounds bit for bit as the VST 2 plug-in with
// that program; a port set in real units sounds as the VST 2 parameter whose
// display shows that value.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/program.h"
#include "lv2/ports.h"
#include "tests/host/command.h"
#include "tests/lv2/sound_file.h"
#include "tests/lv2/vst_reference.h"

namespace {

using lv2test::Stereo;

class Lv2File : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        ASSERT_TRUE(lv2test::writeSoundFile(folder.file("in.wav"), input));
    }

    // The LV2 rendering with lv2file's options (a preset, ports).
    Stereo renderLv2(const std::string& options)
    {
        const std::string out = folder.file("out.wav");
        const auto result = testhost::runCommand(
            "env " TARNWELL_HOST_ENV " LV2_PATH=" +
            testhost::shellQuoted(std::string(TARNWELL_LV2_PATH) + ":/usr/lib/lv2") + " lv2file --ignore-clipping -b " +
            std::to_string(lv2test::kBlock) + " -i " + testhost::shellQuoted(folder.file("in.wav")) + " -o " +
            testhost::shellQuoted(out) + " " + options + " " + kPluginUri);
        EXPECT_EQ(result.status, 0) << result.output;
        return lv2test::readSoundFile(out);
    }

    testhost::TempFolder folder;
    Stereo input = lv2test::testSignal();
};

TEST_F(Lv2File, EveryPresetRendersAsTheVstProgram)
{
    for (VstInt32 program = 0; program < kNumPrograms; ++program) {
        const char* name = kFactoryPrograms[program].name;
        const Stereo lv2 = renderLv2("-P " + testhost::shellQuoted(name));
        const Stereo vst = lv2test::renderVst(input, {program, {}});
        ASSERT_EQ(lv2.frames(), input.frames()) << name;
        EXPECT_GT(lv2test::peak(vst), 0.01f) << name;
        EXPECT_EQ(lv2test::largestDifference(lv2, vst), 0.0f) << name;
    }
}

// The port is set to the number the VST 2 display shows for the value. Where
// the display shows the quantity exactly the sound is the same bit for bit;
// where it cuts digits, the difference stays far below hearing.
TEST_F(Lv2File, PortsInRealUnitsSoundAsTheDisplayedParameter)
{
    struct Case {
        VstInt32 index;
        float value;
        float tolerance;           // of the peak
        VstInt32 switchedOn = -1;  // the switch that puts it in the wet path
    };
    const Case cases[] = {
        {kPreDelay, 0.25f, 0.0f, kPreDelaySw},
        {kLPFilter, 1.0f, 0.0f},
        {kLPFilter, 0.3f, 1e-4f},
        {kHPFilter, 0.7f, 1e-4f},
        {kBitRot, 0.5f, 1e-3f, kBitRotSw},
        {kRoomSize, 0.9f, 1e-4f},
        {kWetLevel, 0.5f, 1e-4f},
        {kDryLevel, 0.1f, 1e-4f},
        {kHPReson, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        const std::string shown = lv2test::vstDisplay(c.index, c.value);
        std::string ports = "-p " + std::string(kParameters[c.index].symbol) + ":" + shown;
        lv2test::VstSettings settings{0, {{c.index, c.value}}};
        if (c.switchedOn >= 0) {
            ports += " -p " + std::string(kParameters[c.switchedOn].symbol) + ":1";
            settings.parameters.push_back({c.switchedOn, 1.0f});
        }
        const Stereo lv2 = renderLv2(ports);
        const Stereo vst = lv2test::renderVst(input, settings);
        EXPECT_LE(lv2test::largestDifference(lv2, vst), c.tolerance * lv2test::peak(vst))
            << kParameters[c.index].symbol << " shown as " << shown;
        // And the setting matters: program 0 sounds different.
        EXPECT_GT(lv2test::largestDifference(lv2, lv2test::renderVst(input, {})), 0.0f) << kParameters[c.index].symbol;
    }
}

}  // namespace
