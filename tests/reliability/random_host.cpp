/*
 * Drives a plug-in as an erratic but reproducible host: one Mersenne Twister seeded from `seed`
 * decides every action, block size, mode and noise segment, while a separate 32-bit linear
 * congruential state makes the input samples. `restart` reseeds both and resets the segment state,
 * so the same seed replays the same sequence. The caller alternates `betweenBlocks`, which sends
 * parameter, program, MIDI and suspend calls and mirrors each onto a twin if given, with
 * `nextBlock`, which picks the block and fills the inputs. MIDI events live in file-scope storage
 * that every call reuses.
 */
#include "tests/reliability/random_host.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/parameters.h"

namespace {

// Caps the events per `sendMidi` call; `1 + below(kMaxMidi)` gives 1 to 4.
constexpr int kMaxMidi = 4;

// The block a host hands to effProcessEvents: the VstEvents header with room
// for kMaxMidi pointers.
struct MidiBlock {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[kMaxMidi];
};
// Because the pointer array sits at the same offset as in `VstEvents`, a `MidiBlock` can be passed
// wherever a `VstEvents` is expected.
static_assert(offsetof(MidiBlock, events) == offsetof(VstEvents, events));

// File-scope storage is shared by all `RandomHost` instances. It stays valid after `sendMidi`
// returns and is overwritten by the next call.
MidiBlock midiBlock;
VstMidiEvent midiEvents[kMaxMidi];

}  // namespace

// Each buffer is sized to `kMaxBlock`, so any block that `nextBlock` picks fits. The vectors are
// never resized, so the stored pointers stay valid.
RandomHost::RandomHost(uint32_t seed_) : seed(seed_), inL(kMaxBlock), inR(kMaxBlock), outL(kMaxBlock), outR(kMaxBlock)
{
    inputPointers[0] = inL.data();
    inputPointers[1] = inR.data();
    outputPointers[0] = outL.data();
    outputPointers[1] = outR.data();
    restart();
}

void RandomHost::restart()
{
    rng.seed(seed);
    // Forces an odd, and so nonzero, start state; seed 0 gives 1.
    noise = seed | 1;
    // With `segmentLeft` at 0 the first frame starts a new segment, and because `amplitude` is 0
    // that segment is noise, not silence.
    segmentLeft = 0;
    amplitude = 0;
}

float RandomHost::parameterValue()
{
    static const float special[] = {
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        -0.0f,
        std::numeric_limits<float>::denorm_min(),
        0.0f,
        1.0f,
    };
    // One value in ten comes from the table, with an index from 0 to 7.
    if (chance(0.1))
        return special[below(sizeof special / sizeof special[0])];
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
}

void RandomHost::betweenBlocks(testhost::LoadedPlugin& plugin, HostActivity& activity, testhost::LoadedPlugin* twin)
{
    // Sends an opcode with index 0 to the plug-in, then to the twin. It draws nothing from `rng`,
    // so having a twin does not change the sequence.
    auto dispatch = [&](VstInt32 opcode, VstIntPtr value) {
        plugin.dispatch(opcode, 0, value);
        if (twin)
            twin->dispatch(opcode, 0, value);
    };
    // There is a 30% chance of 1 to 4 changes.
    const int changes = chance(0.3) ? 1 + below(4) : 0;
    for (int i = 0; i < changes; ++i) {
        const VstInt32 index = below(kNumParams);
        const float value = parameterValue();
        plugin.setParameter(index, value);
        if (twin)
            twin->setParameter(index, value);
        ++activity.parameterChanges;
    }
    // A program change has a 2% chance per block. Nine in ten are 0 to `kNumPrograms`-1; the rest
    // are -1 or one past the end.
    if (chance(0.02)) {
        // Mostly valid programs; the dispatcher must ignore the others.
        const VstIntPtr program = chance(0.9) ? VstIntPtr(below(kNumPrograms)) : (chance(0.5) ? -1 : kNumPrograms);
        dispatch(effSetProgram, program);
        ++activity.programChanges;
    }
    if (chance(0.1))
        sendMidi(plugin, activity, twin);
    // Off then on counts as one suspend.
    if (chance(0.01)) {
        dispatch(effMainsChanged, 0);
        dispatch(effMainsChanged, 1);
        ++activity.suspends;
    }
}

void RandomHost::sendMidi(testhost::LoadedPlugin& plugin, HostActivity& activity, testhost::LoadedPlugin* twin)
{
    static const unsigned char statuses[] = {0x90, 0x80, 0xB0, 0xE0, 0xC0, 0xD0};
    const int count = 1 + below(kMaxMidi);
    for (int i = 0; i < count; ++i) {
        VstMidiEvent& event = midiEvents[i];
        // The slot is reused, so earlier contents are cleared.
        std::memset(&event, 0, sizeof event);
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        // The offset is 0 to 511 whatever the block size.
        event.deltaFrames = below(512);
        // The channel, 0 to 15, goes into the low nibble of the chosen status.
        const unsigned char status = statuses[below(sizeof statuses)] | below(16);
        unsigned char data1 = below(128), data2 = below(128);
        // For control change, controller 1 is listed twice, so it is drawn twice as often.
        if ((status & 0xF0) == 0xB0) {
            static const unsigned char controllers[] = {1, 1, 123, 126, 7, 64};
            data1 = controllers[below(sizeof controllers)];
        }
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        midiBlock.events[i] = reinterpret_cast<VstEvent*>(&event);
    }
    midiBlock.numEvents = count;
    midiBlock.reserved = 0;
    plugin.dispatch(effProcessEvents, 0, 0, &midiBlock);
    if (twin)
        twin->dispatch(effProcessEvents, 0, 0, &midiBlock);
    activity.midiEvents += count;
}

void RandomHost::nextBlock()
{
    static const int edges[] = {0, 1, 2, 64, 4095, 4096};
    // There is a 5% chance of an edge size; otherwise the size is uniform from 0 to 4096.
    blockFrames = chance(0.05) ? edges[below(sizeof edges / sizeof edges[0])] : static_cast<int>(below(kMaxBlock + 1));
    replacingMode = chance(0.8);
    for (int i = 0; i < blockFrames; ++i) {
        // The test reads the value before the decrement. A new length is 4410 plus 0 to 220499, so
        // 4410 to 224909 frames.
        if (segmentLeft-- <= 0) {
            // Alternate noise and silence, 0.1 to 5 seconds each.
            segmentLeft = 4410 + below(44100 * 5);
            // Toggles between silence and noise, drawing a new level each time noise starts.
            amplitude = amplitude > 0 ? 0.0f : std::uniform_real_distribution<float>(0.01f, 1.0f)(rng);
        }
        // Unsigned arithmetic wraps modulo 2^32.
        noise = noise * 1664525u + 1013904223u;
        // Reading the state as signed and scaling by 2^-31 maps it to [-1, 1).
        const float white = static_cast<float>(static_cast<int32_t>(noise)) * (1.0f / 2147483648.0f);
        inL[i] = amplitude * white;
        // Frames 64 to 127 of a block copy the left sample, and frames 0 to 63 negate it.
        inR[i] = amplitude * (i & 64 ? white : -white);
    }
}

void RandomHost::clearOutputs()
{
    // Only the current block's frames are cleared, and a 0-frame block clears nothing.
    std::memset(outL.data(), 0, sizeof(float) * blockFrames);
    std::memset(outR.data(), 0, sizeof(float) * blockFrames);
}

bool RandomHost::outputFinite() const
{
    for (int i = 0; i < blockFrames; ++i)
        if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]))
            return false;
    return true;
}
