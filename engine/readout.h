// What the panel shows besides the parameters: the peaks of the last
// processing call (left, right) and whether MIDI was acted on lately.
#pragma once

struct Readout {
    float inputPeak[2];
    float dryPeak[2];
    float wetPeak[2];
    bool midiActive;
};
