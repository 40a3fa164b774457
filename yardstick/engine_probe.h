// The engine's inner state as the tests read and write it, and an engine
// started as a plug-in face starts one, its changes in force at once.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/engine.h"

// The engine's inner state, as references the tests read and write.
struct EngineProbe {
    explicit EngineProbe(Engine& e)
        : bitRotL(e.bitRotL), bitRotR(e.bitRotR), dampingInForce(e.dampingInForce), dryGain(e.dryGain),
          hpCutoff(e.hpCutoff), hpFilterL(e.hpFilterL), hpFilterR(e.hpFilterR), inputGain(e.inputGain),
          leftAllpasses(e.leftAllpasses), leftCombs(e.leftCombs), lpCutoff(e.lpCutoff), lpFilterL(e.lpFilterL),
          lpFilterR(e.lpFilterR), midiActivity(e.midiActivity), midiLevel(e.midiLevel), preDelayL(e.preDelayL),
          preDelayR(e.preDelayR), rightAllpasses(e.rightAllpasses), rightCombs(e.rightCombs),
          roomFeedback(e.roomFeedback), roomSize(e.roomSize), tankGain(e.tankGain), tankMode(e.tankMode),
          wetGain(e.wetGain), wideChain(e.wideChain), parameterValues(e.parameterValues), probed(e)
    {
    }

    filter_downsample &bitRotL, &bitRotR;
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
    allpass (&rightAllpasses)[kNumAllpasses];
    comb (&rightCombs)[kNumCombs];
    float& roomFeedback;
    float& roomSize;
    float& tankGain;
    float& tankMode;
    float& wetGain;
    bool& wideChain;
    float (&parameterValues)[kNumParams];

    void applyPendingChanges() { probed.applyPendingChanges(); }
    void recoverFromNonFinite() { probed.recoverFromNonFinite(); }

    // The tank's own operations, which only the engine itself calls.
    void mute() { probed.mute(); }
    void setroomsize(float value) { probed.setroomsize(value); }
    float getroomsize() { return probed.getroomsize(); }
    void setmode(float value) { probed.setmode(value); }
    float getmode() { return probed.getmode(); }

    // The tank units' rings: the 8 left combs, the 8 right ones, then the 4
    // left all-passes and the 4 right ones.
    std::array<std::span<float>, 2 * (kNumCombs + kNumAllpasses)> rings()
    {
        std::array<std::span<float>, 2 * (kNumCombs + kNumAllpasses)> spans;
        const auto buffers = probed.tankBuffers();
        for (std::size_t i = 0; i < spans.size(); ++i)
            spans[i] = {buffers[i].samples, static_cast<std::size_t>(buffers[i].size)};
        return spans;
    }

    // Every tank ring holds only zeros.
    bool tankSilent()
    {
        for (std::span<float> ring : rings())
            for (float x : ring)
                if (std::bit_cast<std::uint32_t>(x) != 0)
                    return false;
        return true;
    }

private:
    Engine& probed;
};

// An engine on the heap, at program 0 and active, as a face makes one. The
// tests look at the settings a change brings as the audio thread's next call
// finds them: here they are applied at once, on this thread.
struct ProbedEngine : EngineProbe {
    ProbedEngine() : ProbedEngine(std::make_unique<Engine>()) { }

    void setParameter(int index, float value)
    {
        engine.setParameter(index, value);
        applyPendingChanges();
    }

    void selectProgram(int program)
    {
        engine.selectProgram(program);
        applyPendingChanges();
    }

    std::unique_ptr<Engine> owned;
    Engine& engine;

private:
    explicit ProbedEngine(std::unique_ptr<Engine> made) : EngineProbe(*made), owned(std::move(made)), engine(*owned)
    {
        engine.selectProgram(0);
        engine.setActive(true);
    }
};
