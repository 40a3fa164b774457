/*
 * Connects an Engine to JACK. open creates the client without starting a server, and registers the
 * audio and MIDI ports. start passes the rate and block size to the engine, installs the
 * callbacks, activates the client and can connect physical ports. process runs on JACK's thread
 * each cycle: it splits the block at every accepted Program Change, so earlier frames play with
 * the old program, and hands other short messages to the engine, timed from the start of their
 * segment. shutdown sets the atomic flag that serverGone reads, and the destructor skips
 * deactivation once that flag is set.
 */
#include "standalone/jack_face.h"

#include <jack/midiport.h>

#include <algorithm>

namespace {

// The mask keeps the status byte's upper nibble, so a Program Change on any channel matches
// kProgramChange.
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kKindMask = 0xF0;

// libjack's own messages (such as "Cannot connect to server socket") would
// crowd out the one line the program says; it speaks for itself.
void quiet(const char*) { }

// The first physical ports of a kind (JackPortIsOutput: capture), or null.
const char** physicalPorts(jack_client_t* client, unsigned long flags)
{
    // JACK allocates the result as a null-terminated list, or returns null when no port matches.
    return jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | flags);
}

}  // namespace

std::unique_ptr<JackFace> JackFace::open(Engine& engine, const std::string& name, bool exact, std::string& why)
{
    // Set before jack_client_open so that the open itself prints nothing.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    const auto options = static_cast<jack_options_t>(JackNoStartServer | (exact ? JackUseExactName : 0));
    jack_client_t* client = jack_client_open(name.c_str(), options, &status);
    // jackd 2 refuses a name taken without saying why: a client JACK would rename tells.
    if (!client && exact && !(status & JackServerFailed)) {
        jack_status_t probeStatus{};
        if (jack_client_t* probe = jack_client_open(name.c_str(), JackNoStartServer, &probeStatus)) {
            jack_client_close(probe);
            status = static_cast<jack_status_t>(status | (probeStatus & JackNameNotUnique));
        }
    }
    if (!client) {
        // A server failure is reported first, even if other bits are set.
        if (status & JackServerFailed)
            why = "no JACK server is running: start one (jackd -d alsa, QjackCtl, or PipeWire's JACK) and try again";
        else if (status & JackNameNotUnique)
            why = "a JACK client named '" + name + "' exists already: give another with --name";
        else
            why = "the JACK server refused the client '" + name + "'";
        return nullptr;
    }
    std::unique_ptr<JackFace> face(new JackFace(engine, client));
    // On failure the unique_ptr destroys the face, which closes the client; active is still false,
    // so no deactivation is attempted.
    if (!face->registerPorts(why))
        return nullptr;
    return face;
}

JackFace::JackFace(Engine& e, jack_client_t* c) : engine(e), client(c) { }

JackFace::~JackFace()
{
    // Deactivates only a client that was activated and whose server is still there.
    if (active && !serverGone())
        jack_deactivate(client);
    jack_client_close(client);
}

