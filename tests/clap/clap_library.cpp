#include "tests/clap/clap_library.h"

#include <dlfcn.h>

namespace claptest {

ClapLibrary::ClapLibrary(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!handle) {
        const char* text = dlerror();
        // dlerror may return null, hence the fallback text.
        failure = text ? text : "dlopen failed";
        return;
    }
    clapEntry = static_cast<const clap_plugin_entry*>(dlsym(handle, "clap_entry"));
    if (!clapEntry) {
        failure = "no clap_entry";
    } else if (!clapVersionIsCompatible(clapEntry->version)) {
        failure = "incompatible CLAP version";
    } else if (!clapEntry->init || !clapEntry->deinit || !clapEntry->get_factory) {
        failure = "clap_entry lacks a function";
    } else if (!clapEntry->init(path.c_str())) {
        failure = "init failed";
    } else {
        initialised = true;
    }
}

ClapLibrary::~ClapLibrary()
{
    // deinit runs only after a successful init, and before dlclose unmaps the code it lives in.
    if (initialised)
        clapEntry->deinit();
    if (handle)
        dlclose(handle);
}

const void* ClapLibrary::factory(const char* id) const
{
    return initialised ? clapEntry->get_factory(id) : nullptr;
}

const clap_plugin_factory* ClapLibrary::pluginFactory() const
{
    return static_cast<const clap_plugin_factory*>(factory(kClapPluginFactoryId));
}

}  // namespace claptest
