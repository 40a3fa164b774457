// The reverb tank's controls: room size, damping, hold and clearing.
#include "effect/tarnwell.h"

namespace {

// setdamp stores its value times this, so a damping control of 1.0 becomes 0.4.
constexpr float kDampingScale = 0.4f;
constexpr float kTankInputGain = 0.015f;

}  // namespace

void Tarnwell::setroomsize(float value)
{
    roomSize = roomSizeFactor(value);
    update();
}

float Tarnwell::getroomsize()
{
    return roomSizeOfFactor(roomSize);
}

void Tarnwell::setdamp(float value)
{
    damping = value * kDampingScale;
    update();
}

void Tarnwell::setmode(float value)
{
    tankMode = value;
    update();
}

float Tarnwell::getmode()
{
    // Any mode value at or above kHoldThreshold reads back as 1, and any value below it reads back
    // as 0.
    return tankMode >= kHoldThreshold ? 1.0f : 0.0f;
}

void Tarnwell::update()
{
    // In hold, a feedback of 1 with damping 0 keeps the combs recirculating what they hold, and a
    // tank gain of 0 lets no new input in. Leaving hold restores the stored room size and damping.
    if (tankMode >= kHoldThreshold) {
        roomFeedback = 1.0f;
        tankGain = 0.0f;
        dampingInForce = 0.0f;
    } else {
        roomFeedback = roomSize;
        tankGain = kTankInputGain;
        dampingInForce = damping;
    }
    for (int i = 0; i < 8; ++i) {
        leftCombs[i].setfeedback(roomFeedback);
        rightCombs[i].setfeedback(roomFeedback);
    }
    for (int i = 0; i < 8; ++i) {
        leftCombs[i].setdamp(dampingInForce);
        rightCombs[i].setdamp(dampingInForce);
    }
}

void Tarnwell::mute()
{
    // In hold mode, mute leaves the tank's content in place. clearTank empties it whatever the
    // mode.
    if (getmode() >= kHoldThreshold)
        return;
    clearTank();
}

void Tarnwell::clearTank()
{
    for (int i = 0; i < kNumCombs; ++i) {
        leftCombs[i].mute();
        rightCombs[i].mute();
    }
    for (int i = 0; i < 4; ++i) {
        leftAllpasses[i].mute();
        rightAllpasses[i].mute();
    }
}
