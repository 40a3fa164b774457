#include "tests/states/state_cases.h"

#include "engine/parameters.h"

namespace states {

std::vector<StateCase> stateCases(bool withBypass)
{
    std::vector<StateCase> cases = {{"fresh", -1, {}, "", false}};
    for (int program = 0; program < kNumPrograms; ++program)
        cases.push_back({"program-" + std::to_string(program), program, {}, "", false});
    // Values no program holds, a switch turned off and one turned on.
    cases.push_back({"edited",
                     6,
                     {{kRoomSize, 0.3125f},
                      {kHPReson, 0.75f},
                      {kBitRot, 0.6f},
                      {kBitRotSw, 1.0f},
                      {kWetLevel, 0.4f},
                      {kPreDelay, 0.1f},
                      {kDrySw, 0.0f}},
                     "My Plate",
                     false});
    if (withBypass)
        cases.push_back({"bypass", -1, {}, "", true});
    return cases;
}

}  // namespace states
