/*
 * Keeps the panel's copy of each parameter value and read-out for an LV2 UI. portEvent converts a
 * control port's units back to a 0-to-1 value through PortUnits and passes it to the editor.
 * setParameterAutomated stores a user's change and writes it to the host in port units.
 */
#include "lv2/port_effect.h"

#include "effect/editor_link.h"
#include "effect/program.h"

// There is no audioMaster, so every value starts from program 0.
PortEffect::PortEffect(LV2UI_Write_Function write, LV2UI_Controller controller)
    : AudioEffectX(nullptr, kNumPrograms, kNumParams), write(write), controller(controller)
{
    // The port defaults, until the host reports the ports.
    for (VstInt32 index = 0; index < kNumParams; ++index)
        values[index] = kFactoryPrograms[0].values[index];
}

void PortEffect::portEvent(std::uint32_t port, float value)
{
    // If the stored value already maps to these units, it is kept. This stops valueOf's pick from
    // replacing the exact value the panel wrote.
    if (port < static_cast<std::uint32_t>(kNumParams)) {
        const auto index = static_cast<VstInt32>(port);
        // The host's echo of a value the panel wrote keeps the panel's value.
        if (units.unitsOf(index, values[index]) != value)
            setParameter(index, units.valueOf(index, value));
    } else if (port >= kInputPeakL && port < kNumPorts) {
        // The engine-kind port is in this range too and is stored after the seven read-outs.
        readouts[port - kInputPeakL] = value;
    }
}

void PortEffect::setParameter(VstInt32 index, float value)
{
    if (index < 0 || index >= kNumParams)
        return;
    values[index] = value;
    if (editor)
        editorSetParameter(editor, index, value);
}

float PortEffect::getParameter(VstInt32 index)
{
    return index >= 0 && index < kNumParams ? values[index] : 0.0f;
}

void PortEffect::setParameterAutomated(VstInt32 index, float value)
{
    if (index < 0 || index >= kNumParams)
        return;
    setParameter(index, value);
    const float portValue = units.unitsOf(index, value);
    // Format 0 tells the host that the buffer is one float for a control port.
    write(controller, static_cast<std::uint32_t>(index), sizeof portValue, 0, &portValue);
}

// Audio never passes through the panel's copy.
void PortEffect::process(float**, float**, VstInt32) {}

void PortEffect::getDisplayValues(float& inputPeakL, float& inputPeakR, float& dryPeakL, float& dryPeakR,
                                  float& wetPeakL, float& wetPeakR, int& midiActivityFlag)
{
    inputPeakL = readouts[kInputPeakL - kInputPeakL];
    inputPeakR = readouts[kInputPeakR - kInputPeakL];
    dryPeakL = readouts[kDryPeakL - kInputPeakL];
    dryPeakR = readouts[kDryPeakR - kInputPeakL];
    wetPeakL = readouts[kWetPeakL - kInputPeakL];
    wetPeakR = readouts[kWetPeakR - kInputPeakL];
    // Any nonzero port value counts as activity.
    midiActivityFlag = readouts[kMidiActivity - kInputPeakL] != 0.0f ? 1 : 0;
}
