// clap.audio-ports and clap.note-ports: a stereo main input and output, and
// one note input taking CLAP notes and MIDI.
#include <cstdio>

#include "clap/abi/ports.h"
#include "clap/plugin.h"
#include "clap/thread_check.h"

namespace {

// The count is the same for both directions: one audio port in and one out, whatever the direction
// flag says.
std::uint32_t audioPortCount(const clap_plugin*, bool)
{
    return 1;
}

// Only index 0 exists, so any other index, or a null info, is refused. The info is zeroed first so
// that every field not set below reads as zero.
bool audioPort(const clap_plugin*, std::uint32_t index, bool isInput, clap_audio_port_info* info)
{
    if (index != 0 || !info)
        return false;
    *info = clap_audio_port_info{};
    info->id = 0;
    std::snprintf(info->name, sizeof info->name, "%s", isInput ? "Input" : "Output");
    info->flags = kClapAudioPortIsMain;
    info->channel_count = 2;
    info->port_type = kClapPortStereo;
    // Both ports carry id 0, so each one names the other direction's port as its pair for in-place
    // processing.
    info->in_place_pair = 0;
    return true;
}

std::uint32_t notePortCount(const clap_plugin*, bool isInput)
{
    // Only an input note port exists; asked for outputs, the host gets zero.
    return isInput ? 1 : 0;
}

bool notePort(const clap_plugin*, std::uint32_t index, bool isInput, clap_note_port_info* info)
{
    // The index, the direction and the pointer are checked together, so output queries fail even
    // at index 0.
    if (index != 0 || !isInput || !info)
        return false;
    *info = clap_note_port_info{};
    info->id = 0;
    info->supported_dialects = kClapNoteDialectClap | kClapNoteDialectMidi;
    info->preferred_dialect = kClapNoteDialectMidi;
    std::snprintf(info->name, sizeof info->name, "%s", "MIDI In");
    return true;
}

}  // namespace

// Each callback is wrapped by onThread, so checking builds stop the process when the host calls
// one off the main thread.
const clap_plugin_audio_ports kTarnwellAudioPorts = {onThread<ClapThread::main, audioPortCount>,
                                                     onThread<ClapThread::main, audioPort>};
const clap_plugin_note_ports kTarnwellNotePorts = {onThread<ClapThread::main, notePortCount>,
                                                   onThread<ClapThread::main, notePort>};
