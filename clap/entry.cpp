// The one symbol Tarnwell.clap exports: the entry hosts look up by name.
#include <atomic>
#include <cstring>

#include "clap/abi/core.h"
#include "clap/factory_presets.h"
#include "clap/plugin_factory.h"

namespace {

// Hosts may pair init and deinit more than once; only the count matters, as
// nothing is set up on the first init or torn down on the last deinit.
std::atomic<int> initCount{0};

bool entryInit(const char*)
{
    initCount.fetch_add(1);
    return true;
}

void entryDeinit()
{
    int count = initCount.load();
    while (count > 0 && !initCount.compare_exchange_weak(count, count - 1)) {
    }
}

struct FactoryEntry {
    const char* id;
    const void* factory;
};

const FactoryEntry kFactories[] = {
    {kClapPluginFactoryId, &kTarnwellPluginFactory},
    {kClapPresetDiscoveryFactoryId, &kTarnwellPresetFactory},
    {kClapPresetDiscoveryFactoryIdCompat, &kTarnwellPresetFactory},
};

const void* entryFactory(const char* id)
{
    if (!id || initCount.load() == 0)
        return nullptr;
    for (const FactoryEntry& entry : kFactories)
        if (std::strcmp(entry.id, id) == 0)
            return entry.factory;
    return nullptr;
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) extern const clap_plugin_entry clap_entry;
const clap_plugin_entry clap_entry = {kClapVersion, entryInit, entryDeinit, entryFactory};
}
