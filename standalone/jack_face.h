// The engine as a JACK client: ports in_1, in_2, out_1, out_2 and midi_in,
// the engine processing in JACK's process callback with each MIDI event at its
// frame, and a Program Change choosing the program from its frame on. The
// callback allocates, locks, waits and prints nothing; what crosses to the
// main thread is one atomic flag (and the engine's own program and values).
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <string>

#include "engine/engine.h"

class JackFace {
public:
    // Opens a client named `name` on the running server (JACK_DEFAULT_SERVER
    // chooses one), never starting one. With `exact`, a name taken is refused;
    // else JACK may give another (clientName() says which). Null, with `why`,
    // when none answers or the name is refused.
    static std::unique_ptr<JackFace> open(Engine& engine, const std::string& name, bool exact, std::string& why);
    ~JackFace();  // deactivates and closes the client
    JackFace(const JackFace&) = delete;
    JackFace& operator=(const JackFace&) = delete;

    // Starts processing; with `connect`, the inputs and outputs to the first
    // physical capture and playback ports. False, with `why`, when JACK refuses.
    bool start(bool connect, std::string& why);
    // The server stopped or threw the client out: nothing is processed any more.
    bool serverGone() const { return gone.load(std::memory_order_relaxed); }
    double sampleRate() const;
    std::string clientName() const;
    // The client itself, for the tests (a thread-init callback before start).
    jack_client_t* jackClient() const { return client; }

    // JACK's process callback, `self` the face.
    static int process(jack_nframes_t frames, void* self);

    // At most this many MIDI events of a cycle are played: far beyond what a
    // MIDI cable carries in any cycle JACK runs.
    static constexpr int kMaxEvents = 1024;

private:
    JackFace(Engine& engine, jack_client_t* client);
    bool registerPorts(std::string& why);
    // Processes frames [done, upTo) of the call with the events gathered for them.
    void play(const float* const* in, float* const* out, std::uint32_t& done, std::uint32_t upTo, int& count);
    static void shutdown(jack_status_t, const char*, void* self);

    Engine& engine;
    jack_client_t* client;
    jack_port_t* inputs[2] = {};
    jack_port_t* outputs[2] = {};
    jack_port_t* midiIn = nullptr;
    bool active = false;
    std::atomic<bool> gone{false};
    EngineEvent events[kMaxEvents];
};
