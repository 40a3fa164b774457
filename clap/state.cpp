// clap.state: the engine's saved state through the host's streams, which
// may move fewer bytes per call than asked.
#include <cstdint>
#include <new>
#include <vector>

#include "clap/plugin.h"
#include "engine/state.h"

namespace {

// A stream may take fewer bytes than offered, so writing loops until all are out. A write of zero
// or fewer bytes, or one claiming more than remained, fails the save, as does running out of
// memory in saveState.
bool stateSave(const clap_plugin* plugin, const clap_ostream* stream)
{
    if (!stream || !stream->write)
        return false;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = TarnwellClap::of(plugin).engine.saveState();
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t wrote = stream->write(stream, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0 || static_cast<std::uint64_t>(wrote) > bytes.size() - done)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool stateLoad(const clap_plugin* plugin, const clap_istream* stream)
{
    if (!stream || !stream->read)
        return false;
    TarnwellClap& self = TarnwellClap::of(plugin);
    std::vector<std::uint8_t> bytes;
    try {
        // The buffer has one byte beyond kLongestState: filling it proves the state is too long,
        // and it is rejected rather than cut short.
        bytes.resize(kLongestState + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t size = 0;
    for (;;) {
        const std::int64_t read = stream->read(stream, bytes.data() + size, bytes.size() - size);
        // A read of zero bytes marks the end of the stream; a negative read, or one beyond the
        // space offered, is an error.
        if (read == 0)
            break;
        if (read < 0 || static_cast<std::uint64_t>(read) > bytes.size() - size)
            return false;
        size += static_cast<std::size_t>(read);
        if (size == bytes.size())
            return false;
    }
    // A state the engine rejects returns false before the host is told anything changed.
    if (!self.engine.loadState(bytes.data(), size))
        return false;
    self.valuesChangedByPlugin();
    return true;
}

}  // namespace

const clap_plugin_state kTarnwellState = {stateSave, stateLoad};
