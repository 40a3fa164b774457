// The process callback allocates nothing: tarnwell's JACK face in this process,
// its process thread watched by the allocation trap from its start, played
// audio and MIDI by a test client while the main thread changes parameters.
#include <gtest/gtest.h>
#include <jack/midiport.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "standalone/jack_face.h"
#include "tests/host/allocation_trap.h"
#include "tests/standalone/standalone_kit.h"

namespace standalone_test {
namespace {

std::atomic<int> watchedThreads{0};

// Every allocation the process thread makes from its start, counted; JACK's
// other threads of the client (its notifications) are not the audio path.
void watchThread(void* client)
{
    if (!pthread_equal(pthread_self(), jack_client_thread_id(static_cast<jack_client_t*>(client))))
        return;
    static thread_local allocation_trap::Watch* watch = new allocation_trap::Watch();
    (void)watch;
    ++watchedThreads;
}

struct Feeder {
    jack_port_t* audio[2] = {};
    jack_port_t* midi = nullptr;
    std::atomic<long> cycles{0};
};

// Noise-like audio, a note on or off, a Program Change (now and then of a
// number that chooses none) and the modulation wheel every cycle.
int feed(jack_nframes_t frames, void* arg)
{
    Feeder& f = *static_cast<Feeder*>(arg);
    const long cycle = f.cycles.fetch_add(1);
    for (auto* port : f.audio) {
        float* out = static_cast<float*>(jack_port_get_buffer(port, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
            out[i] = static_cast<float>((cycle * 7919 + i * 104729) % 2001) / 1000.0f - 1.0f;
    }
    void* midi = jack_port_get_buffer(f.midi, frames);
    jack_midi_clear_buffer(midi);
    const unsigned char note[3] = {static_cast<unsigned char>(cycle % 2 ? 0x80 : 0x90), 60, 100};
    jack_midi_event_write(midi, frames / 2, note, 3);
    const unsigned char change[2] = {0xC0, static_cast<unsigned char>(cycle % 12)};
    jack_midi_event_write(midi, frames / 2 + 1, change, 2);
    const unsigned char wheel[3] = {0xB0, 1, static_cast<unsigned char>(cycle % 128)};
    jack_midi_event_write(midi, frames - 1, wheel, 3);
    return 0;
}

TEST(StandaloneAllocation, TheProcessCallbackAllocatesNothing)
{
    if (!allocation_trap::available())
        GTEST_SKIP() << "the allocation trap is in the release build only";
    if (jackServer().empty())
        GTEST_SKIP() << "no JACK server at JACK_DEFAULT_SERVER (scripts/test starts one)";
    Engine engine;
    std::string why;
    const std::string name = "alloc-" + std::to_string(getpid());
    auto face = JackFace::open(engine, name, true, why);
    ASSERT_TRUE(face) << why;
    jack_set_thread_init_callback(face->jackClient(), watchThread, face->jackClient());
    ASSERT_TRUE(face->start(false, why)) << why;

    jack_status_t status{};
    jack_client_t* feeder =
        jack_client_open(("feeder-" + std::to_string(getpid())).c_str(), JackNoStartServer, &status);
    ASSERT_TRUE(feeder);
    Feeder f;
    f.audio[0] = jack_port_register(feeder, "1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    f.audio[1] = jack_port_register(feeder, "2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    f.midi = jack_port_register(feeder, "midi", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(feeder, feed, &f);
    ASSERT_EQ(jack_activate(feeder), 0);
    const std::string from = jack_get_client_name(feeder);
    jack_connect(feeder, (from + ":1").c_str(), (name + ":in_1").c_str());
    jack_connect(feeder, (from + ":2").c_str(), (name + ":in_2").c_str());
    jack_connect(feeder, (from + ":midi").c_str(), (name + ":midi_in").c_str());

    // Past the thread's start; then a second of cycles, programs and parameters changing meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = allocation_trap::allocations() + allocation_trap::releases();
    const long cyclesBefore = f.cycles.load();
    for (int i = 0; i < 50; ++i) {
        engine.selectProgram(i % kNumPrograms);
        engine.setParameter(kPreDelay, static_cast<float>(i % 10) / 10.0f);
        engine.setParameter(kMode, i % 2 ? 1.0f : 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const long after = allocation_trap::allocations() + allocation_trap::releases();
    EXPECT_EQ(watchedThreads.load(), 1);
    EXPECT_GT(f.cycles.load() - cyclesBefore, 20);
    EXPECT_EQ(after, before);
    jack_deactivate(feeder);
    jack_client_close(feeder);
    face.reset();
}

}  // namespace
}  // namespace standalone_test
