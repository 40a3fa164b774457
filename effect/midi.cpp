// MIDI: notes hold the tank and gate the wet signal, the wheel sets the room
// size. The room-size and mode texts show what MIDI set until the next
// setParameter of those parameters.
#include "effect/tarnwell.h"

namespace {

constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;
constexpr int kControlChange = 0xB0;
constexpr int kModWheel = 1;
constexpr int kAllNotesOff = 123;
constexpr int kMonoModeOn = 126;

}  // namespace

VstInt32 Tarnwell::processEvents(VstEvents* events)
{
    // Changes made before the events are in force for them.
    applyPendingChanges();
    if (!events)
        return 1;
    if (events->numEvents > 0)
        wake();
    // The record declares two entries; hosts allocate as many as numEvents says.
    VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto* data = reinterpret_cast<const unsigned char*>(midi->midiData);
        const int status = data[0] & 0xF0;  // every channel alike
        if (status == kNoteOn || status == kNoteOff) {
            const int note = data[1] & 0x7F;
            const int velocity = status == kNoteOff ? 0 : data[2] & 0x7F;
            if (velocity != 0)
                noteOn(note, velocity, midi->deltaFrames);
            else
                keyReleased(note);
        } else if (status == kControlChange) {
            const int controller = data[1];
            if (controller == kAllNotesOff || controller == kMonoModeOn) {
                keysDown[0] = keysDown[1] = 0;
                noteOff();
            }
            if (controller == kModWheel)
                modWheel(data[2] & 0x7F);
        }
    }
    return 1;
}

// The note ends when its key was the last one down; a key that is not down
// changes nothing.
void Tarnwell::keyReleased(int note)
{
    std::uint64_t& word = keysDown[note >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (note & 63);
    if (!(word & bit))
        return;
    word &= ~bit;
    if ((keysDown[0] | keysDown[1]) == 0)
        noteOff();
}

void Tarnwell::noteOn(VstInt32 note, VstInt32 /*velocity*/, VstInt32 /*delta*/)
{
    lastNote = note;
    const int key = note & 0x7F;
    keysDown[key >> 6] |= std::uint64_t{1} << (key & 63);
    if (parameterValues[kMHoldSw] != 0.0f)
        holdByMidi(1.0f);
    midiActivity = midiActivityHold;
    if (parameterValues[kMLevelSw] != 0.0f)
        midiLevel = 1.0f;
}

void Tarnwell::noteOff()
{
    midiActivity = midiActivityHold;
    midiLevel = 0.0f;
    if (parameterValues[kMHoldSw] != 0.0f)
        holdByMidi(0.0f);
}

void Tarnwell::modWheel(VstInt32 value)
{
    if (parameterValues[kMSizeSw] == 0.0f)
        return;
    setroomsize(static_cast<float>(static_cast<double>(value) / 127.0));
    shownRoomSize = roomSize;
    midiActivity = midiActivityHold;
}

// The mode a note sets, shown by the mode text until the next setParameter.
void Tarnwell::holdByMidi(float mode)
{
    setmode(mode);
    shownMode = mode;
}
