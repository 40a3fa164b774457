// Ardour 7's headless Lua tool, on its dummy backend, lists Tarnwell.lv2 among
// the reverbs, loads it by its URI and the VST 2 Tarnwell.so from its own
// scan, and renders the same track through each with every factory program
// (tests/lv2/ardour/bounce_programs.lua). The two renderings are the same bit
// for bit, and the same as the VST 2 plug-in rendering Ardour's dry track in
// this test's own host.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "engine/program.h"
#include "tests/ardour/ardour_driver.h"
#include "tests/lv2/vst_reference.h"

namespace fs = std::filesystem;

namespace {

using lv2test::Stereo;
using testhost::shellQuoted;

const fs::path kScript = fs::path(TARNWELL_SOURCE_DIR) / "tests/lv2/ardour/bounce_programs.lua";

TEST(Ardour, RendersEachProgramThroughBothPlugInsAsTheVstDoes)
{
#ifdef TARNWELL_SANITIZED
    GTEST_SKIP() << "a sanitizer-built plug-in cannot be loaded by an uninstrumented host";
#endif
    testhost::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path root = folder.path(), vst = root / "vst";
    fs::create_directories(vst);
    fs::create_symlink(TARNWELL_VST_PATH, vst / "Tarnwell.so");

    // Ardour reads the VST 2 scan's result from the test's own cache.
    const std::string environment =
        ardourtest::environment(root, "LXVST_PATH=" + shellQuoted(vst) +
                                          " LV2_PATH=" + shellQuoted(std::string(TARNWELL_LV2_PATH) + ":/usr/lib/lv2"));

    // Ardour offers a VST 2 plug-in only once its scanner has seen it.
    auto result = testhost::runCommand(environment +
                                       " LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "
                                       "/usr/lib/ardour7/ardour-vst-scanner -f " +
                                       shellQuoted(vst / "Tarnwell.so"));
    ASSERT_EQ(result.status, 0) << result.output;

    result = ardourtest::runLua(environment, kScript, 300, "");
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("listed urn:quillmoor:tarnwell: Tarnwell by Quillmoor, Inc., Reverb Plugin\n"),
              std::string::npos);
    const auto sounds = ardourtest::bounces(result.output);

    ASSERT_EQ(sounds.count("dry"), 1u);
    const Stereo& dry = sounds.at("dry");
    ASSERT_EQ(dry.frames(), 6u * 44100u);
    ASSERT_GT(lv2test::peak(dry), 0.05f);
    for (VstInt32 program = 0; program < kNumPrograms; ++program) {
        const char* name = kFactoryPrograms[program].name;
        const Stereo reference = lv2test::renderVst(dry, {program, {}});
        EXPECT_GT(lv2test::peak(reference), 0.01f) << name;
        for (const char* kind : {"lv2", "vst"}) {
            const auto found = sounds.find(kind + ("-" + std::to_string(program)));
            ASSERT_NE(found, sounds.end()) << name << ": no " << kind << " rendering";
            EXPECT_EQ(lv2test::largestDifference(found->second, reference), 0.0f) << name << ": " << kind;
        }
    }
}

}  // namespace
