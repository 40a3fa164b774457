// PluginLibrary on POSIX systems: dlopen and dlsym.
#include <dlfcn.h>

#include "hosts/plugin_library.h"

namespace testhost {

// RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here rather than in a
// later call; RTLD_LOCAL keeps the library's symbols out of other libraries' lookups.
PluginLibrary::PluginLibrary(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!handle) {
        // dlerror can return null, so a fixed message stands in for the system's text.
        const char* text = dlerror();
        message = text ? text : "dlopen failed";
    }
}

PluginLibrary::~PluginLibrary()
{
    if (handle)
        dlclose(handle);
}

void* PluginLibrary::symbol(const char* name) const
{
    return handle ? dlsym(handle, name) : nullptr;
}
}  // namespace testhost
