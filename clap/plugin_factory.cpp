#include "clap/plugin_factory.h"

#include <cstring>

#include "clap/descriptor.h"
#include "clap/plugin.h"

namespace {

std::uint32_t pluginCount(const clap_plugin_factory*)
{
    return 1;
}

const clap_plugin_descriptor* pluginDescriptor(const clap_plugin_factory*, std::uint32_t index)
{
    return index == 0 ? &kTarnwellDescriptor : nullptr;
}

// Calls nothing of the host: it may not be ready for calls until init.
const clap_plugin* createPlugin(const clap_plugin_factory*, const clap_host* host, const char* pluginId)
{
    if (!host || !pluginId || std::strcmp(pluginId, kTarnwellClapId) != 0 || !clapVersionIsCompatible(host->version))
        return nullptr;
    return TarnwellClap::create(host);
}

}  // namespace

const clap_plugin_factory kTarnwellPluginFactory = {pluginCount, pluginDescriptor, createPlugin};
