/*
 * Plays half a second of seeded stereo noise and one MIDI note into a running JACK client through
 * a player client, records that client's two outputs through a recorder client, and checks the
 * recording against offline renders of the same input. The constructor fills the noise, opens both
 * clients, registers their ports and callbacks and notes the frame time. matchesRenderer then
 * connects the graph, arms the player, waits for a full recording, and renders again with a
 * growing lead of silence until one render matches bit for bit. Loop is the state the two process
 * callbacks share with the test thread: the player sets `start` once, the recorder reads it, and
 * `recorded` and `xruns` report progress back.
 */
#include "tests/standalone/sound_check.h"

#include <jack/midiport.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include "tests/host/command.h"
#include "tests/standalone/standalone_kit.h"

namespace standalone_test {

namespace {

// Written into the WAV header and the basis of the MIDI file's one-tick-per-frame timing; the
// callbacks treat frame times as plain sample counts at this rate.
constexpr int kRate = 44100;
// 22050 frames: the length of the noise, of each recording channel and of the span that is
// compared.
constexpr std::int64_t kFrames = kRate / 2;
// A note held from 0.1 s to 0.3 s: the tank holds and the wet path opens and closes.
constexpr std::int64_t kNoteOn = kRate / 10;
// 13230 frames, while kNoteOn is 4410; both count from the first frame of noise.
constexpr std::int64_t kNoteOff = 3 * kRate / 10;
// Short names of the player's outputs and the recorder's inputs; matchesRenderer builds full names
// such as player + ":1" from these same strings.
const char* const kChannels[2] = {"1", "2"};

// An event placed by its frame offset from the noise's first frame, with its three raw MIDI bytes.
struct Midi {
    std::int64_t frame;
    std::array<std::uint8_t, 3> bytes;
};
// Kept in ascending frame order: midiFile writes each delta as the gap from the previous event,
// and an earlier frame would wrap when cast to uint32.
const Midi kMidi[] = {{kNoteOn, {0x90, 60, 100}}, {kNoteOff, {0x80, 60, 0}}};

}  // namespace

// Shared between the test and the two clients' process callbacks, which only
// read and write what was allocated before they started.
struct Loop {
    // Owns the two audio outputs, the MIDI output and the xrun callback; its frame clock also
    // stamps `start`.
    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* out[2] = {};
    jack_port_t* midiOut = nullptr;
    jack_port_t* in[2] = {};
    // kFrames samples per channel, filled before either client is activated, so the callbacks only
    // read them.
    std::vector<float> noise[2];
    // Preset to NaN for every frame, so any frame the recorder never wrote cannot compare equal to
    // a render.
    std::vector<float> recording[2];
    // Set by the test thread once the connections are made; the player's next cycle stamps
    // `start`.
    std::atomic<bool> armed{false};
    std::atomic<std::int64_t> start{-1};  // the frame time the noise starts at
    // One past the last frame stored, capped at kFrames; the test thread waits for it to reach
    // kFrames.
    std::atomic<std::int64_t> recorded{0};
    std::atomic<int> xruns{0};  // since the noise was armed
};

namespace {

// Each cycle clears the MIDI buffer and fills both outputs. Once armed, the first cycle stamps its
// own frame time as `start`, and every later cycle plays the noise from offset now - start, with
// zeros before and after it. Example: block 256 and start 1000; at now 1256, pos is 256 and
// noise[256..511] is written.
int play(jack_nframes_t frames, void* arg)
{
    Loop& s = *static_cast<Loop*>(arg);
    void* midi = jack_port_get_buffer(s.midiOut, frames);
    // Cleared every cycle, before any write, because JACK's MIDI API asks this of an output
    // buffer, even in cycles that carry no events.
    jack_midi_clear_buffer(midi);
    float* out[2] = {static_cast<float*>(jack_port_get_buffer(s.out[0], frames)),
                     static_cast<float*>(jack_port_get_buffer(s.out[1], frames))};
    // The frame time at the start of the current cycle, so `start` and `pos` stay block-aligned;
    // the recorder, running in the same cycle, reads the same value.
    const std::int64_t now = jack_last_frame_time(s.player);
    std::int64_t start = s.start.load();
    if (start < 0 && s.armed.load())
        s.start.store(start = now);
    const std::int64_t pos = start < 0 ? -1 : now - start;
    for (int c = 0; c < 2; ++c)
        for (jack_nframes_t i = 0; i < frames; ++i)
            out[c][i] = pos >= 0 && pos + i < kFrames ? s.noise[c][pos + i] : 0.0f;
    if (pos >= 0)
        for (const Midi& m : kMidi)
            if (m.frame >= pos && m.frame < pos + frames)
                jack_midi_event_write(midi, static_cast<jack_nframes_t>(m.frame - pos), m.bytes.data(), 3);
    return 0;
}

// Counts only after arming, so xruns during setup and connection never fail a check.
int xrun(void* arg)
{
    Loop& s = *static_cast<Loop*>(arg);
    if (s.armed.load())
        ++s.xruns;
    return 0;
}

// Stores each input frame at its offset from `start`. Since both clients share a cycle, buffer
// index i holds what the client under test produced for noise frame pos + i. Nothing is stored
// until the player has stamped `start`.
int record(jack_nframes_t frames, void* arg)
{
    Loop& s = *static_cast<Loop*>(arg);
    const std::int64_t start = s.start.load();
    if (start < 0)
        return 0;
    const std::int64_t pos = jack_last_frame_time(s.recorder) - start;
    for (int c = 0; c < 2; ++c) {
        const float* in = static_cast<const float*>(jack_port_get_buffer(s.in[c], frames));
        // Frames past kFrames are dropped, so the last block may be stored only in part.
        for (jack_nframes_t i = 0; i < frames && pos + i < kFrames; ++i)
            s.recording[c][pos + i] = in[i];
    }
    s.recorded.store(std::min<std::int64_t>(pos + frames, kFrames));
    return 0;
}

// Big-endian writer of the low `bytes` bytes, the byte order of a MIDI file's headers; for
// example, put32(b, 22050, 2) appends 0x56 0x22.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes = 4)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Little-endian writer of the low `bytes` bytes, the byte order of RIFF fields.
void putLittle(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Writes a MIDI variable-length quantity: 7-bit groups, most significant first, with the high bit
// set on every byte but the last. Example: 4410 = 34 * 128 + 58 gives 0xA2 0x3A. Five groups hold
// 35 bits, so any uint32 fits.
void putDelta(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n-- > 0)
        b.push_back(static_cast<std::uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

// A Standard MIDI File whose ticks are frames: 500000 us per quarter note and
// 22050 ticks to the quarter note, one tick 1/44100 s.
std::vector<std::uint8_t> midiFile(std::int64_t offset)
{
    std::vector<std::uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    std::int64_t at = 0;
    for (const Midi& m : kMidi) {
        // Each delta is the gap from the previous event, so the first note lands at offset +
        // kNoteOn. With offset 512 the deltas are 4922 and 8820.
        putDelta(track, static_cast<std::uint32_t>(offset + m.frame - at));
        at = offset + m.frame;
        track.insert(track.end(), m.bytes.begin(), m.bytes.end());
    }
    // Every track must end with an end-of-track meta event.
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
    // MThd body: length 6, format 0, one track, then the division of ticks per quarter note.
    put32(file, 6);
    put32(file, 0, 2);
    put32(file, 1, 2);
    put32(file, 22050, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The chunk length is taken only after every event has been appended to `track`.
    put32(file, static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// 32-bit float stereo WAV: `silence` frames of +0.0, then the noise.
std::vector<std::uint8_t> waveFile(const Loop& s, std::int64_t silence)
{
    // Each frame takes 8 bytes: two channels of 4-byte floats.
    const std::uint32_t frames = static_cast<std::uint32_t>(silence + kFrames);
    std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts the 36 header bytes after this field plus the data; with no silence
    // that is 36 + 176400.
    putLittle(b, 36 + frames * 8, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittle(b, 16, 4);
    putLittle(b, 3, 2);  // IEEE float
    putLittle(b, 2, 2);
    putLittle(b, kRate, 4);
    // Byte rate and block align follow from 2 channels of 4 bytes each.
    putLittle(b, kRate * 8, 4);
    putLittle(b, 8, 2);
    putLittle(b, 32, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    putLittle(b, frames * 8, 4);
    // Negative indices are the leading silence; index 0 is the first noise frame.
    for (std::int64_t i = -silence; i < kFrames; ++i)
        for (int c = 0; c < 2; ++c) {
            std::uint32_t bits;
            const float v = i < 0 ? 0.0f : s.noise[c][i];
            // Copying the bits keeps each float exactly as the player sent it, including the sign
            // of +0.0.
            std::memcpy(&bits, &v, 4);
            putLittle(b, bits, 4);
        }
    return b;
}

// The samples of a 32-bit float stereo WAV, interleaved.
std::vector<float> samplesOf(const std::vector<std::uint8_t>& wav)
{
    // Skips the 12-byte RIFF/WAVE header and walks the chunks, padding odd sizes to even as RIFF
    // does. It returns the first data chunk that fits in the file; otherwise it returns empty,
    // which the caller reports as a wrong frame count.
    std::size_t at = 12;
    while (at + 8 <= wav.size()) {
        std::uint32_t size;
        std::memcpy(&size, &wav[at + 4], 4);
        if (std::memcmp(&wav[at], "data", 4) == 0 && at + 8 + size <= wav.size()) {
            std::vector<float> samples(size / 4);
            std::memcpy(samples.data(), &wav[at + 8], samples.size() * 4);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

}  // namespace

// A linear congruential generator; the second channel continues the first's sequence, so the
// channels differ. Each value is scaled from signed 32-bit to [-0.5, 0.5). The seed is fixed, so
// waveFile writes the same noise the player sent.
SoundCheck::SoundCheck() : s(std::make_unique<Loop>())
{
    std::uint32_t seed = 12345;
    for (auto& channel : s->noise)
        for (std::int64_t i = 0; i < kFrames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            channel.push_back(static_cast<float>(static_cast<std::int32_t>(seed)) * (0.5f / 2147483648.0f));
        }
    for (auto& channel : s->recording)
        channel.assign(kFrames, NAN);
    // The pid keeps client names from colliding between test processes on one server.
    const std::string id = std::to_string(getpid());
    jack_status_t status{};
    s->player = jack_client_open(("player-" + id).c_str(), JackNoStartServer, &status);
    s->recorder = jack_client_open(("recorder-" + id).c_str(), JackNoStartServer, &status);
    // If either client fails, the constructor stops here; matchesRenderer reports that, and the
    // destructor closes whichever opened.
    if (!s->player || !s->recorder)
        return;
    for (int c = 0; c < 2; ++c) {
        s->out[c] = jack_port_register(s->player, kChannels[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        s->in[c] = jack_port_register(s->recorder, kChannels[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    s->midiOut = jack_port_register(s->player, "midi", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // Callbacks are set before activation, as JACK requires; both point at the Loop, whose vectors
    // already have their final sizes.
    jack_set_process_callback(s->player, play, s.get());
    jack_set_process_callback(s->recorder, record, s.get());
    jack_set_xrun_callback(s->player, xrun, s.get());
    jack_activate(s->player);
    jack_activate(s->recorder);
    // Taken after both clients are active and before the client under test starts, so it bounds
    // the start of that client's silence from below.
    before = jack_frame_time(s->player);
}

// Each client is deactivated before it is closed, so no callback still runs on the Loop, which the
// member unique_ptr frees only after this body.
SoundCheck::~SoundCheck()
{
    for (jack_client_t* c : {s->player, s->recorder})
        if (c) {
            jack_deactivate(c);
            jack_client_close(c);
        }
}

bool SoundCheck::disturbed() const
{
    return s->xruns.load() > 0;
}

// The loop always runs at least once, so the initial failure is never what is returned. It returns
// the first undisturbed result; after five disturbed attempts, it returns the last one with a
// note.
testing::AssertionResult withoutXruns(const std::function<testing::AssertionResult(bool& disturbed)>& attempt)
{
    testing::AssertionResult result = testing::AssertionFailure();
    for (int i = 0; i < 5; ++i) {
        bool disturbed = false;
        result = attempt(disturbed);
        if (!disturbed)
            return result;
    }
    return result << " (an xrun in each of five attempts)";
}

testing::AssertionResult SoundCheck::matchesRenderer(const std::string& client,
                                                     const std::vector<std::string>& renderArgs)
{
    Loop& s = *this->s;
    if (!s.player || !s.recorder)
        return testing::AssertionFailure() << "the test clients could not open";
    // Used both to estimate the leading silence and as the renderer's --block, so that the offline
    // render processes the same chunks.
    const int block = static_cast<int>(jack_get_buffer_size(s.player));
    const std::string player = jack_get_client_name(s.player), recorder = jack_get_client_name(s.recorder);
    const std::pair<std::string, std::string> connections[] = {
        {player + ":1", client + ":in_1"},       {player + ":2", client + ":in_2"},
        {player + ":midi", client + ":midi_in"}, {client + ":out_1", recorder + ":1"},
        {client + ":out_2", recorder + ":2"},
    };
    // JACK connects the ports of active clients only: tarnwell's show before it plays.
    bool ports = true;
    // Each connection is retried every 5 ms for up to 2000 tries. A failure does not stop the
    // later connections or the wait for the recording; it is reported afterwards.
    for (const auto& [from, to] : connections) {
        int tries = 0;
        while (jack_connect(s.player, from.c_str(), to.c_str()) != 0 && ++tries < 2000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ports = ports && tries < 2000;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    s.armed = true;
    // Waits up to 1000 × 10 ms for the recorder to reach kFrames.
    for (int i = 0; i < 1000 && s.recorded.load() < kFrames; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ports)
        return testing::AssertionFailure() << "tarnwell's ports could not be connected";
    // JACK tells of xruns on another thread, a little later.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (disturbed())
        return testing::AssertionFailure() << "an xrun while recording";
    if (s.recorded.load() < kFrames)
        return testing::AssertionFailure() << "recorded " << s.recorded.load() << " of " << kFrames << " frames";

    // The engine's silence before the noise is a whole number of cycles; Bit Rot's phase moved
    // on over it, so the renderer plays the same silence first. tarnwell started after
    // `before`, soon after: the likeliest lengths are tried first.
    testhost::TempFolder folder;
    // Whole blocks between `before` and `start`, plus one. Example: before 10000, start 12300,
    // block 1024 gives 2300 / 1024 = 2, so 3; the silences tried are 3072, 2048, 1024 and 0.
    const std::int64_t cycles = (s.start.load() - before) / block + 1;
    std::int64_t differing = -1;
    for (std::int64_t k = cycles; k >= 0; --k) {
        const std::int64_t silence = k * block;
        // Both files are rewritten for each silence, and the MIDI notes are shifted by the same
        // amount as the noise.
        writeBytes(folder.file("in.wav"), waveFile(s, silence));
        writeBytes(folder.file("notes.mid"), midiFile(silence));
        std::string command = testhost::shellQuoted(TARNWELL_RENDER) + " -q -y --tail 0 --block " +
                              std::to_string(block) + " --midi " + testhost::shellQuoted(folder.file("notes.mid"));
        for (const auto& a : renderArgs)
            command += " " + testhost::shellQuoted(a);
        command += " " + folder.file("in.wav") + " " + folder.file("out.wav");
        const auto rendered = testhost::runCommand(command);
        if (rendered.status != 0)
            return testing::AssertionFailure() << "tarnwell-render failed: " << rendered.output;
        const std::vector<float> out = samplesOf(readBytes(folder.file("out.wav")));
        // With --tail 0, the render must have exactly the silence plus kFrames frames.
        if (out.size() != static_cast<std::size_t>(2 * (silence + kFrames)))
            return testing::AssertionFailure() << "the render has " << out.size() / 2 << " frames";
        std::int64_t diff = 0;
        for (std::int64_t i = 0; i < kFrames; ++i)
            for (int c = 0; c < 2; ++c)
                diff += std::memcmp(&out[2 * (silence + i) + c], &s.recording[c][i], 4) != 0;
        if (diff == 0)
            return testing::AssertionSuccess() << "equal after " << k << " cycles of silence";
        // Keeps the smallest count of differing samples over all attempts for the final message.
        differing = differing < 0 ? diff : std::min(differing, diff);
    }
    return testing::AssertionFailure() << "the recording differs from every render (at best in " << differing
                                       << " samples of " << 2 * kFrames << ")";
}

}  // namespace standalone_test
