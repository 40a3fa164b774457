// A case set up in a CLAP instance as a host sets it up: the program loaded as
// the plug-in's preset, then the edits and the engine as parameter events in a
// block of silence. The saved states' generator and their test set cases up alike here.
#pragma once

#include "hosts/clap/instance.h"
#include "tests/states/state_cases.h"

namespace states {

// False when the plug-in refuses the preset.
bool setUpClap(claptest::Instance& instance, const StateCase& c);

}  // namespace states
