// The factory programs are the ones 2.3.0 shipped, bit for bit: a new
// instance's state as its CLAP face saved it holds all ten.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/state.h"

namespace {

TEST(FactoryPrograms, AreTheProgramsOfTheFirstRelease)
{
    std::ifstream file(TARNWELL_SOURCE_DIR "/tests/states/2.3.0/clap/fresh.state", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EngineState saved{};
    ASSERT_TRUE(readState(bytes.data(), bytes.size(), saved));
    for (int program = 0; program < kNumPrograms; ++program) {
        EXPECT_STREQ(saved.programs[program].name, kFactoryPrograms[program].name);
        for (int index = 0; index < kNumParams; ++index)
            EXPECT_EQ(std::memcmp(&saved.programs[program].values[index], &kFactoryPrograms[program].values[index],
                                  sizeof(float)),
                      0)
                << kFactoryPrograms[program].name << " " << kParameters[index].symbol;
    }
}

}  // namespace
