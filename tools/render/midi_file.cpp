#include "tools/render/midi_file.h"

#include <smf.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

#include "tools/render/render_error.h"

namespace {

// Note off, note on and control change: what a VST 2 effect plays from; other
// channel messages (pitch bend, program change, aftertouch) are left out as well.
const uint8_t kDelivered[] = {0x80, 0x90, 0xB0};

// libsmf explains a bad file on stderr through glib's log; the renderer says it
// in its own one line instead.
void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

std::vector<TimedMidi> readMidiFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw RenderError("cannot open MIDI file '" + path + "': " + std::strerror(errno));
    static std::once_flag silenced;
    std::call_once(silenced, [] { g_log_set_default_handler(quiet, nullptr); });
    // libsmf does not free what it allocated for a file it cannot parse: a file
    // that is plainly no MIDI file (no "MThd" at its start) is refused before it.
    char magic[4] = {};
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    smf_t* smf = S_ISREG(st.st_mode) && std::memcmp(magic, "MThd", 4) == 0 ? smf_load(path.c_str()) : nullptr;
    if (!smf) throw RenderError("'" + path + "' is not a Standard MIDI File that can be read");
    std::vector<TimedMidi> messages;
    while (smf_event_t* event = smf_get_next_event(smf)) {
        if (smf_event_is_metadata(event) || event->midi_buffer_length != 3) continue;
        const uint8_t* b = event->midi_buffer;
        for (uint8_t status : kDelivered)
            if ((b[0] & 0xF0) == status) messages.push_back({event->time_seconds, {b[0], b[1], b[2]}});
    }
    smf_delete(smf);
    return messages;
}
