/*
 * Puts a case into a CLAP instance: the chosen factory program through the preset-load extension,
 * then each edit and any engine other than kNewEngineKind as parameter events at frame 0 of one
 * silent 64-frame block.
 */
#include "tests/states/clap_setup.h"

#include <string>

#include "clap/abi/presets.h"
#include "clap/plugin.h"

namespace states {

bool setUpClap(claptest::Instance& instance, const StateCase& c)
{
    if (c.program >= 0) {
        const auto* load = instance.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
        // The program is named by its number as text, so program 6 is loaded by the key "6", with
        // no location path.
        if (!load->from_location(instance.plugin(), kClapPresetLocationPlugin, nullptr,
                                 std::to_string(c.program).c_str()))
            return false;
    }
    claptest::EventList events;
    for (const auto& [index, value] : c.edits)
        events.paramValue(0, static_cast<clap_id>(index), value);
    if (c.engine != kNewEngineKind)
        events.paramValue(0, kEngineKindParamId, valueOfEngineKind(c.engine));
    instance.render(claptest::Stereo(64), {64}, {{0, events}});
    return true;
}

}  // namespace states
