// clap.params: the engine's eighteen parameters, 0 to 1 as in every format,
// with the engine's texts, then the engine setting (0 Refined, 1 Original).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "clap/plugin.h"
#include "clap/thread_check.h"

namespace {

std::uint32_t paramCount(const clap_plugin*)
{
    // The engine's parameters, then one more entry for the engine setting; its id,
    // kEngineKindParamId, equals kNumParams, so the index and the id coincide for every entry.
    return kNumParams + 1;
}

// Switches and Mode have one step: a host offers them as two states.
std::uint32_t flagsOf(int index)
{
    const UnitsKind& kind = unitsKindOf(index);
    std::uint32_t flags = kClapParamIsAutomatable;
    // Only one-step kinds are stepped; the enum flag depends on the kind's enumeration alone.
    if (kind.steps == 1)
        flags |= kClapParamIsStepped;
    if (kind.enumeration)
        flags |= kClapParamIsEnum;
    return flags;
}

bool paramInfo(const clap_plugin*, std::uint32_t index, clap_param_info* info)
{
    // The engine setting is checked first, because its index kNumParams would fail the range check
    // below. It has no automatable flag.
    if (info && index == kEngineKindParamId) {
        *info = clap_param_info{};
        info->id = kEngineKindParamId;
        info->flags = kClapParamIsStepped | kClapParamIsEnum;
        std::snprintf(info->name, sizeof info->name, "%s", kEngineKindName);
        info->min_value = 0.0;
        info->max_value = 1.0;
        info->default_value = valueOfEngineKind(kNewEngineKind);
        return true;
    }
    if (!info || index >= static_cast<std::uint32_t>(kNumParams))
        return false;
    const ParameterInfo& parameter = kParameters[index];
    *info = clap_param_info{};
    info->id = index;
    info->flags = flagsOf(static_cast<int>(index));
    std::snprintf(info->name, sizeof info->name, "%s", parameter.name);
    info->min_value = 0.0;
    info->max_value = 1.0;
    // Defaults lie in the same 0 to 1 range as the values.
    info->default_value = defaultValue(static_cast<int>(index));
    return true;
}

bool paramValue(const clap_plugin* plugin, clap_id id, double* value)
{
    if (id == kEngineKindParamId && value) {
        *value = valueOfEngineKind(TarnwellClap::of(plugin).engine.engineKind());
        return true;
    }
    // parameterIndexOf gives -1 for the setting's id, so that id never reaches the engine's
    // getParameter.
    const int index = parameterIndexOf(id);
    if (index < 0 || !value)
        return false;
    *value = TarnwellClap::of(plugin).engine.getParameter(index);
    return true;
}

// The display text and, after a space, its units: "120 ms", "-∞ dB".
bool valueToText(const clap_plugin*, clap_id id, double value, char* buffer, std::uint32_t capacity)
{
    EngineKind kind;
    // A value that engineKindOfValue rejects falls through and fails, since parameterIndexOf gives
    // -1 for this id.
    if (id == kEngineKindParamId && buffer && capacity > 0 && engineKindOfValue(value, kind)) {
        const int written = std::snprintf(buffer, capacity, "%s", engineKindWord(kind));
        return written >= 0 && static_cast<std::uint32_t>(written) < capacity;
    }
    const int index = parameterIndexOf(id);
    // Non-finite values are turned away before the cast to float.
    if (index < 0 || !buffer || capacity == 0 || !std::isfinite(value))
        return false;
    char text[kDisplayTextSize];
    displayTextOf(index, static_cast<float>(value), text);
    const char* label = kParameters[index].label;
    // The text and the units are joined by a space only when the label is not empty.
    const int written = label && *label ? std::snprintf(buffer, capacity, "%s %s", text, label)
                                        : std::snprintf(buffer, capacity, "%s", text);
    // A cut-off text counts as failure and leaves the buffer empty. For example, "120 ms" with
    // capacity 6 gives written 6, which is not below 6.
    if (written < 0 || static_cast<std::uint32_t>(written) >= capacity) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

// What valueToText writes reads back, the units after a space or not.
bool textToValue(const clap_plugin*, clap_id id, const char* text, double* value)
{
    EngineKind kind;
    // A word that engineKindOfWord does not know falls through to parameterIndexOf, which gives -1
    // for this id, so the call fails.
    if (id == kEngineKindParamId && text && value && engineKindOfWord(text, kind)) {
        *value = valueOfEngineKind(kind);
        return true;
    }
    const int index = parameterIndexOf(id);
    if (index < 0 || !text || !value)
        return false;
    float read = 0.0f;
    if (!valueOfText(index, text, read))
        return false;
    *value = read;
    return true;
}

void paramFlush(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out)
{
    // The instance does the flush: on the audio thread while active, otherwise on the main thread.
    TarnwellClap::of(plugin).flush(in, out);
}

}  // namespace

// Each entry is wrapped by onThread together with the thread it is meant for.
const clap_plugin_params kTarnwellParams = {
    onThread<ClapThread::main, paramCount>,  onThread<ClapThread::main, paramInfo>,
    onThread<ClapThread::main, paramValue>,  onThread<ClapThread::main, valueToText>,
    onThread<ClapThread::main, textToValue>, onThread<ClapThread::audioWhileActive, paramFlush>};
