// Ardour 7 from Debian's packages: its VST 3 scanner lists Tarnwell.vst3 with
// the maker, category and buses hosts show, and its headless Lua tool bounces
// a track through the plug-in with its defaults, each of the ten programs as
// Ardour's presets, and parameters set directly
// (tests/vst3/ardour/bounce_vst3.lua). Each bounce is bit for bit the VST 2
// plug-in rendering Ardour's dry track in the test's own host.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <regex>

#include "engine/parameters.h"
#include "engine/program.h"
#include "tests/ardour/ardour_driver.h"
#include "tests/lv2/vst_reference.h"

namespace fs = std::filesystem;

namespace {

using lv2test::Stereo;
using testhost::shellQuoted;

// The class ID the scanner must print as uid= and the Lua script receives through
// TARNWELL_VST3_UID.
constexpr const char* kUid = "516D74775461726E77656C6C50726F63";
const fs::path kScript = fs::path(TARNWELL_SOURCE_DIR) / "tests/vst3/ardour/bounce_vst3.lua";

class Ardour : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef TARNWELL_SANITIZED
        GTEST_SKIP() << "a sanitizer-built plug-in cannot be loaded by an uninstrumented host";
#endif
        // An empty path means the temporary folder could not be made, and nothing below would have
        // a place to go.
        ASSERT_FALSE(folder.path().empty());
        // The bundle copy sits under root/vst3, which VST3_PATH then names.
        bundle = ardourtest::copyBundle(TARNWELL_VST3_BUNDLE, root / "vst3");
    }
    std::string environment() const
    {
        return ardourtest::environment(root, "VST3_PATH=" + shellQuoted(root / "vst3"));
    }
    testhost::CommandResult scan() const
    {
        // Runs the scanner through the shell under a 120-second timeout, with Ardour's library
        // folder on LD_LIBRARY_PATH.
        return testhost::runCommand(environment() +
                                    " LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "
                                    "/usr/lib/ardour7/ardour-vst3-scanner -v -f " +
                                    shellQuoted(bundle));
    }

    testhost::TempFolder folder;
    // Members initialise in declaration order, so folder must stay above root, which reads its
    // path.
    fs::path root = folder.path();
    fs::path bundle;
};

// The scanner exits 0 also when it rejects a module: what it found is in what
// it prints.
TEST_F(Ardour, ScannerListsTheProcessorWithItsBuses)
{
    const auto result = scan();
    // Printed in full so a failed run shows what the scanner reported.
    std::cout << "--- ardour-vst3-scanner printed ---\n" << result.output << "---\n";
    ASSERT_EQ(result.status, 0);
    std::smatch info;
    // Only the first VST3Info element is read; each attribute is then found as a substring, so
    // their order does not matter.
    ASSERT_TRUE(std::regex_search(result.output, info, std::regex("<VST3Info ([^>]*)>")));
    const std::string attributes = info[1];
    const std::vector<std::string> expected = {"uid=\"" + std::string(kUid) + "\"",
                                               "name=\"Tarnwell\"",
                                               "vendor=\"Quillmoor, Inc.\"",
                                               "category=\"Fx|Reverb\"",
                                               "n_inputs=\"2\"",
                                               "n_outputs=\"2\"",
                                               "n_aux_inputs=\"0\"",
                                               "n_midi_inputs=\"1\"",
                                               "n_midi_outputs=\"0\""};
    for (const std::string& attribute : expected)
        EXPECT_NE(attributes.find(attribute), std::string::npos) << attribute;
}

TEST_F(Ardour, BouncesEveryProgramAndParametersAsTheVst2PlugInRenders)
{
    // The scan must succeed before the bounce runs.
    ASSERT_EQ(scan().status, 0);
    const std::vector<std::pair<VstInt32, float>> parameters = {{kRoomSize, 0.9f},  {kLPFilter, 0.3f},
                                                                {kBitRotSw, 1.0f},  {kBitRot, 0.5f},
                                                                {kWetLevel, 0.75f}, {kPreDelaySw, 1.0f}};
    std::string list;
    for (auto [index, value] : parameters)
        list += std::to_string(index) + "=" + std::to_string(value) + ",";

    const auto result = ardourtest::runLua(
        environment() + " TARNWELL_VST3_UID=" + kUid + " TARNWELL_PARAMETERS=" + shellQuoted(list), kScript, 300, "");
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("listed " + std::string(kUid) + ": Tarnwell by Quillmoor, Inc., Fx|Reverb\n"),
              std::string::npos);
    // bounces splits the script's output into named stereo renders; "dry" is the track without the
    // plug-in.
    const auto sounds = ardourtest::bounces(result.output);
    ASSERT_EQ(sounds.count("dry"), 1u);
    const Stereo& dry = sounds.at("dry");
    // A near-silent dry track would let every comparison pass trivially.
    ASSERT_GT(lv2test::peak(dry), 0.05f);

    // "default" and "parameters" both start from program 0, the second with the six settings
    // above; then one entry per program, "program-0" up to "program-(kNumPrograms-1)".
    std::map<std::string, lv2test::VstSettings> expected = {{"default", {0, {}}}, {"parameters", {0, parameters}}};
    for (VstInt32 program = 0; program < kNumPrograms; ++program)
        expected["program-" + std::to_string(program)] = {program, {}};
    for (const auto& [name, settings] : expected) {
        const auto found = sounds.find(name);
        ASSERT_NE(found, sounds.end()) << "no bounce " << name;
        // Each reference is rendered from the same dry audio, so a difference can only come from
        // the plug-in's processing.
        const Stereo reference = lv2test::renderVst(dry, settings);
        EXPECT_GT(lv2test::peak(reference), 0.01f) << name;
        // Bit-exact: any rounding difference fails.
        EXPECT_EQ(lv2test::largestDifference(found->second, reference), 0.0f) << name;
    }
}

}  // namespace
