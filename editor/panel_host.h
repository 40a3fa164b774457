// What the panel needs of whoever hosts it, whatever the plug-in format: the
// parameters' values, the user's changes, and the read-outs, beside what the
// toolkit's editor needs (the gestures; EditorHost). Each face supplies one;
// the panel calls it on the user-interface thread only.
#pragma once

#include "engine/readout.h"
#include "toolkit/editor_host.h"

class PanelHost : public EditorHost {
public:
    virtual float getParameter(int index) = 0;
    // The user set a control: the value, for the effect and the host's automation.
    virtual void setParameter(int index, float value) = 0;
    // The peaks of the last processing call and the MIDI light.
    virtual Readout readout() = 0;

protected:
    ~PanelHost() = default;
};
