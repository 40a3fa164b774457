// How each parameter shows as an LV2 control port: in the units its display
// text shows (milliseconds, hertz, decibels, ...), and the way back from such a
// port value to the effect's own 0-to-1 value.
#pragma once

#include "dsp/table.h"
#include "effect/parameters.h"

// What a kind of display becomes as a port.
struct PortKind {
    const char* unit;  // the LV2 units: name, or null
    bool plain;        // the port carries the parameter value itself
    bool logarithmic;
    bool toggled;
    bool enumeration;
};

const PortKind& portKindOf(VstInt32 index);

class PortUnits {
public:
    // Fills the curve tables as the effect does; check ready().
    PortUnits();
    ~PortUnits();
    PortUnits(const PortUnits&) = delete;
    PortUnits& operator=(const PortUnits&) = delete;

    bool ready() const;

    // The port value of a parameter value, inside the port's range.
    float unitsOf(VstInt32 index, float value) const;
    // The parameter value of a port value. Of all the values in 0 to 1 whose
    // port value it is, the one written with the fewest decimals, so that
    // values like 0.4 come back exactly; where none has it, the nearest. Plain
    // ports hand their value through. No allocation: the audio thread calls it.
    float valueOf(VstInt32 index, float units) const;

    float lowest(VstInt32 index) const;
    float highest(VstInt32 index) const;

private:
    // The look-up reads through a non-const pointer but never writes.
    mutable table levelCurve{}, lowPassCurve{}, highPassCurve{};
};
