/*
 * Default editor handlers that do nothing, plus the redraw handshake: postUpdate sets a flag from
 * any thread, and idle clears it and runs update once for however many posts came before.
 */
#include "frame/aeffeditor.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect), parentWindow(nullptr), updatePending(0) { }

AEffEditor::~AEffEditor() { }

VstInt32 AEffEditor::getRect(ERect** rect)
{
    // The host receives a null rectangle, so it gets no size from the base editor.
    if (rect)
        *rect = nullptr;
    return 0;
}

VstInt32 AEffEditor::open(void* ptr)
{
    parentWindow = ptr;
    return 0;
}

void AEffEditor::close() { }

void AEffEditor::idle()
{
    // exchange reads and clears in one step, so a post racing with idle is handled either now or
    // on the next idle, never dropped.
    if (updatePending.exchange(0))
        update();
}

void AEffEditor::draw(ERect*) { }
VstInt32 AEffEditor::mouse(VstInt32, VstInt32)
{
    return 0;
}
VstInt32 AEffEditor::key(VstInt32)
{
    return 0;
}
void AEffEditor::top() { }
void AEffEditor::sleep() { }
void AEffEditor::update() { }
void AEffEditor::postUpdate()
{
    updatePending = 1;
}
VstInt32 AEffEditor::onKeyDown(VstKeyCode&)
{
    return -1;
}
VstInt32 AEffEditor::onKeyUp(VstKeyCode&)
{
    return -1;
}
VstInt32 AEffEditor::setKnobMode(VstInt32)
{
    return 0;
}
bool AEffEditor::onWheel(float)
{
    return false;
}
bool AEffEditor::setScaleFactor(float)
{
    return false;
}
