/*
 * Loads a plug-in file and brings clap_entry up step by step, stopping at the first step that
 * fails and keeping its reason. deinit runs only when init succeeded, and factory lookups give
 * null until then.
 */
#include "hosts/clap/clap_library.h"

namespace claptest {

ClapLibrary::ClapLibrary(const std::string& path) : library(path)
{
    if (!library.isLoaded()) {
        failure = library.error();
        return;
    }
    clapEntry = static_cast<const clap_plugin_entry*>(library.symbol("clap_entry"));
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
    if (initialised)
        clapEntry->deinit();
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
