// The ten programs as CLAP factory presets: found through the
// preset-discovery factory, loaded through clap.preset-load. Each preset lives
// inside the plug-in; its load key is the program's number.
#pragma once

#include "clap/abi/presets.h"

extern const clap_preset_discovery_factory kTarnwellPresetFactory;

// The program a load key names ("0" to "9"), or -1.
int programOfLoadKey(const char* key);
