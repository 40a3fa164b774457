// The plug-in factory: one plug-in, Tarnwell.
#pragma once

#include "clap/abi/core.h"

extern const clap_plugin_factory kTarnwellPluginFactory;
