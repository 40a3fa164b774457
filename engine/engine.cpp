#include "engine/engine.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "dsp/portable_maths.h"
#include "engine/chain_avx2.h"
#include "engine/state.h"

namespace {

constexpr int kPreDelayCapacity = 19200;  // 435 ms at 44.1 kHz, above the 400 ms range
constexpr float kAllpassFeedback = 0.5f;
// The tail ends where a full-scale tank has decayed by 90 dB.
constexpr double kTailDecay = 3.1622776601683795e-5;

}  // namespace

Engine::Engine()
{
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

    gate(1.0f);
    wideChain = chainAvx2Supported();
    storageReady = preDelayL.buffer && preDelayR.buffer;
    if (!storageReady)
        return;

    attachTank();
    setroomsize(0.5f);
    setdamp(1.0f);
    setmode(0.0f);
    mute();

    selectProgram(0);
    setActive(true);
}

Engine::~Engine()
{
    releaseStorage();
}

void Engine::releaseStorage()
{
    delay_free(&preDelayL);
    delay_free(&preDelayR);
    filter_multimode_free(&hpFilterL);
    filter_multimode_free(&hpFilterR);
}

std::array<Engine::TankBuffer, 2 * (kNumCombs + kNumAllpasses)> Engine::tankBuffers()
{
    const auto of = [](auto& samples) { return TankBuffer{samples, static_cast<int>(std::size(samples)) - kRingTail}; };
    return {of(bufCombL1),    of(bufCombL2),    of(bufCombL3),    of(bufCombL4),    of(bufCombL5),    of(bufCombL6),
            of(bufCombL7),    of(bufCombL8),    of(bufCombR1),    of(bufCombR2),    of(bufCombR3),    of(bufCombR4),
            of(bufCombR5),    of(bufCombR6),    of(bufCombR7),    of(bufCombR8),    of(bufAllpassL1), of(bufAllpassL2),
            of(bufAllpassL3), of(bufAllpassL4), of(bufAllpassR1), of(bufAllpassR2), of(bufAllpassR3), of(bufAllpassR4)};
}

// Attaches every unit to its buffer, combs and all-passes left 1, right 1, left 2, ...
void Engine::attachTank()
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

// Switching on and off: the changes made meanwhile are in force, and the tank
// starts empty unless it is held.
void Engine::setActive(bool /*active*/)
{
    stopGliding();
    applyPendingChanges();
    wake();
    mute();
    restartBridge();
}

void Engine::reset()
{
    applyPendingChanges();
    wake();
    recoverFromNonFinite();
    // Bit Rot takes its next sample where a new instance would.
    bitRotL.phase = bitRotR.phase = 0.0f;
}

void Engine::setSampleRate(double rate)
{
    stopGliding();
    applyPendingChanges();
    if (rate == hostRate.load() || !(rate > 0.0))
        return;
    prepareBridge(rate);
    glides.setRate(rate);
    // Refined starts the wet path at a new rate as a new instance there;
    // Original keeps every step as it always has.
    if (requestedKind.load() == EngineKind::refined)
        reset();
}

void Engine::setBlockSize(std::int32_t /*frames*/)
{
    stopGliding();
    applyPendingChanges();
}

Readout Engine::readout()
{
    Readout r = {{inputPeakL, inputPeakR}, {dryPeakL, dryPeakR}, {wetPeakL, wetPeakR}, false};
    int activity = midiActivity.load(std::memory_order_relaxed);
    if (activity > 0) {
        r.midiActive = true;
    } else {
        // Clamped only if nothing reloaded or counted it meanwhile.
        midiActivity.compare_exchange_strong(activity, 0, std::memory_order_relaxed);
    }
    return r;
}

// From the stored values, which every thread may read: the combs' loop gain
// is the room-size factor (their damping passes a constant unchanged), so the
// longest comb sets the decay; the all-passes and the pre-delay add their
// lengths. A silenced wet path has no tail.
std::int64_t Engine::tailFrames() const
{
    if (shownMode >= kHoldThreshold)
        return kTailInfinite;
    if (levelOf(getParameter(kWetLevel)) * getParameter(kWetSw) == 0.0f)
        return 0;
    const double feedback = std::fabs(static_cast<double>(shownRoomSize));
    if (feedback >= 1.0)
        return kTailInfinite;
    // portable_log: the C libraries' log differ in the last bit, and a tail a
    // whole loop longer on one system than on the other is a different answer.
    const double loops = feedback > kTailDecay ? std::ceil(portable_log(kTailDecay) / portable_log(feedback)) : 1.0;
    std::int64_t frames = static_cast<std::int64_t>(loops) * (kCombLengths[kNumCombs - 1] + kStereoSpread);
    for (int length : kAllpassLengths)
        frames += length + kStereoSpread;
    if (getParameter(kPreDelaySw) != 0.0f)
        frames += static_cast<std::int64_t>(std::ceil(preDelayMs(getParameter(kPreDelay)) * kTankRate / 1000.0));
    // Where Refined resamples, the tank's frames at the host's rate, and the resamplers' delay.
    const double delay = wetDelaySeconds();
    if (delay > 0.0)
        frames =
            static_cast<std::int64_t>(std::ceil((static_cast<double>(frames) / kTankRate + delay) * hostRate.load()));
    return frames;
}

std::vector<std::uint8_t> Engine::saveState() const
{
    EngineState state;
    parameterSet.save(state);
    state.engine = requestedKind;
    return writeState(state);
}

bool Engine::loadState(const std::uint8_t* data, std::size_t size)
{
    EngineState state;
    if (!readState(data, size, state))
        return false;
    loadState(state);
    return true;
}

void Engine::loadState(const EngineState& state)
{
    parameterSet.load(state);
    for (int index = 0; index < kNumParams; ++index)
        setParameter(index, parameterSet.value(index));
    setEngineKind(state.engine);
}
