// A case set up in a VST 3 instance as a host sets it up: the program
// parameter's change, then the edits, bypass and the engine, each sent in a processing
// call of no frames. The saved states' generator and their test set cases up
// alike here.
#pragma once

#include "tests/states/state_cases.h"
#include "tests/vst3/instance.h"

namespace states {

// False when a processing call fails.
bool setUpVst3(vst3test::Instance& plugin, const StateCase& c);

}  // namespace states
