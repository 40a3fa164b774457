// The VST 2 face's editor: the frame's AEffEditor, which owns the panel and
// answers the editor opcodes with it. It is also the panel's host: values come
// from the effect, and the user's changes and gestures go through the effect's
// host services, so the host is told of each.
#pragma once

#include "editor/panel_host.h"
#include "editor/tarnwell_editor.h"
#include "frame/aeffeditor.h"

class Tarnwell;

class PanelEditor final : public AEffEditor, private PanelHost {
public:
    explicit PanelEditor(Tarnwell& effect);

    // The panel's rectangle at its scale; 0 for a null address.
    VstInt32 getRect(ERect** rect) override;
    VstInt32 open(void* ptr) override;
    void close() override;
    void idle() override;
    VstInt32 setKnobMode(VstInt32 mode) override;
    bool setScaleFactor(float scale) override;

    TarnwellEditor& getPanel() { return panel; }

private:
    float getParameter(int index) override;
    void setParameter(int index, float value) override;
    void beginEdit(int index) override;
    void endEdit(int index) override;
    void masterIdle() override;
    void sizeWindow(int width, int height) override;
    Readout readout() override;

    Tarnwell& tarnwell;
    ERect windowRect{0, 0, 0, 0};  // what getRect hands out
    TarnwellEditor panel;
};
