// clap.preset-load: a factory preset chosen in the host's browser.
#include "clap/factory_presets.h"
#include "clap/plugin.h"
#include "clap/thread_check.h"
#include "tarnwell_identity.h"

namespace {

// Only a preset stored in the plug-in (kind plugin, no location) is known. Its key maps through
// programOfLoadKey, and a negative result means no such preset. Any other request is reported
// through the host's preset-load extension, when it has one, and refused.
bool fromLocation(const clap_plugin* plugin, std::uint32_t kind, const char* location, const char* key)
{
    TarnwellClap& self = TarnwellClap::of(plugin);
    const int program = kind == kClapPresetLocationPlugin && !location ? programOfLoadKey(key) : -1;
    const clap_host_preset_load* host = self.hostPresetLoad;
    if (program < 0) {
        if (host)
            host->on_error(self.host, kind, location, key, 0, TARNWELL_NAME " has no such preset");
        return false;
    }
    self.engine.selectProgram(program);
    // The program changes parameter values, so the host is told before loaded is reported.
    self.valuesChangedByPlugin();
    if (host)
        host->loaded(self.host, kind, location, key);
    return true;
}

}  // namespace

const clap_plugin_preset_load kTarnwellPresetLoad = {onThread<ClapThread::main, fromLocation>};
