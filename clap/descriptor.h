// Who the plug-in is to CLAP hosts: its one descriptor.
#pragma once

#include "clap/abi/core.h"

// Hosts save it in their projects: never change it.
inline constexpr const char* kTarnwellClapId = "com.quillmoor.tarnwell";

extern const clap_plugin_descriptor kTarnwellDescriptor;
