// The engine's names and texts as the renderer reads a plug-in's, so that
// --program and --param take exactly the words tarnwell-render takes. It
// probes a copy of the engine, never the one that plays.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "tools/render/plugin_texts.h"

class EngineTexts final : public PluginTexts {
public:
    // A copy of the engine's programs, names and values.
    explicit EngineTexts(const Engine& engine);

    int numPrograms() const override { return kNumPrograms; }
    int numParams() const override { return kNumParams; }
    std::string programName(int index) override;
    std::string paramName(int index) override;
    std::string paramLabel(int index) override;
    std::string paramDisplay(int index) override;
    float getParameter(int index) override;
    void setParameter(int index, float value) override;

private:
    std::unique_ptr<Engine> probe;
};
