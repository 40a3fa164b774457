// The effect as a VST 2 plug-in: the engine behind the AudioEffectX
// operations. It translates and delegates; the engine owns every value, the
// programs and the signal chain. MIDI from effProcessEvents acts at once,
// before the next processing call.
#pragma once

#include "engine/engine.h"
#include "frame/audioeffectx.h"

class Tarnwell : public AudioEffectX {
public:
    explicit Tarnwell(audioMasterCallback hostCallback);
    ~Tarnwell() override;

    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    void suspend() override;
    void resume() override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 canDo(char* text) override;
    void setSampleRate(float sampleRate) override;
    void setBlockSize(VstInt32 blockSize) override;
    void setBlockSizeAndSampleRate(VstInt32 blockSize, float sampleRate) override;

    // False when a module's storage could not be had at construction.
    bool constructed() const { return engine.ready(); }

    // The editor's read-out of the levels and the MIDI indicator: any thread.
    void getDisplayValues(float& inputPeakL, float& inputPeakR, float& dryPeakL, float& dryPeakR, float& wetPeakL,
                          float& wetPeakR, int& midiActivityFlag);

    Engine& getEngine() { return engine; }

protected:
    Engine engine;
};
