// The VST 2 face's seam to the control panel, for builds with the panel: the
// panel reaches the effect through the frame's operations, so the host is told
// of every change and gesture.
#include "effect/editor_link.h"

#include "editor/panel_host.h"
#include "editor/tarnwell_editor.h"
#include "effect/tarnwell.h"

namespace {

class EffectPanelHost : public PanelHost {
public:
    explicit EffectPanelHost(Tarnwell& effect) : effect(effect) { }

    float getParameter(int index) override { return effect.getParameter(index); }
    void setParameter(int index, float value) override { effect.setParameterAutomated(index, value); }
    void beginEdit(int index) override { effect.beginEdit(index); }
    void endEdit(int index) override { effect.endEdit(index); }
    Readout readout() override { return effect.getEngine().readout(); }

private:
    Tarnwell& effect;
};

// The panel together with the host it talks to, deleted as one by the effect.
class LinkedEditor : private EffectPanelHost, public TarnwellEditor {
public:
    explicit LinkedEditor(Tarnwell& effect) : EffectPanelHost(effect), TarnwellEditor(&effect, *this) { }
};

}  // namespace

AEffEditor* createTarnwellEditor(Tarnwell* effect)
{
    return new LinkedEditor(*effect);
}

void editorSetParameter(AEffEditor* editor, VstInt32 index, float value)
{
    static_cast<AEffGUIEditor*>(editor)->setParameter(index, value);
}
