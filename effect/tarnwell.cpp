#include "effect/tarnwell.h"

#include <array>
#include <cstring>
#include <iterator>

#include "effect/chain_avx2.h"
#include "effect/editor_link.h"
#include "frame/entry.h"

namespace {

constexpr int kPreDelayCapacity = 19200;  // 435 ms at 44.1 kHz, above the 400 ms range
constexpr float kAllpassFeedback = 0.5f;

// The host-facing capability strings the effect answers yes to.
const char* const kCanDos[] = {"plugAsChannelInsert", "receiveVstMidiEvent", "plugAsSend",
                               "1in1out", "1in2out", "2in2out"};

// The dispatcher calls that come only while processing is stopped. Switching
// on and off (effMainsChanged) applies them in suspend and resume.
constexpr VstInt32 kWhileStopped[] = {effSetSampleRate, effSetBlockSize, effSetBlockSizeAndSampleRate};

bool copyText(char* destination, const char* text)
{
    if (!destination)
        return false;
    std::strcpy(destination, text);
    return true;
}

}  // namespace

Tarnwell::Tarnwell(audioMasterCallback hostCallback)
    : AudioEffectX(hostCallback, kNumPrograms, kNumParams)
{
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(vstFourCC('Q', 'm', 't', 'w'));
    canMono(true);
    canProcessReplacing(true);

    filter_multimode_init(&hpFilterL);
    filter_multimode_init(&hpFilterR);
    filter_multimode_set_attr(&hpFilterL, FILTER_ATTR_TYPE, 1.0f);
    filter_multimode_set_attr(&hpFilterR, FILTER_ATTR_TYPE, 1.0f);
    filter_2_pole_low_pass_init(&lpFilterL);
    filter_2_pole_low_pass_init(&lpFilterR);
    delay_init(&preDelayL, kPreDelayCapacity);
    delay_init(&preDelayR, kPreDelayCapacity);
    filter_downsample_init(&bitRotL);
    filter_downsample_init(&bitRotR);

    fillCurve(&levelCurve, kLevelShape);
    fillCurve(&lpCurve, kLowPassShape);
    fillCurve(&hpCurve, kHighPassShape);

    midiLevel = 1.0f;
    wideChain = chainAvx2Supported();
    storageReady = preDelayL.buffer && preDelayR.buffer && levelCurve.data && lpCurve.data && hpCurve.data;
    if (!storageReady)
        return;  // the entry point destroys it and answers null

    attachTank();

    setroomsize(0.5f);
    setdamp(1.0f);
    setmode(0.0f);
    mute();

    inputPeakL = inputPeakR = 0.0f;
    dryPeakL = dryPeakR = 0.0f;
    wetPeakL = wetPeakR = 0.0f;
    midiActivity = midiActivityHold = 8820;

    try {
        if (AEffEditor* created = createTarnwellEditor(this))
            setEditor(created);
        programs = new TarnwellProgram[kNumPrograms];
    } catch (...) {
        releaseStorage();  // a constructor that throws runs no destructor
        throw;
    }
    setProgram(0);
    initPresets();

    resume();
}

Tarnwell::~Tarnwell()
{
    releaseStorage();
}

void Tarnwell::releaseStorage()
{
    delay_free(&preDelayL);
    delay_free(&preDelayR);
    filter_multimode_free(&hpFilterL);
    filter_multimode_free(&hpFilterR);
    table_free(&levelCurve);
    table_free(&lpCurve);
    table_free(&hpCurve);
    delete[] programs;
    programs = nullptr;
}

std::array<Tarnwell::TankBuffer, 2 * (kNumCombs + kNumAllpasses)> Tarnwell::tankBuffers()
{
    const auto of = [](auto& samples) { return TankBuffer{samples, static_cast<int>(std::size(samples))}; };
    return {of(bufCombL1),    of(bufCombL2),    of(bufCombL3),    of(bufCombL4),    of(bufCombL5),
            of(bufCombL6),    of(bufCombL7),    of(bufCombL8),    of(bufCombR1),    of(bufCombR2),
            of(bufCombR3),    of(bufCombR4),    of(bufCombR5),    of(bufCombR6),    of(bufCombR7),
            of(bufCombR8),    of(bufAllpassL1), of(bufAllpassL2), of(bufAllpassL3), of(bufAllpassL4),
            of(bufAllpassR1), of(bufAllpassR2), of(bufAllpassR3), of(bufAllpassR4)};
}

// Attaches every unit to its buffer, combs and all-passes left 1, right 1, left 2, ...
void Tarnwell::attachTank()
{
    const auto buffers = tankBuffers();
    for (int i = 0; i < kNumCombs; ++i) {
        leftCombs[i].setbuffer(buffers[i].samples, buffers[i].size);
        rightCombs[i].setbuffer(buffers[kNumCombs + i].samples, buffers[kNumCombs + i].size);
    }
    const int allpasses = 2 * kNumCombs;
    for (int i = 0; i < kNumAllpasses; ++i) {
        leftAllpasses[i].setbuffer(buffers[allpasses + i].samples, buffers[allpasses + i].size);
        rightAllpasses[i].setbuffer(buffers[allpasses + kNumAllpasses + i].samples,
                                    buffers[allpasses + kNumAllpasses + i].size);
        leftAllpasses[i].setfeedback(kAllpassFeedback);
        rightAllpasses[i].setfeedback(kAllpassFeedback);
    }
}

void Tarnwell::suspend()
{
    applyPendingChanges();
    wake();
    mute();
}

void Tarnwell::resume()
{
    applyPendingChanges();
    wake();
    wantEvents(1);
    mute();
}

VstIntPtr Tarnwell::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Hosts make these calls only while processing is stopped: the changes
    // made since the last processing call are in force before them.
    for (VstInt32 stopped : kWhileStopped)
        if (opcode == stopped)
            applyPendingChanges();
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

void Tarnwell::getDisplayValues(float& inputPeakL, float& inputPeakR, float& dryPeakL,
                                float& dryPeakR, float& wetPeakL, float& wetPeakR,
                                int& midiActivityFlag)
{
    inputPeakL = this->inputPeakL;
    inputPeakR = this->inputPeakR;
    dryPeakL = this->dryPeakL;
    dryPeakR = this->dryPeakR;
    wetPeakL = this->wetPeakL;
    wetPeakR = this->wetPeakR;
    int activity = midiActivity.load(std::memory_order_relaxed);
    if (activity > 0) {
        midiActivityFlag = 1;
    } else {
        // Clamped only if nothing reloaded or counted it meanwhile.
        midiActivity.compare_exchange_strong(activity, 0, std::memory_order_relaxed);
        midiActivityFlag = 0;
    }
}

bool Tarnwell::getEffectName(char* name)
{
    return copyText(name, "Tarnwell");
}

bool Tarnwell::getVendorString(char* text)
{
    return copyText(text, "Quillmoor, Inc.");
}

bool Tarnwell::getProductString(char* text)
{
    return copyText(text, "Tarnwell");
}

VstInt32 Tarnwell::canDo(char* text)
{
    if (!text)
        return 0;
    for (const char* capability : kCanDos)
        if (std::strcmp(text, capability) == 0)
            return 1;
    return 0;
}

AudioEffect* createEffectInstance(audioMasterCallback hostCallback)
{
    auto* effect = new Tarnwell(hostCallback);
    if (effect->constructed())
        return effect;
    delete effect;
    return nullptr;
}