bool JackFace::registerPorts(std::string& why)
{
    const char* const inNames[2] = {"in_1", "in_2"};
    const char* const outNames[2] = {"out_1", "out_2"};
    for (int c = 0; c < 2; ++c) {
        inputs[c] = jack_port_register(client, inNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        outputs[c] = jack_port_register(client, outNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    }
    midiIn = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // All five ports are registered before any is checked, and a single null port fails the whole
    // client.
    if (!inputs[0] || !inputs[1] || !outputs[0] || !outputs[1] || !midiIn) {
        why = "the JACK server refused the client's ports";
        return false;
    }
    return true;
}

bool JackFace::start(bool connect, std::string& why)
{
    // The engine computes the same for any block: a later change of JACK's block size needs nothing.
    engine.setSampleRate(jack_get_sample_rate(client));
    engine.setBlockSize(static_cast<std::int32_t>(jack_get_buffer_size(client)));
    engine.setActive(true);
    jack_set_process_callback(client, process, this);
    jack_on_info_shutdown(client, shutdown, this);
    if (jack_activate(client) != 0) {
        why = "the JACK server would not start the client";
        return false;
    }
    // Set only after a successful activation; the destructor relies on it.
    active = true;
    if (!connect)
        return true;
    // Inputs from the capture ports, outputs to the playback ports, in order.
    const char** capture = physicalPorts(client, JackPortIsOutput);
    const char** playback = physicalPorts(client, JackPortIsInput);
    for (int c = 0; c < 2; ++c) {
        // capture[0] is tested first because, in an empty list, capture[1] would lie past the
        // terminator. With a single port, capture[1] is the terminator, so only in_1 gets
        // connected.
        if (capture && capture[0] && capture[c])
            jack_connect(client, capture[c], jack_port_name(inputs[c]));
        if (playback && playback[0] && playback[c])
            jack_connect(client, jack_port_name(outputs[c]), playback[c]);
    }
    // JACK's port lists are released with jack_free.
    jack_free(capture);
    jack_free(playback);
    return true;
}

double JackFace::sampleRate() const
{
    return jack_get_sample_rate(client);
}

std::string JackFace::clientName() const
{
    return jack_get_client_name(client);
}

int JackFace::process(jack_nframes_t frames, void* arg)
{
    JackFace& self = *static_cast<JackFace*>(arg);
    const float* in[2];
    float* out[2];
    for (int c = 0; c < 2; ++c) {
        in[c] = static_cast<const float*>(jack_port_get_buffer(self.inputs[c], frames));
        out[c] = static_cast<float*>(jack_port_get_buffer(self.outputs[c], frames));
    }
    void* midi = jack_port_get_buffer(self.midiIn, frames);
    // done counts the frames already processed in this cycle; count counts the events gathered for
    // the next segment.
    const std::uint32_t available = jack_midi_get_event_count(midi);
    std::uint32_t done = 0;
    int count = 0;
    for (std::uint32_t i = 0; i < available; ++i) {
        jack_midi_event_t e;
        // The engine's messages are channel messages of up to three bytes; longer ones (SysEx) mean nothing to it.
        if (jack_midi_event_get(&e, midi, i) != 0 || e.size < 1 || e.size > 3)
            continue;
        // A Program Change chooses one of the programs from its frame on; other numbers are ignored.
        if ((e.buffer[0] & kKindMask) == kProgramChange) {
            // Only a two-byte message naming an existing program is used. For example, at frame
            // 100 of 256, frames 0 to 99 play with the events gathered so far before the program
            // changes.
            if (e.size == 2 && e.buffer[1] < kNumPrograms) {
                self.play(in, out, done, std::min<std::uint32_t>(e.time, frames), count);
                self.engine.selectProgram(e.buffer[1]);
            }
            continue;
        }
        // Events beyond kMaxEvents are dropped. Times are made relative to done: after a change at
        // 100, a note at 150 is passed as 50, and an earlier time becomes 0.
        if (count < kMaxEvents)
            self.events[count++] = EngineEvent::midiMessage(e.time >= done ? e.time - done : 0, e.buffer[0],
                                                            e.size > 1 ? e.buffer[1] : 0, e.size > 2 ? e.buffer[2] : 0);
    }
    // Plays the rest of the block; after a change at the last frame, nothing is left to play.
    self.play(in, out, done, frames, count);
    return 0;
}

void JackFace::play(const float* const* in, float* const* out, std::uint32_t& done, std::uint32_t upTo, int& count)
{
    // An empty segment leaves count untouched, so its events carry over to the next segment.
    if (upTo <= done)
        return;
    // Points at the first unprocessed frame of each channel.
    const float* segmentIn[2] = {in[0] + done, in[1] + done};
    float* segmentOut[2] = {out[0] + done, out[1] + done};
    engine.process(segmentIn, segmentOut, static_cast<std::int32_t>(upTo - done), events, count);
    done = upTo;
    count = 0;
}

void JackFace::shutdown(jack_status_t, const char*, void* arg)
{
    // Called by JACK when the client is shut down; it only raises the flag that the main loop
    // polls.
    static_cast<JackFace*>(arg)->gone.store(true, std::memory_order_relaxed);
}
