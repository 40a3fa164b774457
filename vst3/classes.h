// The module's two classes: the audio processor (the component a host runs on
// its audio thread) and its edit controller (parameters, programs, panel).
#pragma once

#include "tarnwell_identity.h"
#include "vst3/vst3_base.h"

namespace vst3 {

// Our own class identifiers, built by the platform's rule like every other
// identifier, so that their text form is the same everywhere (Ardour's preset
// names hold it).
inline constexpr Uid kProcessorCid = makeUid(TARNWELL_VST3_PROCESSOR_CID);
inline constexpr Uid kControllerCid = makeUid(TARNWELL_VST3_CONTROLLER_CID);

// New instances, count 1; null when one could not be made.
FUnknown* createProcessor();
FUnknown* createController();

}  // namespace vst3
