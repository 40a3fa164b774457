/*
 * Offers the ten factory programs as CLAP presets through a preset-discovery factory that has one
 * provider. The factory hands out one descriptor and builds a heap Provider that keeps the host's
 * indexer. Init declares one location inside the plug-in. Metadata then walks the programs and
 * gives each its name, with its number as the load key. Destroy frees the Provider.
 * programOfLoadKey turns such a key back into a program, so the keys written here are the ones the
 * preset-load side reads.
 */
#include "clap/factory_presets.h"

#include <cstring>
#include <new>

#include "clap/descriptor.h"
#include "engine/program.h"

namespace {

// The load key of program i is the decimal text of i; programOfLoadKey matches against this same
// table.
const char* const kLoadKeys[kNumPrograms] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

constexpr const char* kProviderName = TARNWELL_NAME " factory presets";

const clap_preset_discovery_provider_descriptor kProviderDescriptor = {
    kClapVersion, TARNWELL_CLAP_ID ".factory-presets", kProviderName, TARNWELL_VENDOR};

// The record comes first, and its provider_data points back at the whole Provider, so every
// callback finds the indexer through provider_data.
struct Provider {
    clap_preset_discovery_provider record;
    const clap_preset_discovery_indexer* indexer;
};

bool providerInit(const clap_preset_discovery_provider* provider)
{
    const auto* indexer = static_cast<const Provider*>(provider->provider_data)->indexer;
    const clap_preset_discovery_location location = {kClapPresetIsFactoryContent, kProviderName,
                                                     kClapPresetLocationPlugin, nullptr};
    // An indexer without declare_location makes init fail, so the host gets no provider that has
    // no location.
    return indexer->declare_location && indexer->declare_location(indexer, &location);
}

void providerDestroy(const clap_preset_discovery_provider* provider)
{
    delete static_cast<Provider*>(provider->provider_data);
}

bool providerMetadata(const clap_preset_discovery_provider*, std::uint32_t kind, const char* location,
                      const clap_preset_discovery_metadata_receiver* receiver)
{
    // Only the location declared in init is answered: the plug-in kind with a null location
    // string.
    if (kind != kClapPresetLocationPlugin || location || !receiver || !receiver->begin_preset)
        return false;
    const clap_universal_plugin_id plugin = {"clap", kTarnwellClapId};
    for (int program = 0; program < kNumPrograms; ++program) {
        // A false from begin_preset ends the walk early, yet the call still returns true.
        if (!receiver->begin_preset(receiver, kFactoryPrograms[program].name, kLoadKeys[program]))
            break;
        // Each optional receiver callback is skipped where the host left it null.
        if (receiver->add_plugin_id)
            receiver->add_plugin_id(receiver, &plugin);
        if (receiver->set_flags)
            receiver->set_flags(receiver, kClapPresetIsFactoryContent);
        if (receiver->add_creator)
            receiver->add_creator(receiver, TARNWELL_VENDOR);
    }
    return true;
}

const void* providerExtension(const clap_preset_discovery_provider*, const char*)
{
    return nullptr;
}

std::uint32_t providerCount(const clap_preset_discovery_factory*)
{
    return 1;
}

const clap_preset_discovery_provider_descriptor* providerDescriptor(const clap_preset_discovery_factory*,
                                                                    std::uint32_t index)
{
    return index == 0 ? &kProviderDescriptor : nullptr;
}

// Calls nothing of the indexer: declaring comes with init.
const clap_preset_discovery_provider* providerCreate(const clap_preset_discovery_factory*,
                                                     const clap_preset_discovery_indexer* indexer, const char* id)
{
    // Any id but the one descriptor's gives no provider.
    if (!indexer || !id || std::strcmp(id, kProviderDescriptor.id) != 0)
        return nullptr;
    Provider* made = new (std::nothrow) Provider;
    if (!made)
        return nullptr;
    // provider_data is made itself, so providerDestroy deletes the whole Provider and not just the
    // record.
    made->record = {&kProviderDescriptor, made, providerInit, providerDestroy, providerMetadata, providerExtension};
    made->indexer = indexer;
    return &made->record;
}

}  // namespace

const clap_preset_discovery_factory kTarnwellPresetFactory = {providerCount, providerDescriptor, providerCreate};

// A linear search with an exact comparison: "3" gives 3, while "03", "10" or an empty key give -1.
int programOfLoadKey(const char* key)
{
    if (!key)
        return -1;
    for (int program = 0; program < kNumPrograms; ++program)
        if (std::strcmp(key, kLoadKeys[program]) == 0)
            return program;
    return -1;
}
