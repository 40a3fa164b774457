// A plug-in library loaded as a host loads it: dlopen (LoadLibrary on Windows),
// its symbols, and a VST 2 plug-in's entry point under the names hosts use
// (VSTPluginMain, then main_macho, then main). For the tests and the
// benchmarks alike.
#pragma once

#include <string>

#include "frame/aeffect.h"

namespace testhost {

class PluginLibrary {
public:
    typedef AEffect* (*EntryPoint)(audioMasterCallback);

    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool isLoaded() const { return handle != nullptr; }
    const std::string& error() const { return message; }  // the system's reason when loading failed

    void* symbol(const char* name) const;          // null when not exported
    void* systemHandle() const { return handle; }  // dlopen's handle, or the HMODULE
    EntryPoint entryPoint() const;                 // null when none of the three names is exported
    // The entry point's answer for this host callback; null without an entry point.
    AEffect* instantiate(audioMasterCallback callback) const;

private:
    void* handle;
    std::string message;
};

}  // namespace testhost
