// The VST 2 face's seam to the control panel, for builds with the panel.
#include "effect/panel_editor.h"

#include "effect/editor_link.h"
#include "effect/tarnwell.h"

// The panel is declared last, so it is built after tarnwell and gets a host (this object) that
// already reaches the effect.
PanelEditor::PanelEditor(Tarnwell& effect) : AEffEditor(&effect), tarnwell(effect), panel(*this) { }

VstInt32 PanelEditor::getRect(ERect** out)
{
    if (!out)
        return 0;
    // The rectangle is narrowed to ERect's 16-bit fields and kept in windowRect, so the address
    // handed to the host stays valid after the call.
    const CRect r = panel.getRect();
    windowRect.left = static_cast<VstInt16>(r.left);
    windowRect.top = static_cast<VstInt16>(r.top);
    windowRect.right = static_cast<VstInt16>(r.right);
    windowRect.bottom = static_cast<VstInt16>(r.bottom);
    *out = &windowRect;
    return 1;
}

VstInt32 PanelEditor::open(void* ptr)
{
    parentWindow = ptr;
    // Reports 1 only when the panel actually opened.
    return panel.open(ptr) ? 1 : 0;
}

void PanelEditor::close()
{
    panel.close();
}

void PanelEditor::idle()
{
    panel.idle();
}

VstInt32 PanelEditor::setKnobMode(VstInt32 mode)
{
    panel.setKnobMode(mode);
    return 1;
}

bool PanelEditor::setScaleFactor(float scale)
{
    return panel.setScaleFactor(scale);
}

float PanelEditor::getParameter(int index)
{
    return tarnwell.getParameter(index);
}

void PanelEditor::setParameter(int index, float value)
{
    // Going through setParameterAutomated tells the host of the change. The effect's setParameter
    // then passes the value back to the panel through editorSetParameter.
    tarnwell.setParameterAutomated(index, value);
}

void PanelEditor::beginEdit(int index)
{
    tarnwell.beginEdit(index);
}

void PanelEditor::endEdit(int index)
{
    tarnwell.endEdit(index);
}

void PanelEditor::masterIdle()
{
    tarnwell.masterIdle();
}

void PanelEditor::sizeWindow(int width, int height)
{
    tarnwell.sizeWindow(width, height);
}

Readout PanelEditor::readout()
{
    return tarnwell.getEngine().readout();
}

AEffEditor* createTarnwellEditor(Tarnwell* effect)
{
    return new PanelEditor(*effect);
}

void editorSetParameter(AEffEditor* editor, VstInt32 index, float value)
{
    // The cast holds because createTarnwellEditor makes every editor in this build a PanelEditor.
    // The value goes to the panel only, not back to the effect, so it does not loop.
    static_cast<PanelEditor*>(editor)->getPanel().setParameter(index, value);
}
