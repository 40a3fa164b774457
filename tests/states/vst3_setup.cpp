/*
 * Sets a StateCase up in a VST 3 instance through parameter changes sent in processing calls of no
 * frames, as a host would. The program goes out in a call of its own before the edits, bypass and
 * engine are queued together.
 */
#include "tests/states/vst3_setup.h"

#include "vst3/parameter_ids.h"

namespace states {

namespace {

// The changes so far, as a host sends them.
bool flush(vst3test::Instance& plugin)
{
    vst3::ProcessData data{};
    data.symbolicSampleSize = vst3::kSample32;
    data.inputParameterChanges = &plugin.changes;
    const bool done = plugin.processor->process(data) == vst3::kResultOk;
    // Cleared whether or not the call succeeded, so a failed flush leaves nothing queued for a
    // later one.
    plugin.changes.clear();
    return done;
}

}  // namespace

bool setUpVst3(vst3test::Instance& plugin, const StateCase& c)
{
    if (c.program >= 0) {
        // Program p is sent normalized as p / kProgramSteps.
        plugin.changes.add(vst3::kProgramId, 0, c.program / static_cast<double>(vst3::kProgramSteps));
        if (!flush(plugin))
            return false;
    }
    for (const auto& [index, value] : c.edits)
        plugin.changes.add(static_cast<vst3::ParamID>(index), 0, value);
    if (c.bypass)
        plugin.changes.add(vst3::kBypassId, 0, 1.0);
    // The default engine needs no change; only another kind is sent.
    if (c.engine != kNewEngineKind)
        plugin.changes.add(vst3::kEngineKindId, 0, valueOfEngineKind(c.engine));
    return flush(plugin);
}

}  // namespace states
