// setParameter, getParameter and the parameter texts: any thread. The texts
// derive from the stored values and the curve tables, which never change after
// construction, so they are current as soon as setParameter returns.
#include <cmath>
#include <cstring>

#include "effect/editor_link.h"
#include "effect/tarnwell.h"

namespace {

bool isParameter(VstInt32 index)
{
    return index >= 0 && index < kNumParams;
}

}  // namespace

void Tarnwell::setParameter(VstInt32 index, float value)
{
    // A non-finite value would poison the gains or the filters for good.
    if (!std::isfinite(value))
        return;

    if (isParameter(index)) {
        programs[currentProgram].values[index] = value;
        storedValues[index] = value;
        if (index == kRoomSize)
            shownRoomSize = roomSizeFactor(value);
        if (index == kMode)
            shownMode = value;
        // A full queue drops the change; the audio thread then finds the
        // stored value differing from the one in force and applies it.
        changes.push({index, value});
    }

    if (editor)
        editorSetParameter(editor, index, value);
}

float Tarnwell::getParameter(VstInt32 index)
{
    return isParameter(index) ? storedValues[index].load() : 0.0f;
}

void Tarnwell::getParameterName(VstInt32 index, char* text)
{
    if (isParameter(index) && text)
        std::strcpy(text, kParameters[index].name);
}

void Tarnwell::getParameterLabel(VstInt32 index, char* label)
{
    if (isParameter(index) && label && kParameters[index].label)
        std::strcpy(label, kParameters[index].label);
}

void Tarnwell::getParameterDisplay(VstInt32 index, char* text)
{
    if (!isParameter(index) || !text)
        return;
    const float v = storedValues[index];
    switch (kParameters[index].display) {
    case DisplayKind::milliseconds:
        float2string(std::trunc(preDelayMs(v)), text);
        break;
    case DisplayKind::roomSize:
        float2string(roomSizeOfFactor(shownRoomSize) * kRoomScale + kRoomOffset, text);
        break;
    case DisplayKind::tankMode:
        std::strcpy(text, shownMode >= kHoldThreshold ? "Hold" : "Normal");
        break;
    case DisplayKind::lowPassCutoff:
        float2string(table_lookup_clip(&lpCurve, v), text);
        break;
    case DisplayKind::highPassCutoff:
        float2string(table_lookup_clip(&hpCurve, v), text);
        break;
    case DisplayKind::plain:
        float2string(v, text);
        break;
    case DisplayKind::bitRotRatio:
        float2string(bitRotRatio(v), text);
        break;
    case DisplayKind::level:
        dB2string(table_lookup_clip(&levelCurve, v), text);
        break;
    case DisplayKind::onOff:
        float2OnOff(v, text);
        break;
    }
}
