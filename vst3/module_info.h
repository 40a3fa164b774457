// moduleinfo.json, the text hosts read from a bundle's Contents/Resources to
// list its classes without loading the module: made from what a factory answers.
#pragma once

#include <string>

#include "vst3/vst3_base.h"

namespace vst3 {

// The 32 hex digits hosts write an identifier as: its four words, read back in
// this platform's byte order (see makeUid), so the same on every platform.
std::string uidText(const char* bytes);

// The module's description: its name and version, the factory's information and
// every class it reports.
std::string moduleInfoJson(IPluginFactory2* factory, const std::string& name, const std::string& version);

}  // namespace vst3
