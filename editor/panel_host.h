// What the panel needs of whoever hosts it, whatever the plug-in format: the
// parameters' values, the user's changes as gestures, and the read-outs. Each
// face supplies one; the panel calls it on the user-interface thread only.
#pragma once

#include "engine/readout.h"

class PanelHost {
public:
    virtual float getParameter(int index) = 0;
    // The user set a control: the value, for the effect and the host's automation.
    virtual void setParameter(int index, float value) = 0;
    // A gesture's start and end (press to release, a wheel step, a toggle).
    virtual void beginEdit(int index) = 0;
    virtual void endEdit(int index) = 0;
    // The peaks of the last processing call and the MIDI light.
    virtual Readout readout() = 0;

protected:
    ~PanelHost() = default;
};
