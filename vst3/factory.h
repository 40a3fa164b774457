// The plug-in factory: who makes the module, its two classes, and new
// instances of them.
#pragma once

#include "vst3/vst3_base.h"

namespace vst3 {

// The module's one factory, with a reference for the caller.
IPluginFactory* pluginFactory();

}  // namespace vst3
