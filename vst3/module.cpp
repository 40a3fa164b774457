// The module's exports: hosts call the entry function after loading the
// library (ModuleEntry on Linux, InitDll on Windows), GetPluginFactory for the
// factory, and the exit function before unloading it.
#include "vst3/factory.h"

// Windows takes the exports from the module-definition file.
#if defined(_WIN32)
#define VST3_EXPORT extern "C"
#else
#define VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
// Entries and exits may come more than once; the factory is a static object, so
// the count only tells a stray exit from a matched one.
int entries = 0;

bool enter()
{
    ++entries;
    return true;
}

bool leave()
{
    if (entries == 0)
        return false;
    --entries;
    return true;
}
}  // namespace

#if defined(_WIN32)
VST3_EXPORT bool InitDll()
{
    return enter();
}

VST3_EXPORT bool ExitDll()
{
    return leave();
}
#else
VST3_EXPORT bool ModuleEntry(void*)
{
    return enter();
}

VST3_EXPORT bool ModuleExit()
{
    return leave();
}
#endif

VST3_EXPORT vst3::IPluginFactory* GetPluginFactory()
{
    return vst3::pluginFactory();
}
