// PluginLibrary on Windows: LoadLibrary and GetProcAddress.
#include <windows.h>

#include "hosts/plugin_library.h"

namespace testhost {

PluginLibrary::PluginLibrary(const std::string& path) : handle(LoadLibraryA(path.c_str()))
{
    // Windows reports only a numeric code here, and the message keeps it in decimal.
    if (!handle)
        message = "LoadLibrary failed with error " + std::to_string(GetLastError());
}

PluginLibrary::~PluginLibrary()
{
    // Only a loaded module is freed, so a failed load needs no cleanup.
    if (handle)
        FreeLibrary(static_cast<HMODULE>(handle));
}

void* PluginLibrary::symbol(const char* name) const
{
    // GetProcAddress returns a function-pointer type; it is cast to void* to match the POSIX
    // signature.
    return handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)) : nullptr;
}

}  // namespace testhost
