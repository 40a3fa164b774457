// The effect as the panel sees it in an LV2 host: a stand-in that holds the
// values the host's port events bring and writes the user's changes back
// through the host's write function. It never reaches the DSP instance, so a
// host may run the panel in another process.
#pragma once

#include <cstdint>

#include <lv2/ui/ui.h>

#include "effect/display_readout.h"
#include "frame/audioeffectx.h"
#include "lv2/port_units.h"
#include "lv2/ports.h"

class PortEffect : public AudioEffectX, public DisplayReadout {
public:
    PortEffect(LV2UI_Write_Function write, LV2UI_Controller controller);

    bool ready() const { return units.ready(); }

    // A control port's value, or a read-out's, as the host reports it.
    void portEvent(std::uint32_t port, float value);

    // Stores the value and tells the panel; the host is not told.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    // The user turned a control: stored, and written to the port in its units.
    void setParameterAutomated(VstInt32 index, float value) override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    void getDisplayValues(float& inputPeakL, float& inputPeakR, float& dryPeakL, float& dryPeakR,
                          float& wetPeakL, float& wetPeakR, int& midiActivityFlag) override;

private:
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    PortUnits units;
    float values[kNumParams];
    // By port, from the first read-out port on.
    float readouts[kNumPorts - kInputPeakL] = {};
};
