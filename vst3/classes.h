// The module's two classes: the audio processor (the component a host runs on
// its audio thread) and its edit controller (parameters, programs, panel).
#pragma once

#include "vst3/vst3_base.h"

namespace vst3 {

// Our own class identifiers ('Qmtw' 'Tarn' 'well' and 'Proc' or 'Ctrl'),
// built by the platform's rule like every other identifier, so that their
// text form is the same everywhere (Ardour's preset names hold it).
inline constexpr Uid kProcessorCid = makeUid(0x516D7477, 0x5461726E, 0x77656C6C, 0x50726F63);
inline constexpr Uid kControllerCid = makeUid(0x516D7477, 0x5461726E, 0x77656C6C, 0x4374726C);

// New instances, count 1; null when one could not be made.
FUnknown* createProcessor();
FUnknown* createController();

}  // namespace vst3
