#include "tools/render/midi_file.h"

#include <smf.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "tools/render/progress.h"
#include "words/render_error.h"

namespace {

// Note off, note on and control change: what a VST 2 effect plays from; other
// channel messages (pitch bend, program change, aftertouch) are left out as well.
const uint8_t kDelivered[] = {0x80, 0x90, 0xB0};

// libsmf explains a bad file on stderr through glib's log; the renderer says it
// in its own one line instead. A file cut short is read as far as it goes, and
// libsmf says "truncat..." of it: noted here.
bool gTruncated = false;
void quiet(const gchar*, GLogLevelFlags, const gchar* message, gpointer)
{
    if (message && std::strstr(message, "truncat"))
        gTruncated = true;
}

}  // namespace

std::vector<TimedMidi> readMidiFile(const std::string& path)
{
    struct stat st { };
    if (stat(path.c_str(), &st) != 0)
        throw RenderError("cannot open MIDI file '" + path + "': " + std::strerror(errno));
    static std::once_flag silenced;
    std::call_once(silenced, [] { g_log_set_default_handler(quiet, nullptr); });
    // libsmf does not free what it allocated for a file it cannot parse: a file
    // that is plainly no MIDI file (no "MThd" at its start) is refused before it.
    std::vector<char> bytes;
    if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // libsmf reads past the end of a chunk whose length runs past the file's end: such a
    // chunk is given the length the file still holds, and the file counts as cut short.
    gTruncated = false;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) {
            bytes.resize(at);
            gTruncated = true;
            break;
        }
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at + 4);
        const size_t length = (size_t{b[0]} << 24) | (size_t{b[1]} << 16) | (size_t{b[2]} << 8) | b[3];
        if (length > bytes.size() - at - 8) {
            const size_t held = bytes.size() - at - 8;
            for (int i = 0; i < 4; ++i)
                bytes[at + 4 + i] = static_cast<char>((held >> (24 - 8 * i)) & 0xFF);
            gTruncated = true;
            break;
        }
        at += 8 + length;
    }
    smf_t* smf = bytes.size() >= 14 && std::memcmp(bytes.data(), "MThd", 4) == 0
                     ? smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()))
                     : nullptr;
    if (!smf)
        throw RenderError("'" + path + "' is not a Standard MIDI File that can be read");
    std::vector<TimedMidi> messages;
    while (smf_event_t* event = smf_get_next_event(smf)) {
        if (smf_event_is_metadata(event) || event->midi_buffer_length != 3)
            continue;
        const uint8_t* b = event->midi_buffer;
        for (uint8_t status : kDelivered)
            if ((b[0] & 0xF0) == status)
                messages.push_back({event->time_seconds, {b[0], b[1], b[2]}});
    }
    smf_delete(smf);
    if (gTruncated) {
        // The notes the damaged file leaves on end where it breaks off, rather than hold the effect.
        const double end = messages.empty() ? 0.0 : messages.back().seconds;
        std::map<std::pair<int, int>, int> on;  // (channel, note): notes on
        for (const auto& m : messages) {
            const int kind = m.bytes[0] & 0xF0, key = m.bytes[0] & 0x0F;
            if (kind == 0x90 && m.bytes[2] > 0)
                ++on[{key, m.bytes[1]}];
            else if ((kind == 0x80 || kind == 0x90) && on[{key, m.bytes[1]}] > 0)
                --on[{key, m.bytes[1]}];
        }
        int ended = 0;
        for (const auto& [note, count] : on)
            for (int i = 0; i < count; ++i, ++ended)
                messages.push_back(
                    {end, {static_cast<uint8_t>(0x80 | note.first), static_cast<uint8_t>(note.second), 0}});
        char text[160];
        std::snprintf(text, sizeof text, "' is cut short: it is played as far as it goes (%.2f s)%s", end,
                      ended == 0   ? ""
                      : ended == 1 ? ", and the note left on there is ended"
                                   : ", and the notes left on there are ended");
        say(stderr, "warning: MIDI file '" + path + text);
    }
    return messages;
}
