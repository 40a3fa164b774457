// Who the plug-in is to CLAP hosts: its one descriptor.
#pragma once

#include "clap/abi/core.h"
#include "tarnwell_identity.h"

// Hosts save it in their projects: never change it.
inline constexpr const char* kTarnwellClapId = TARNWELL_CLAP_ID;

extern const clap_plugin_descriptor kTarnwellDescriptor;
