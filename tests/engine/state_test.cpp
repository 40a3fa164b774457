// The saved state: a round trip restores the sound and the programs bit for
// bit, and a damaged stream is refused without changing anything.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "engine/state.h"
#include "tests/engine/engine_fixture.h"

namespace {

// An engine away from its defaults: another program, values set by hand, a
// renamed program.
std::unique_ptr<Engine> configured()
{
    auto engine = std::make_unique<Engine>();
    engine->selectProgram(6);
    engine->setParameter(kRoomSize, 0.3f);
    engine->setParameter(kBitRot, 0.123f);
    engine->renameProgram("My Rot");
    engine->selectProgram(4);
    engine->setParameter(kWetLevel, 0.71f);
    return engine;
}

TEST(EngineState, RoundTripRestoresTheSoundAndThePrograms)
{
    const auto original = configured();
    const std::vector<std::uint8_t> saved = original->saveState();
    ASSERT_EQ(saved.size(), kStateSize);

    auto loaded = std::make_unique<Engine>();
    ASSERT_TRUE(loaded->loadState(saved.data(), saved.size()));
    EXPECT_EQ(loaded->saveState(), saved);
    EXPECT_EQ(loaded->currentProgram(), 4);
    char name[kProgramNameSize];
    loaded->programName(6, name);
    EXPECT_STREQ(name, "My Rot");
    EXPECT_EQ(loaded->programValue(6, kBitRot), 0.123f);

    const Signal input = noiseSignal(20000);
    EXPECT_TRUE(sameSignal(renderAll(*loaded, input), renderAll(*configured(), input)));
}

// Saving reads only what every thread may read: a save made between
// processing calls equals one made before them.
TEST(EngineState, ASaveWhileProcessingEqualsOneWhileStopped)
{
    auto engine = configured();
    const std::vector<std::uint8_t> before = engine->saveState();
    renderAll(*engine, noiseSignal(4096));
    EXPECT_EQ(engine->saveState(), before);
}

TEST(EngineState, DamagedStreamsAreRefusedAndChangeNothing)
{
    const std::vector<std::uint8_t> valid = configured()->saveState();
    const std::size_t firstName = 12, currentValues = kStateSize - kNumParams * 4;
    const auto putFloat = [](std::vector<std::uint8_t>& s, std::size_t at, float value) {
        std::memcpy(s.data() + at, &value, sizeof value);
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](auto& s) { s.clear(); }},
        {"one byte short", [](auto& s) { s.pop_back(); }},
        {"one byte long", [](auto& s) { s.push_back(0); }},
        {"half of it", [](auto& s) { s.resize(s.size() / 2); }},
        {"another magic", [](auto& s) { s[0] = 'X'; }},
        {"a newer version", [](auto& s) { s[4] = kStateVersion + 1; }},
        {"version 0", [](auto& s) { s[4] = 0; }},
        {"program 10", [](auto& s) { s[8] = kNumPrograms; }},
        {"program -1", [](auto& s) { std::memset(s.data() + 8, 0xFF, 4); }},
        {"a name without its end", [&](auto& s) { std::memset(s.data() + firstName, 'A', kProgramNameSize); }},
        {"a program value NaN",
         [&](auto& s) { putFloat(s, firstName + kProgramNameSize, std::numeric_limits<float>::quiet_NaN()); }},
        {"a current value infinite",
         [&](auto& s) { putFloat(s, currentValues + 4, std::numeric_limits<float>::infinity()); }},
        {"a current value above 1", [&](auto& s) { putFloat(s, currentValues, 1.5f); }},
        {"a current value below 0", [&](auto& s) { putFloat(s, currentValues + 8 * 4, -0.25f); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> damaged = valid;
        c.damage(damaged);
        auto engine = std::make_unique<Engine>();
        engine->selectProgram(2);
        const std::vector<std::uint8_t> before = engine->saveState();
        EXPECT_FALSE(engine->loadState(damaged.data(), damaged.size())) << c.what;
        EXPECT_EQ(engine->saveState(), before) << c.what;
    }
    auto engine = std::make_unique<Engine>();
    EXPECT_FALSE(engine->loadState(nullptr, kStateSize));
}

// The bytes after a name's end are written as zeros, so equal states save equally.
TEST(EngineState, NamesAreWrittenWithZerosAfterTheirEnd)
{
    auto engine = std::make_unique<Engine>();
    engine->renameProgram("A long name to be cut, twenty-three at most");
    engine->renameProgram("Short");
    const std::vector<std::uint8_t> saved = engine->saveState();
    const std::uint8_t* name = saved.data() + 12;
    EXPECT_EQ(std::memcmp(name, "Short", 6), 0);
    for (int i = 6; i < kProgramNameSize; ++i)
        EXPECT_EQ(name[i], 0) << i;
}

}  // namespace
