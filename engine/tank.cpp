// The reverb tank's controls: room size, damping, hold and clearing.
#include "engine/engine.h"

namespace {

constexpr float kDampingScale = 0.4f;
constexpr float kTankInputGain = 0.015f;

}  // namespace

void Engine::setroomsize(float value)
{
    roomSize = roomSizeFactor(value);
    update();
}

float Engine::getroomsize()
{
    return roomSizeOfFactor(roomSize);
}

void Engine::setdamp(float value)
{
    damping = value * kDampingScale;
    update();
}

void Engine::setmode(float value)
{
    tankMode = value;
    // Clearing the blend makes update apply the new mode outright instead of fading toward it.
    holdBlending = false;
    update();
}

float Engine::getmode()
{
    return tankMode >= kHoldThreshold ? 1.0f : 0.0f;
}

void Engine::update()
{
    if (holdBlending) {
        // While blending, feedback moves from roomSize toward 1 as holdBlend rises; with roomSize
        // 0.7 and holdBlend 0.5 it is 0.85, the gain 0.0075 and the damping half its setting.
        roomFeedback = roomSize + (1.0f - roomSize) * holdBlend;
        tankGain = kTankInputGain * (1.0f - holdBlend);
        dampingInForce = damping * (1.0f - holdBlend);
    } else if (tankMode >= kHoldThreshold) {
        roomFeedback = 1.0f;
        tankGain = 0.0f;
        dampingInForce = 0.0f;
    } else {
        roomFeedback = roomSize;
        tankGain = kTankInputGain;
        dampingInForce = damping;
    }
    // Both channels' combs always get the same feedback and damping.
    for (int i = 0; i < kNumCombs; ++i) {
        leftCombs[i].setfeedback(roomFeedback);
        rightCombs[i].setfeedback(roomFeedback);
    }
    for (int i = 0; i < kNumCombs; ++i) {
        leftCombs[i].setdamp(dampingInForce);
        rightCombs[i].setdamp(dampingInForce);
    }
}

void Engine::mute()
{
    // In hold the tank keeps ringing through a mute; clearTank is the call that empties it
    // regardless of mode.
    if (getmode() >= kHoldThreshold)
        return;
    clearTank();
}

void Engine::clearTank()
{
    for (int i = 0; i < kNumCombs; ++i) {
        leftCombs[i].mute();
        rightCombs[i].mute();
    }
    for (int i = 0; i < kNumAllpasses; ++i) {
        leftAllpasses[i].mute();
        rightAllpasses[i].mute();
    }
}
