#include "toolkit/aeffguieditor.h"

#include "frame/audioeffectx.h"
#include "toolkit/cframe.h"
#include "toolkit/ui_scale.h"

VstInt32 AEffGUIEditor::knobMode = kCircularMode;

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner), rect{0, 0, 0, 0}, windowRect{0, 0, 0, 0}
{
    if (effect)
        effect->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor()
{
    delete frame;
    // An editor whose own construction failed must not stay the effect's.
    auto* owner = dynamic_cast<AudioEffectX*>(effect);
    if (owner && owner->getEditor() == this)
        owner->setEditor(nullptr);
}

VstInt32 AEffGUIEditor::getRect(ERect** out)
{
    if (!out)
        return 0;
    const CRect r = toWindow(CRect(rect.left, rect.top, rect.right, rect.bottom), getScale());
    windowRect.left = static_cast<VstInt16>(r.left);
    windowRect.top = static_cast<VstInt16>(r.top);
    windowRect.right = static_cast<VstInt16>(r.right);
    windowRect.bottom = static_cast<VstInt16>(r.bottom);
    *out = &windowRect;
    return 1;
}

double AEffGUIEditor::getScale()
{
    if (scale == 0.0)
        scale = chooseScale(hostScale);
    return scale;
}

bool AEffGUIEditor::setScaleFactor(float s)
{
    hostScale = s;
    const double before = scale;
    scale = chooseScale(hostScale);
    if (!frame || scale == before)
        return true;
    frame->setScale(scale);
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) {
        const CRect w = frame->getWindowSize();
        fx->sizeWindow(w.width(), w.height());
    }
    return true;
}

VstInt32 AEffGUIEditor::open(void* ptr)
{
    parentWindow = ptr;
    postUpdate();
    return 1;
}

void AEffGUIEditor::idle()
{
    if (inIdleStuff)
        return;
    AEffEditor::idle();
    if (frame)
        frame->idle();
}

VstInt32 AEffGUIEditor::setKnobMode(VstInt32 mode)
{
    knobMode = mode;
    return 1;
}

void AEffGUIEditor::setParameter(VstInt32, float) { }

void AEffGUIEditor::doIdleStuff()
{
    if (inIdleStuff)
        return;
    inIdleStuff = true;
    if (effect)
        effect->masterIdle();
    inIdleStuff = false;
}

void AEffGUIEditor::beginEdit(VstInt32 index)
{
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect))
        fx->beginEdit(index);
}

void AEffGUIEditor::endEdit(VstInt32 index)
{
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect))
        fx->endEdit(index);
}
