// Test access to a Tarnwell: its inner state, a recording host, and helpers to
// drive it through its effect record as a host does.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "effect/tarnwell.h"

// The engine's inner state, as references the tests read and write.
struct EngineProbe {
    explicit EngineProbe(Engine& e)
        : bitRotL(e.bitRotL), bitRotR(e.bitRotR), bufAllpassR4(e.bufAllpassR4), bufCombL1(e.bufCombL1),
          dampingInForce(e.dampingInForce), dryGain(e.dryGain), hpCutoff(e.hpCutoff), hpFilterL(e.hpFilterL),
          hpFilterR(e.hpFilterR), inputGain(e.inputGain), leftAllpasses(e.leftAllpasses), leftCombs(e.leftCombs),
          lpCutoff(e.lpCutoff), lpFilterL(e.lpFilterL), lpFilterR(e.lpFilterR), midiActivity(e.midiActivity),
          midiLevel(e.midiLevel), preDelayL(e.preDelayL), preDelayR(e.preDelayR), programs(e.programs),
          rightAllpasses(e.rightAllpasses), rightCombs(e.rightCombs), roomFeedback(e.roomFeedback),
          roomSize(e.roomSize), tankGain(e.tankGain), tankMode(e.tankMode), wetGain(e.wetGain), wideChain(e.wideChain),
          parameterValues(e.parameterValues), sleep(e.sleep), inputPeakL(e.inputPeakL), inputPeakR(e.inputPeakR),
          dryPeakL(e.dryPeakL), dryPeakR(e.dryPeakR), wetPeakL(e.wetPeakL), wetPeakR(e.wetPeakR), probed(e)
    {
    }

    using Sleep = Engine::Sleep;

    filter_downsample &bitRotL, &bitRotR;
    float (&bufAllpassR4)[kAllpassLengths[3] + kStereoSpread];
    float (&bufCombL1)[kCombLengths[0]];
    float& dampingInForce;
    float& dryGain;
    float& hpCutoff;
    filter_multimode &hpFilterL, &hpFilterR;
    float& inputGain;
    allpass (&leftAllpasses)[kNumAllpasses];
    comb (&leftCombs)[kNumCombs];
    float& lpCutoff;
    filter_2_pole_low_pass &lpFilterL, &lpFilterR;
    std::atomic<int>& midiActivity;
    float& midiLevel;
    delay &preDelayL, &preDelayR;
    TarnwellProgram (&programs)[kNumPrograms];
    allpass (&rightAllpasses)[kNumAllpasses];
    comb (&rightCombs)[kNumCombs];
    float& roomFeedback;
    float& roomSize;
    float& tankGain;
    float& tankMode;
    float& wetGain;
    bool& wideChain;
    float (&parameterValues)[kNumParams];
    Sleep& sleep;
    Relaxed<float>&inputPeakL, &inputPeakR, &dryPeakL, &dryPeakR, &wetPeakL, &wetPeakR;

    void applyPendingChanges() { probed.applyPendingChanges(); }
    void recoverFromNonFinite() { probed.recoverFromNonFinite(); }

    // Every tank buffer holds only zeros (the 24 buffers lie one after another).
    bool tankSilent() const
    {
        for (const float* p = bufCombL1; p < std::end(bufAllpassR4); ++p)
            if (std::bit_cast<std::uint32_t>(*p) != 0)
                return false;
        return true;
    }

private:
    Engine& probed;
};

struct TarnwellInternals : Tarnwell, EngineProbe {
    explicit TarnwellInternals(audioMasterCallback hostCallback) : Tarnwell(hostCallback), EngineProbe(Tarnwell::engine)
    {
    }

    using EngineProbe::applyPendingChanges;
    using Tarnwell::currentProgram;
    using Tarnwell::editor;

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        AEffect* e = getAeffect();
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }
};

struct TarnwellProbe : TarnwellInternals {
    using TarnwellInternals::TarnwellInternals;

    // The tests look at the settings a change brings as the audio thread's
    // next call finds them: here they are applied at once, on this thread.
    void setParameter(VstInt32 index, float value) override
    {
        Tarnwell::setParameter(index, value);
        applyPendingChanges();
    }

    void setProgram(VstInt32 program) override
    {
        Tarnwell::setProgram(program);
        applyPendingChanges();
    }
};

inline std::uint32_t bits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// Stereo audio in two channel vectors, handed to the effect as channel pointers.
struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames, float fill = 0.0f) : left(frames, fill), right(frames, fill) { }
    float* channels[2] = {};
    float** ptrs()
    {
        channels[0] = left.data();
        channels[1] = right.data();
        return channels;
    }
    size_t frames() const { return left.size(); }
};

// Reproducible noise in -1..1.
inline Stereo noise(size_t frames, std::uint32_t seed = 1)
{
    Stereo s(frames);
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<std::int32_t>(state)) / 2147483648.0f;
    };
    for (size_t i = 0; i < frames; ++i) {
        s.left[i] = next();
        s.right[i] = next();
    }
    return s;
}

// Runs a whole signal through processReplacing in blocks.
inline Stereo render(Tarnwell& effect, Stereo input, VstInt32 block = 256)
{
    Stereo output(input.frames());
    for (size_t start = 0; start < input.frames(); start += block) {
        const VstInt32 n = static_cast<VstInt32>(std::min<size_t>(block, input.frames() - start));
        float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* out[2] = {output.left.data() + start, output.right.data() + start};
        effect.processReplacing(in, out, n);
    }
    return output;
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}
