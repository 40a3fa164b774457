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
#include "tests/states/damaged_states.h"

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
    const auto source = configured();
    const std::vector<std::uint8_t> valid = source->saveState();
    EngineState read;
    ASSERT_TRUE(readState(valid.data(), valid.size(), read));
    auto engine = std::make_unique<Engine>();
    engine->selectProgram(2);
    const std::vector<std::uint8_t> before = engine->saveState();
    for (const states::DamagedState& c : states::damagedStates(valid, states::version1State(read))) {
        EXPECT_FALSE(engine->loadState(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(engine->saveState(), before) << c.what;
    }
    EXPECT_FALSE(engine->loadState(nullptr, valid.size()));
}

// 2.3.0's layout loads as it always has, and saves as version 2.
TEST(EngineState, Version1LoadsAsBefore)
{
    const auto original = configured();
    original->setEngineKind(EngineKind::original);  // as every state without the setting plays
    EngineState read;
    const std::vector<std::uint8_t> saved = original->saveState();
    ASSERT_TRUE(readState(saved.data(), saved.size(), read));
    const std::vector<std::uint8_t> old = states::version1State(read);
    ASSERT_EQ(old.size(), kVersion1StateSize);
    auto loaded = std::make_unique<Engine>();
    ASSERT_TRUE(loaded->loadState(old.data(), old.size()));
    EXPECT_EQ(loaded->saveState(), saved);
}

// What a later version may write: records this one does not know (also a
// parameter's value under a symbol it does not know, and a program beyond its
// ten) are skipped; what a state leaves out takes a new instance's value.
TEST(EngineState, UnknownRecordsAreSkippedAndMissingOnesTakeTheirDefaults)
{
    const auto original = configured();
    const std::vector<std::uint8_t> saved = original->saveState();
    std::vector<states::Record> records = states::recordsOf(saved);
    ASSERT_FALSE(records.empty());
    const std::vector<std::uint8_t> half = {0x00, 0x00, 0x00, 0x3F};
    std::vector<std::uint8_t> newParameter = half, laterProgram = {10, 0, 0, 0};
    for (char c : std::string("width"))
        newParameter.push_back(static_cast<std::uint8_t>(c));
    laterProgram.insert(laterProgram.end(), newParameter.begin(), newParameter.end());
    records.insert(records.begin() + 1, {"XTRA", {1, 2, 3}});
    records.push_back({"PARM", newParameter});
    records.push_back({"PVAL", laterProgram});
    records.push_back({"PNAM", {11, 0, 0, 0, 'L', 'a', 't', 'e', 'r'}});
    records.push_back({"EMPT", {}});
    auto loaded = std::make_unique<Engine>();
    ASSERT_TRUE(loaded->loadState(states::stateOf(records).data(), states::stateOf(records).size()));
    EXPECT_EQ(loaded->saveState(), saved);

    // Without the room size's current value, and without program 6's name.
    std::vector<states::Record> fewer;
    for (const states::Record& record : states::recordsOf(saved)) {
        const bool roomSize =
            record.tag == "PARM" && std::string(record.payload.begin() + 4, record.payload.end()) == "room_size";
        const bool name6 = record.tag == "PNAM" && record.payload[0] == 6;
        if (!roomSize && !name6)
            fewer.push_back(record);
    }
    const std::vector<std::uint8_t> bytes = states::stateOf(fewer);
    ASSERT_TRUE(loaded->loadState(bytes.data(), bytes.size()));
    EXPECT_EQ(loaded->getParameter(kRoomSize), defaultValue(kRoomSize));
    EXPECT_EQ(loaded->getParameter(kWetLevel), 0.71f);
    char name[kProgramNameSize];
    loaded->programName(6, name);
    EXPECT_STREQ(name, kFactoryPrograms[6].name);

    // A state of no records at all is a new instance that plays Original.
    const std::vector<std::uint8_t> empty = states::stateOf({});
    ASSERT_TRUE(loaded->loadState(empty.data(), empty.size()));
    const auto fresh = std::make_unique<Engine>();
    fresh->setEngineKind(EngineKind::original);
    EXPECT_EQ(loaded->saveState(), fresh->saveState());
}

// A value the engine holds beyond 0 to 1 (a VST 2 host may send one) saves
// at the nearer end, so that its state loads.
TEST(EngineState, ValuesBeyondTheRangeSaveAtTheirEnds)
{
    auto engine = std::make_unique<Engine>();
    engine->setParameter(kRoomSize, 1.5f);
    engine->setParameter(kWetLevel, -2.0f);
    const std::vector<std::uint8_t> saved = engine->saveState();
    auto loaded = std::make_unique<Engine>();
    ASSERT_TRUE(loaded->loadState(saved.data(), saved.size()));
    EXPECT_EQ(loaded->getParameter(kRoomSize), 1.0f);
    EXPECT_EQ(loaded->getParameter(kWetLevel), 0.0f);
}

// A name is saved up to its end, whatever its field held after it.
TEST(EngineState, NamesAreSavedUpToTheirEnd)
{
    auto engine = std::make_unique<Engine>();
    engine->renameProgram("A long name to be cut, twenty-three at most");
    engine->renameProgram("Short");
    for (const states::Record& record : states::recordsOf(engine->saveState())) {
        if (record.tag == "PNAM" && record.payload[0] == 0) {
            EXPECT_EQ(std::string(record.payload.begin() + 4, record.payload.end()), "Short");
        }
    }
}

}  // namespace
