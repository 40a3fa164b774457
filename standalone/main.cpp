// tarnwell: the reverb as a JACK application. Reads the command line and the
// kept settings, plays through JACK until the user, the session or a signal
// ends it, and keeps the settings for the next run.
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "settings/render_error.h"
#include "standalone/engine_texts.h"
#include "standalone/jack_face.h"
#include "standalone/nsm_client.h"
#include "standalone/options.h"
#include "standalone/panel_window.h"
#include "standalone/state_file.h"
#include "tarnwell_identity.h"

namespace {

// The rate the engine is tuned for.
constexpr double kTunedRate = 44100.0;
// The main loop's period: the panel's idle, the session's messages, the flags.
constexpr int kIdleMs = 33;
// How long a session manager has to answer the announce with `open`.
constexpr std::chrono::seconds kSessionWait{5};

volatile std::sig_atomic_t quitSignal = 0;

void onQuitSignal(int)
{
    quitSignal = 1;
}

void say(const std::string& line)
{
    std::fprintf(stderr, "tarnwell: %s\n", line.c_str());
}

// SIGINT and SIGTERM (a session's word to quit) end the main loop; the state is saved then.
void catchQuitSignals()
{
    struct sigaction action { };
    action.sa_handler = onQuitSignal;
    // Calls under way (JACK's own, while the client starts) go on; the main loop sees the flag.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The program and parameters the command line names, read as tarnwell-render reads them.
struct Settings {
    int program = -1;
    std::vector<std::pair<int, float>> params;
};

Settings resolve(const StandaloneOptions& o, const Engine& engine)
{
    EngineTexts texts(engine);
    Settings s;
    if (o.program)
        s.program = texts.findProgram(*o.program);
    for (const auto& [name, value] : o.params) {
        const int index = texts.findParameter(name);
        s.params.emplace_back(index, texts.parameterValue(index, value));
    }
    return s;
}

std::string baseName(const char* path)
{
    const std::string p = path;
    const auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

int run(int argc, char** argv)
{
    StandaloneOptions o;
    try {
        o = parseStandaloneOptions(argc, argv);
    } catch (const RenderError& e) {
        say(e.what());
        return 2;
    }
    if (o.help) {
        std::fputs(standaloneUsage().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("tarnwell %s\n", TARNWELL_VERSION);
        return 0;
    }
    catchQuitSignals();
    auto engine = std::make_unique<Engine>();
    if (!engine->ready()) {
        say("out of memory");
        return 1;
    }

    std::unique_ptr<PanelWindow> panel;
    const bool panelWanted = !o.noPanel;
    std::string statePath = o.stateFile.empty() ? defaultStatePath() : o.stateFile;
    NsmClient::Hooks hooks;
    hooks.save = [&](std::string& why) { return writeStateFile(statePath, *engine, why); };
    NsmClient* session = nullptr;
    if (panelWanted)
        hooks.showPanel = [&](bool shown) {
            if (!shown)
                panel.reset();
            else if (!panel)
                panel = PanelWindow::open(*engine);
            session->panelShown(panel != nullptr);
        };
    const char* sessionUrl = std::getenv("NSM_URL");
    NsmClient nsm(sessionUrl, baseName(argv[0]).c_str(), hooks);
    session = &nsm;
    std::string clientName = o.clientName;
    if (nsm.connected()) {
        // Under a session, the session names the client and the state's file;
        // one that does not answer is left, and tarnwell runs as without one.
        const auto giveUp = std::chrono::steady_clock::now() + kSessionWait;
        while (nsm.connected() && !nsm.opened() && !quitSignal && std::chrono::steady_clock::now() < giveUp)
            nsm.poll(kIdleMs);
        if (quitSignal)
            return 0;
        if (nsm.opened()) {
            statePath = nsm.statePath();
            clientName = nsm.client();
        } else if (nsm.connected()) {
            nsm.leave();
            say("the session manager at " + std::string(sessionUrl) + " did not answer in " +
                std::to_string(kSessionWait.count()) + " s: running without it");
        }
    }

    std::string why;
    removeUnfinishedSave(statePath);
    const StateLoad loaded = readStateFile(statePath, *engine, why);
    Settings settings;
    try {
        settings = resolve(o, *engine);
    } catch (const RenderError& e) {
        say(e.what());
        return 2;
    }
    if (loaded == StateLoad::damaged) {
        std::string asideWhy;
        const std::string aside = setAside(statePath, asideWhy);
        say("the settings in " + statePath + " cannot be read (" + why + "); " +
            (aside.empty() ? "could not set it aside (" + asideWhy + ")" : "kept as " + aside) +
            ", starting from the factory programs");
    }
    if (settings.program >= 0)
        engine->selectProgram(settings.program);
    for (const auto& [index, value] : settings.params)
        engine->setParameter(index, value);

    auto face = JackFace::open(*engine, clientName, why);
    if (!face) {
        say(why);
        return 1;
    }
    const double rate = face->sampleRate();
    if (rate != kTunedRate)
        say("note: JACK runs at " + std::to_string(static_cast<long>(rate)) +
            " Hz; Tarnwell is tuned for 44100 Hz (its delays, room and filters scale with the rate), so it sounds " +
            (rate > kTunedRate ? "shorter and brighter" : "longer and darker") + " here");
    if (!face->start(o.connect, why)) {
        say(why);
        return 1;
    }
    if (panelWanted && !panel) {
        panel = PanelWindow::open(*engine);
        if (!panel)
            say("no X display: running without the panel");
        nsm.panelShown(panel != nullptr);
    }

    while (!quitSignal && !face->serverGone()) {
        nsm.poll(kIdleMs);
        if (!panel)
            continue;
        panel->idle();
        if (panel->closeRequested()) {
            // In a session the window is the optional panel, hidden on close; alone, closing it quits.
            if (!nsm.connected())
                break;
            panel.reset();
            nsm.panelShown(false);
        }
    }
    const bool gone = face->serverGone();
    panel.reset();
    face.reset();

    int status = 0;
    if (!writeStateFile(statePath, *engine, why)) {
        say("could not save the settings to " + statePath + ": " + why);
        status = 1;
    }
    if (gone) {
        say("the JACK server stopped; the settings are saved");
        status = 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        say("out of memory");
    } catch (const std::exception& e) {
        say(e.what());
    }
    return 1;
}
