// What the panel shows besides the parameters: the peaks of the last
// processing call and whether MIDI was acted on lately. The panel reads it on
// its own thread; whoever runs the effect provides it (the effect itself, or
// a stand-in that receives the values from elsewhere).
#pragma once

class DisplayReadout {
public:
    virtual void getDisplayValues(float& inputPeakL, float& inputPeakR, float& dryPeakL, float& dryPeakR,
                                  float& wetPeakL, float& wetPeakR, int& midiActivityFlag) = 0;

protected:
    ~DisplayReadout() = default;
};
