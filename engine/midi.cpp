// MIDI: notes hold the tank and gate the wet signal, the wheel sets the room
// size. The room-size and mode texts show what MIDI set until the next
// setParameter of those parameters.
#include "engine/engine.h"
#include "engine/midi_bytes.h"

void Engine::midi(const std::uint8_t* bytes, int size)
{
    // Changes made before the message are in force for it.
    applyPendingChanges();
    wake();
    // Between the calls of Refined playing, its actions glide from the next
    // call's first frame.
    if (gliding && playing && bytes && size >= 1) {
        glideMidi(EngineEvent::midiMessage(0, bytes[0], size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0), 0);
        return;
    }
    handleMidi(bytes, size);
}

void Engine::handleMidi(const std::uint8_t* bytes, int size)
{
    if (!bytes || size < 1)
        return;
    // Bytes a short message lacks read as 0.
    const int data1 = size > 1 ? bytes[1] : 0;
    const int data2 = size > 2 ? bytes[2] : 0;
    const int status = bytes[0] & midi::kKindMask;  // every channel alike
    if (status == midi::kNoteOn || status == midi::kNoteOff) {
        const int note = data1 & 0x7F;
        const int velocity = status == midi::kNoteOff ? 0 : data2 & 0x7F;
        if (velocity != 0)
            noteOn(note);
        else
            keyReleased(note);
    } else if (status == midi::kControlChange) {
        const int controller = data1;
        if (controller == midi::kAllNotesOff || controller == midi::kMonoModeOn) {
            keysDown[0] = keysDown[1] = 0;
            noteOff();
        }
        if (controller == midi::kModWheel)
            modWheel(data2 & 0x7F);
    }
}

// The note ends when its key was the last one down; a key that is not down
// changes nothing.
void Engine::keyReleased(int note)
{
    std::uint64_t& word = keysDown[note >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (note & 63);
    if (!(word & bit))
        return;
    word &= ~bit;
    if ((keysDown[0] | keysDown[1]) == 0)
        noteOff();
}

void Engine::noteOn(int note)
{
    const int key = note & 0x7F;
    keysDown[key >> 6] |= std::uint64_t{1} << (key & 63);
    if (parameterValues[kMHoldSw] != 0.0f)
        holdByMidi(1.0f);
    midiActivity = midiActivityHold;
    if (parameterValues[kMLevelSw] != 0.0f)
        gate(1.0f);
}

void Engine::noteOff()
{
    midiActivity = midiActivityHold;
    gate(0.0f);
    if (parameterValues[kMHoldSw] != 0.0f)
        holdByMidi(0.0f);
}

// Heard while Refined plays (Engine::glideMidi), an action moves along its
// parameter's line from the message's frame; else it acts at once, and a
// line that moves ends there.
bool Engine::midiGlides(int line, float value)
{
    if (midiGliding && glides.retarget(line, value, midiFrame))
        return true;
    glides.place(line, value);
    return false;
}

void Engine::modWheel(int value)
{
    if (parameterValues[kMSizeSw] == 0.0f)
        return;
    const float size = static_cast<float>(static_cast<double>(value) / 127.0);
    if (!midiGlides(kRoomSize, size))
        setroomsize(size);
    shownRoomSize = roomSizeFactor(size);
    midiActivity = midiActivityHold;
}

// The mode a note sets, shown by the mode text until the next setParameter.
void Engine::holdByMidi(float mode)
{
    if (!midiGlides(kMode, mode))
        setmode(mode);
    shownMode = mode;
}

void Engine::gate(float level)
{
    if (!midiGlides(kGateLine, level))
        midiLevel = level;
}
