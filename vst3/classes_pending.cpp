// The classes arrive with the engine.
#include "vst3/classes.h"

namespace vst3 {
FUnknown* createProcessor() { return nullptr; }
FUnknown* createController() { return nullptr; }
}  // namespace vst3
