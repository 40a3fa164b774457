// tarnwell plays through JACK exactly what tarnwell-render renders: the same
// noise, MIDI note and program, bit for bit.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "tests/host/command.h"
#include "tests/standalone/sound_check.h"
#include "tests/standalone/standalone_kit.h"

namespace standalone_test {
namespace {

// The parameter is a program number, given both to the running client and to the renderer.
class SoundTest : public testing::TestWithParam<int> { };

TEST_P(SoundTest, EqualsTheRendererBitForBit)
{
    if (jackServer().empty())
        GTEST_SKIP() << "no JACK server at JACK_DEFAULT_SERVER (scripts/test starts one)";
    const std::string program = std::to_string(GetParam());
    // The pid keeps parallel runs on one server apart; the same name addresses the client's ports
    // in matchesRenderer.
    const std::string client = "tarnwell-sound-" + program + "-" + std::to_string(getpid());
    EXPECT_TRUE(withoutXruns([&](bool& disturbed) {
        testhost::TempFolder folder;
        // Made before Tarnwell starts, so its `before` precedes that client's first cycle, as the
        // silence estimate needs.
        SoundCheck check;
        Tarnwell tarnwell({"--no-panel", "--name", client, "--program", program, "--state", folder.file("state")});
        const testing::AssertionResult result = check.matchesRenderer(client, {"--program", program});
        disturbed = check.disturbed();
        // Each attempt stops the client with SIGTERM and expects a clean exit, whatever the
        // comparison's result.
        tarnwell.signal(SIGTERM);
        EXPECT_EQ(tarnwell.wait(), 0) << tarnwell.output();
        return result;
    }));
}

INSTANTIATE_TEST_SUITE_P(Programs, SoundTest, testing::Values(0, 1, 6));

}  // namespace
}  // namespace standalone_test
