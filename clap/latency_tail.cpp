// clap.latency and clap.tail: no latency; the tail the engine computes for
// the settings in force, infinite while the tank is held.
#include <algorithm>

#include "clap/plugin.h"
#include "clap/thread_check.h"

namespace {

std::uint32_t latency(const clap_plugin*)
{
    return 0;
}

std::uint32_t tail(const clap_plugin* plugin)
{
    const std::int64_t frames = TarnwellClap::of(plugin).engine.tailFrames();
    if (frames == Engine::kTailInfinite)
        return kClapTailInfinite;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(frames, 0, kClapTailInfinite - 1));
}

}  // namespace

const clap_plugin_latency kTarnwellLatency = {onThread<ClapThread::main, latency>};
const clap_plugin_tail kTarnwellTail = {onThread<ClapThread::mainOrAudio, tail>};
