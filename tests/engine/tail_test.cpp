// The tail a host is told: for ever while the tank is held, none while the
// wet path is silenced, and otherwise long enough that the output after it
// stays below -90 dBFS once the input stops.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/engine/engine_fixture.h"

namespace {

TEST(EngineTail, HeldForEverSilencedNone)
{
    auto engine = std::make_unique<Engine>();
    EXPECT_GT(engine->tailFrames(), 0);
    engine->setParameter(kMode, 1.0f);
    EXPECT_EQ(engine->tailFrames(), Engine::kTailInfinite);
    engine->setParameter(kMode, 0.0f);
    engine->setParameter(kWetSw, 0.0f);
    EXPECT_EQ(engine->tailFrames(), 0);
    engine->setParameter(kWetSw, 1.0f);
    engine->setParameter(kWetLevel, 0.0f);
    EXPECT_EQ(engine->tailFrames(), 0);

    // MIDI holds it too.
    engine->setParameter(kWetLevel, 1.0f);
    engine->setParameter(kMHoldSw, 1.0f);
    const std::uint8_t noteOn[3] = {0x90, 60, 100};
    engine->midi(noteOn, 3);
    EXPECT_EQ(engine->tailFrames(), Engine::kTailInfinite);
}

TEST(EngineTail, LongerForLargerRoomsAndThePreDelay)
{
    auto engine = std::make_unique<Engine>();
    const std::int64_t small = engine->tailFrames();
    engine->setParameter(kRoomSize, 1.0f);
    const std::int64_t large = engine->tailFrames();
    EXPECT_GT(large, 4 * small);
    engine->setParameter(kPreDelaySw, 1.0f);
    engine->setParameter(kPreDelay, 1.0f);
    EXPECT_EQ(engine->tailFrames(), large + 17640);  // 400 ms at 44.1 kHz
}

// The tail for every room size on a fine grid, pinned: the Windows build runs
// this too, and a last-bit difference in a logarithm there would make some
// tail a whole comb loop longer or shorter.
TEST(EngineTail, TheSameFramesOnEverySystem)
{
    auto engine = std::make_unique<Engine>();
    const struct {
        float roomSize;
        std::int64_t frames;
    } pinned[] = {{0.0f, 50855}, {0.5f, 100055}, {1.0f, 842975}};
    for (const auto& p : pinned) {
        engine->setParameter(kRoomSize, p.roomSize);
        EXPECT_EQ(engine->tailFrames(), p.frames) << "room size " << p.roomSize;
    }
    std::int64_t sum = 0;
    constexpr int kSteps = 4096;
    for (int n = 0; n <= kSteps; ++n) {
        engine->setParameter(kRoomSize, static_cast<float>(n) / kSteps);
        sum += engine->tailFrames();
    }
    EXPECT_EQ(sum, 647935255);
}

// Full-scale noise, then silence: after the tail every sample is below -90 dBFS.
TEST(EngineTail, TheOutputHasDiedAwayAfterIt)
{
    const float floor = std::pow(10.0f, -90.0f / 20.0f);
    for (int program : {0, 1, 5, 6}) {
        auto engine = std::make_unique<Engine>();
        engine->selectProgram(program);
        engine->setParameter(kDrySw, 0.0f);
        const std::int64_t tail = engine->tailFrames();
        const std::size_t noise = 44100;
        Signal input(noise + static_cast<std::size_t>(tail) + 44100);
        const Signal burst = noiseSignal(noise);
        std::copy(burst.left.begin(), burst.left.end(), input.left.begin());
        std::copy(burst.right.begin(), burst.right.end(), input.right.begin());
        const Signal out = renderAll(*engine, input);
        float after = 0.0f;
        for (std::size_t i = noise + static_cast<std::size_t>(tail); i < input.frames(); ++i)
            after = std::max({after, std::fabs(out.left[i]), std::fabs(out.right[i])});
        EXPECT_LT(after, floor) << "program " << program << ", tail " << tail;
    }
}

}  // namespace
