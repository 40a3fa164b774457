/*
 * Finds a VST 2 entry point among the exported names, in the order hosts try them, and calls it
 * with the host's callback to get the AEffect.
 */
#include "hosts/plugin_library.h"

namespace testhost {

PluginLibrary::EntryPoint PluginLibrary::entryPoint() const
{
    for (const char* name : {"VSTPluginMain", "main_macho", "main"}) {
        if (void* address = symbol(name))
            return reinterpret_cast<EntryPoint>(address);
    }
    return nullptr;
}

AEffect* PluginLibrary::instantiate(audioMasterCallback callback) const
{
    EntryPoint entry = entryPoint();
    return entry ? entry(callback) : nullptr;
}

}  // namespace testhost
