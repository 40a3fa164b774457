// One Tarnwell instance as CLAP sees it: the clap_plugin record over an
// engine, and what the instance keeps of its host. A face: it translates the
// host's calls into the engine's and computes no sample itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "clap/abi/core.h"
#include "clap/abi/gui.h"
#include "clap/abi/host_support.h"
#include "clap/abi/params.h"
#include "clap/abi/presets.h"
#include "clap/abi/state.h"
#include "clap/panel_edits.h"
#include "editor/parameter_flags.h"
#include "engine/engine.h"

// The panel while the host has it created (clap/clap_panel.h); builds
// without the panel have none.
class ClapPanel;
struct ClapPanelDeleter {
    void operator()(ClapPanel* panel) const;
};

class TarnwellClap {
public:
    static const clap_plugin* create(const clap_host* host);
    static TarnwellClap& of(const clap_plugin* plugin) { return *static_cast<TarnwellClap*>(plugin->plugin_data); }

    // The engine events one processing call can carry at a time; a block with
    // more is run in pieces, each piece up to the next event it could not take.
    static constexpr std::size_t kEventCapacity = 1024;

    explicit TarnwellClap(const clap_host* host);

    clap_plugin record;
    const clap_host* const host;
    Engine engine;

    // The host's halves, asked for in init; null where it has none.
    const clap_host_thread_check* threadCheck = nullptr;
    const clap_host_params* hostParams = nullptr;
    const clap_host_tail* hostTail = nullptr;
    const clap_host_preset_load* hostPresetLoad = nullptr;
    const clap_host_gui* hostGui = nullptr;
    const clap_host_timer_support* hostTimers = nullptr;
    const clap_host_posix_fd_support* hostFds = nullptr;

    bool active = false;

    // The audio thread's: the events of a piece, the silence for a missing
    // input, and the tail the host was last told about.
    std::vector<EngineEvent> events;
    std::vector<float> silence;
    std::int64_t toldTail = 0;
    // Set when something may have changed the tail since the audio thread last looked.
    std::atomic<bool> tailMayChange{true};
    // Parameter values the host does not know yet: rescan on the main thread.
    std::atomic<bool> valuesChanged{false};

    // Main thread only.
    std::unique_ptr<ClapPanel, ClapPanelDeleter> panel;
    // The user's changes on the panel, for the host.
    PanelEdits panelEdits;
    // A flush was asked of the host and the edits have not been told since.
    std::atomic<bool> flushRequested{false};
    // Parameters changed by other means than the panel (the host's events, a
    // preset, a state), for the panel to show on its next idle.
    ParameterFlags panelStale;

    // True where the host says this is its main thread, or cannot say.
    bool onMainThread() const;
    // The host's view of the values brought up to date, now on the main
    // thread or from on_main_thread.
    void valuesChangedByPlugin();

    // The main thread: asks the host for a flush (or process) to tell it the panel's edits.
    void requestFlush();

    std::int32_t process(const clap_process* process);
    void flush(const clap_input_events* in, const clap_output_events* out);
    void tellTailChanges();
    void tellPanelEdits(const clap_output_events* out);
    void noteHostChange(const EngineEvent& event);
};

// The plug-in halves of the extensions.
extern const clap_plugin_params kTarnwellParams;
extern const clap_plugin_state kTarnwellState;
extern const clap_plugin_latency kTarnwellLatency;
extern const clap_plugin_tail kTarnwellTail;
extern const clap_plugin_preset_load kTarnwellPresetLoad;
// The panel's extensions (gui, timer-support, posix-fd-support); null in
// builds without the panel.
const void* panelExtension(const char* id);
struct clap_plugin_audio_ports;
struct clap_plugin_note_ports;
extern const clap_plugin_audio_ports kTarnwellAudioPorts;
extern const clap_plugin_note_ports kTarnwellNotePorts;

// The engine's parameter index of a CLAP parameter id, or -1. The ids are the
// indices, the same as the VST 2 plug-in's: hosts save them, so they stay.
int parameterIndexOf(clap_id id);
// The engine setting, after the engine's parameters: stepped, not automatable.
inline constexpr clap_id kEngineKindParamId = kNumParams;
