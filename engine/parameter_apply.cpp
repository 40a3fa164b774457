// The audio thread's side of a parameter change: the module settings, gains
// and tank settings that follow from a value.
#include <bit>
#include <cstdint>

#include "engine/engine.h"

void Engine::applyWaitingChanges()
{
    ParameterChange change;
    while (changes.pop(change))
        takeValue(change.index, change.value);
    // A change the queue had no room for, or one queued before another
    // thread's change of the same parameter, shows as a stored value that is
    // not the one in force; setParameter marks it.
    if (!unsettled.load(std::memory_order_relaxed) || !unsettled.exchange(false, std::memory_order_acquire))
        return;
    for (int index = 0; index < kNumParams; ++index) {
        const float stored = parameterSet.value(index);
        const float ending = glides.moving(index) ? glides.target(index) : parameterValues[index];
        if (std::bit_cast<std::uint32_t>(stored) != std::bit_cast<std::uint32_t>(ending))
            takeValue(index, stored);
    }
}

void Engine::setLowPassCutoff(float cutoff)
{
    LowPassAhead& ahead = lowPassAhead;
    for (int i = ahead.next; i < ahead.count; ++i)
        if (std::bit_cast<std::uint32_t>(ahead.settings[i].cutoff) == std::bit_cast<std::uint32_t>(cutoff) &&
            filter_2_pole_low_pass_set_cutoff(&lpFilterL, &ahead.settings[i])) {
            ahead.next = i + 1;
            return;
        }
    filter_2_pole_low_pass_set_attr(&lpFilterL, FILTER_ATTR_CUTOFF, cutoff);
}

// The right channel's filters take the left's settings, computed once; their
// signal state stays their own.
void Engine::copyLowPassSettings()
{
    filter_2_pole_low_pass& to = lpFilterR;
    const filter_2_pole_low_pass& from = lpFilterL;
    to.cutoff = from.cutoff;
    to.resonance = from.resonance;
    to.a1 = from.a1;
    to.a2 = from.a2;
    to.gain = from.gain;
    to.decay = from.decay;
    to.omega = from.omega;
}

void Engine::copyHighPassSettings()
{
    filter_multimode& to = hpFilterR;
    const filter_multimode& from = hpFilterL;
    to.cutoff = from.cutoff;
    to.resonance = from.resonance;
    to.freq = from.freq;
    to.q = from.q;
    to.damp = from.damp;
    to.mode = from.mode;
}

// The level of a level parameter times its switch's value.
float Engine::levelGain(int level)
{
    return levelOf(parameterValues[level]) * parameterValues[kParameters[level].levelSwitch];
}

bool Engine::inForce(int index, float value) const
{
    if (!isParameter(index) ||
        std::bit_cast<std::uint32_t>(parameterValues[index]) != std::bit_cast<std::uint32_t>(value))
        return false;
    switch (index) {
    case kRoomSize:  // the wheel may have set another
        return std::bit_cast<std::uint32_t>(roomSize) == std::bit_cast<std::uint32_t>(roomSizeFactor(value));
    case kMode:  // a note may hold the tank
        return std::bit_cast<std::uint32_t>(tankMode) == std::bit_cast<std::uint32_t>(value);
    case kBitRot:  // setting the ratio starts Bit Rot's phase again
        return false;
    case kPreDelay:  // setting either ends the pre-delay's crossfade
    case kPreDelaySw:
        return !preDelayBlending;
    default:
        return true;
    }
}

bool Engine::changeNothing(const EngineEvent* first, const EngineEvent* last) const
{
    if (changes.waiting() || unsettled.load(std::memory_order_relaxed))
        return false;
    // Events that change nothing leave the next one's comparison as it was.
    for (; first != last; ++first)
        if (first->kind == EngineEvent::Kind::midi || first->kind == EngineEvent::Kind::blendStep ||
            first->kind == EngineEvent::Kind::fadeTo || !inForce(first->index, first->value))
            return false;
    return true;
}

void Engine::applyParameter(int index, float value)
{
    wake();  // any change may alter the output for silence
    parameterValues[index] = value;
    if (!glides.moving(index))
        glides.stand(index, value);

    switch (index) {
    case kPreDelay:
        preDelayBlending = false;
        applyPreDelayTime();
        break;
    case kPreDelaySw:
        preDelayBlending = false;
        if (value != 0.0f)
            applyPreDelayTime();
        break;
    case kBitRotSw:
        bitRotBlending = false;
        break;
    case kRoomSize:
        setroomsize(value);
        break;
    case kMode:
        setmode(value);
        break;
    case kLPFilter:
        lpCutoff = lowPassCutoffOf(value);
        setLowPassCutoff(lpCutoff);
        copyLowPassSettings();
        break;
    case kHPFilter:
        hpCutoff = highPassCutoffOf(value);
        filter_multimode_set_attr(&hpFilterL, FILTER_ATTR_CUTOFF, hpCutoff);
        copyHighPassSettings();
        break;
    case kHPReson:
        filter_multimode_set_attr(&hpFilterL, FILTER_ATTR_RESONANCE, resonanceOf(value));
        copyHighPassSettings();
        break;
    case kBitRot:
        filter_downsample_set_attr(&bitRotL, FILTER_ATTR_DOWNSAMPLE_RATIO, bitRotRatio(value));
        filter_downsample_set_attr(&bitRotR, FILTER_ATTR_DOWNSAMPLE_RATIO, bitRotRatio(value));
        break;
    case kInLevel:
    case kInputSw:
        inputGain = levelGain(kInLevel);
        break;
    case kWetLevel:
    case kWetSw:
        wetGain = levelGain(kWetLevel);
        break;
    case kDryLevel:
    case kDrySw:
        hostDryGain = levelGain(kDryLevel);
        dryGain = bridge.inForce ? 0.0f : hostDryGain;
        break;
    default:  // the other switches are read where they act
        break;
    }
}
