/*
 * Implements the format-neutral editor base. The scale is chosen lazily from the host's scale and
 * pushed to an open frame. open only records the window and posts an update, which idle consumes
 * before the frame redraws.
 */
#include "toolkit/aeffguieditor.h"

#include "toolkit/cframe.h"
#include "toolkit/editor_host.h"
#include "toolkit/ui_scale.h"

int AEffGUIEditor::knobMode = kCircularMode;

AEffGUIEditor::AEffGUIEditor(EditorHost& host) : host(host) { }

AEffGUIEditor::~AEffGUIEditor()
{
    delete frame;
}

CRect AEffGUIEditor::getRect()
{
    return toWindow(rect, getScale());
}

double AEffGUIEditor::getScale()
{
    // Zero means not chosen yet, so getRect works before open, even if the host never gave a
    // scale.
    if (scale == 0.0)
        scale = chooseScale(hostScale);
    return scale;
}

bool AEffGUIEditor::setScaleFactor(float s)
{
    hostScale = s;
    const double before = scale;
    scale = chooseScale(hostScale);
    // Without a frame the scale is only stored; an unchanged scale asks the host for no resize.
    if (!frame || scale == before)
        return true;
    frame->setScale(scale);
    const CRect w = frame->getWindowSize();
    host.sizeWindow(w.width(), w.height());
    return true;
}

bool AEffGUIEditor::open(void* window)
{
    parentWindow = window;
    postUpdate();
    return true;
}

void AEffGUIEditor::close()
{
    delete frame;
    frame = nullptr;
}

void AEffGUIEditor::idle()
{
    // Returns at once when masterIdle calls back into idle during a drag.
    if (inIdleStuff)
        return;
    // The flag is cleared before update runs, so a postUpdate arriving meanwhile is kept for the
    // next idle.
    if (updatePending.exchange(false))
        update();
    if (frame)
        frame->idle();
}

void AEffGUIEditor::setKnobMode(int mode)
{
    knobMode = mode;
}

void AEffGUIEditor::setParameter(int, float) { }

void AEffGUIEditor::doIdleStuff()
{
    if (inIdleStuff)
        return;
    inIdleStuff = true;
    host.masterIdle();
    inIdleStuff = false;
}

void AEffGUIEditor::beginEdit(int index)
{
    host.beginEdit(index);
}

void AEffGUIEditor::endEdit(int index)
{
    host.endEdit(index);
}
