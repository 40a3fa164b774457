// A plug-in instance driven only through its binary interface, as a host does:
// the library loaded, the entry point called, the instance opened at 44.1 kHz
// and switched on; then the record's function pointers.
#pragma once

#include <string>

#include "frame/aeffect.h"
#include "tests/host/test_host.h"

namespace testhost {

class LoadedPlugin {
public:
    // Check ok(); the callback defaults to the quiet host.
    explicit LoadedPlugin(const std::string& path, audioMasterCallback callback = quietHostCallback);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    bool ok() const { return effect != nullptr; }
    const std::string& error() const { return failure; }
    AEffect* record() const { return effect; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);
    void processReplacing(float** in, float** out, VstInt32 frames);
    void process(float** in, float** out, VstInt32 frames);
    // Switched off and effClose; the record is gone afterwards.
    void close();

private:
    PluginLibrary library;
    std::string failure;
    AEffect* effect = nullptr;
};

}  // namespace testhost
