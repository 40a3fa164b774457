// A CLAP plug-in file loaded as a host loads it: the library loaded, clap_entry
// looked up by name, its version checked, init with the file's path; deinit
// and the library closed when it goes.
#pragma once

#include <string>

#include "clap/abi/core.h"
#include "hosts/plugin_library.h"

namespace claptest {

class ClapLibrary {
public:
    explicit ClapLibrary(const std::string& path);
    ~ClapLibrary();
    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

    // False, with error() saying why, when any step failed.
    bool ok() const { return initialised; }
    const std::string& error() const { return failure; }

    const clap_plugin_entry* entry() const { return clapEntry; }
    const clap_plugin_factory* pluginFactory() const;
    const void* factory(const char* id) const;

private:
    testhost::PluginLibrary library;
    const clap_plugin_entry* clapEntry = nullptr;
    bool initialised = false;
    std::string failure;
};

}  // namespace claptest
