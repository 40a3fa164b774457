// The module's exports: hosts call ModuleEntry after loading the library,
// GetPluginFactory for the factory, and ModuleExit before unloading it.
#include "vst3/factory.h"

#define VST3_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Entries and exits may come more than once; the factory is a static object, so
// the count only tells a stray exit from a matched one.
int entries = 0;
}  // namespace

VST3_EXPORT bool ModuleEntry(void*)
{
    ++entries;
    return true;
}

VST3_EXPORT bool ModuleExit()
{
    if (entries == 0)
        return false;
    --entries;
    return true;
}

VST3_EXPORT vst3::IPluginFactory* GetPluginFactory()
{
    return vst3::pluginFactory();
}
