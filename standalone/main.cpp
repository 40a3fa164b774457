// tarnwell: the reverb as a JACK application. Reads the command line and the
// kept settings, plays through JACK until the user, the session or a signal
// ends it, and keeps the settings for the next run (under a session manager:
// when the session saves).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "standalone/engine_texts.h"
#include "standalone/factory_programs.h"
#include "standalone/jack_face.h"
#include "standalone/message_window.h"
#include "standalone/nsm_client.h"
#include "standalone/options.h"
#include "standalone/panel_setting.h"
#include "standalone/panel_window.h"
#include "standalone/program_list.h"
#include "standalone/state_file.h"
#include "tarnwell_identity.h"
#include "words/render_error.h"

namespace {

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
    std::fprintf(stderr, TARNWELL_PROGRAM ": %s\n", line.c_str());
}

// SIGINT, SIGTERM (a session's word to quit) and SIGHUP (the terminal closed,
// a logout) end the main loop, which then saves as its end asks.
void catchQuitSignals()
{
    struct sigaction action { };
    action.sa_handler = onQuitSignal;
    // Calls under way (JACK's own, while the client starts) go on; the main loop sees the flag.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// What the engine does at a rate other than the one it is tuned for, said once at start.
std::string rateNote(double rate, const Engine& engine)
{
    if (rate == kTankRate)
        return "";
    const std::string at = "note: JACK runs at " + std::to_string(static_cast<long>(rate)) + " Hz; ";
    if (engine.engineKind() == EngineKind::refined) {
        char delay[16];
        std::snprintf(delay, sizeof delay, "%.2f", engine.wetDelaySeconds() * 1000.0);
        return at +
               "the Refined engine runs the reverb at 44100 Hz behind a resampler, so it sounds as designed "
               "here, the wet signal " +
               delay + " ms later";
    }
    return at +
           "the Original engine computes its delays, room and filters for 44100 Hz at every rate, so they do "
           "not scale with the rate and it sounds " +
           (rate > kTankRate ? "shorter and brighter" : "longer and darker") +
           " here (--engine refined sounds as designed)";
}

// The program and parameters the command line names, read as tarnwell-render reads them.
struct Settings {
    bool factory = false;
    int factoryProgram = -1;  // -1 with factory: every program
    int program = -1;
    std::vector<std::pair<int, float>> params;
};

Settings resolve(const StandaloneOptions& o, const Engine& engine)
{
    EngineTexts texts(engine);
    Settings s;
    if (o.factory) {
        s.factory = true;
        s.factoryProgram = *o.factory == kAllPrograms ? -1 : texts.findProgram(*o.factory);
    }
    if (o.program)
        s.program = texts.findProgram(*o.program);
    return s;
}

// The parameters after the program, as they read in the programs it has then.
void apply(const StandaloneOptions& o, const Settings& s, Engine& engine)
{
    if (s.factory)
        restoreFactory(engine, s.factoryProgram);
    if (s.program >= 0)
        engine.selectProgram(s.program);
    EngineTexts texts(engine);
    std::vector<std::pair<int, float>> values;
    for (const auto& [name, value] : o.params) {
        const int index = texts.findParameter(name);
        values.emplace_back(index, texts.parameterValue(index, value));
    }
    for (const auto& [index, value] : values)
        engine.setParameter(index, value);
    if (o.engine)
        engine.setEngineKind(*o.engine);
}

std::string baseName(const char* path)
{
    const std::string p = path;
    const auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Reads the kept settings; a damaged file is set aside (unless `keep`) and said.
StateLoad readState(const std::string& path, Engine& engine, bool keep)
{
    std::string why;
    const StateLoad loaded = readStateFile(path, engine, why);
    if (loaded != StateLoad::damaged)
        return loaded;
    std::string asideWhy;
    const std::string aside = keep ? "" : setAside(path, asideWhy);
    say("the settings in " + path + " cannot be read (" + why + "); " +
        (keep            ? std::string()
         : aside.empty() ? "could not set it aside (" + asideWhy + "), "
                         : "kept as " + aside + ", ") +
        "starting from the factory programs");
    return loaded;
}

bool saveState(const std::string& path, const Engine& engine, std::string& why)
{
    if (writeStateFile(path, engine, why))
        return true;
    why = "could not save the settings to " + path + ": " + why;
    return false;
}

int run(int argc, char** argv)
{
    StandaloneOptions o;
    try {
        o = parseStandaloneOptions(argc, argv);
        if (!o.unknownOption.empty()) {
            const Engine names;
            throw RenderError("unknown option " + o.unknownOption +
                              EngineTexts(names).parameterMeant(o.unknownOption, o.unknownValue) + " (see --help)");
        }
    } catch (const RenderError& e) {
        say(e.what());
        return 2;
    }
    if (o.help) {
        std::fputs(standaloneUsage().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf(TARNWELL_PROGRAM " %s\n", TARNWELL_VERSION);
        return 0;
    }
    std::string why;
    if (!o.stateFile.empty() && !checkStatePlace(o.stateFile, why)) {
        say("--state " + o.stateFile + ": " + why);
        return 2;
    }
    auto engine = std::make_unique<Engine>();
    if (!engine->ready()) {
        say("out of memory");
        return 1;
    }
    if (o.list) {
        const std::string path = o.stateFile.empty() ? defaultStatePath() : o.stateFile;
        const bool kept = readState(path, *engine, true) == StateLoad::loaded;
        try {
            apply(o, resolve(o, *engine), *engine);
        } catch (const RenderError& e) {
            say(e.what());
            return 2;
        }
        printProgramList(*engine, kept ? "as kept in " + path : "none kept in " + path + " yet: the factory's");
        return 0;
    }
    catchQuitSignals();

    std::unique_ptr<PanelWindow> panel;
    const bool panelWanted = !o.noPanel;
    std::string statePath = o.stateFile.empty() ? defaultStatePath() : o.stateFile;
    std::string clientName = o.clientName;
    NsmClient* session = nullptr;
    // Under a session, the state and whether the panel shows are written on its save alone.
    NsmClient::Hooks hooks;
    hooks.save = [&](std::string& saveWhy) {
        return saveState(statePath, *engine, saveWhy) &&
               (!hooks.showPanel || writePanelShown(session->panelPath(), panel != nullptr, saveWhy));
    };
    if (panelWanted)
        hooks.showPanel = [&](bool shown) {
            if (!shown)
                panel.reset();
            else if (!panel)
                panel = PanelWindow::open(*engine, clientName);
            session->panelShown(panel != nullptr);
        };
    const char* sessionUrl = std::getenv("NSM_URL");
    NsmClient nsm(sessionUrl, baseName(argv[0]).c_str(), hooks);
    session = &nsm;
    if (!nsm.problem().empty())
        say(nsm.problem());
    bool panelShown = panelWanted;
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
            // A session starts the panel hidden unless it saved it shown.
            panelShown = panelWanted && readPanelShown(nsm.panelPath());
            if (!checkStatePlace(statePath, why)) {
                say("the session's state " + statePath + ": " + why);
                return 1;
            }
        } else if (nsm.connected()) {
            nsm.leave();
            say("the session manager at " + std::string(sessionUrl) + " did not answer in " +
                std::to_string(kSessionWait.count()) + " s: running without it");
        }
    }
    const bool inSession = nsm.opened();
    if (!inSession && o.stateFile.empty() && !checkStatePlace(statePath, why)) {
        say("the settings cannot be kept in " + statePath + ": " + why + "; give a file with --state FILE");
        return 1;
    }

    removeUnfinishedSave(statePath);
    readState(statePath, *engine, false);
    try {
        apply(o, resolve(o, *engine), *engine);
    } catch (const RenderError& e) {
        say(e.what());
        return 2;
    }

    // A name given is that name or none; the usual one JACK may change, and the user is told.
    auto face = JackFace::open(*engine, clientName, o.nameGiven && !inSession, why);
    if (!face) {
        say(why);
        // Started from the desktop's menu, where nobody reads the standard error: said in a window too.
        if (panelWanted && !inSession && !isatty(STDERR_FILENO))
            showMessageWindow(TARNWELL_NAME " cannot play: " + why + ".", quitSignal);
        return 1;
    }
    if (face->clientName() != clientName) {
        say("a JACK client named '" + clientName + "' exists already: this one plays as '" + face->clientName() +
            "' (--name chooses another)");
        clientName = face->clientName();
    }
    auto lock = std::make_unique<StateLock>();
    switch (lock->take(statePath, why)) {
    case StateLock::taken:
        break;
    case StateLock::held:
        say("another tarnwell keeps its settings in " + statePath +
            ": give this one a file of its own with --state FILE");
        return 1;
    case StateLock::failed:
        say("the settings cannot be kept in " + statePath + ": " + why);
        return 1;
    }
    const std::string note = rateNote(face->sampleRate(), *engine);
    if (!note.empty())
        say(note);
    if (!face->start(o.connect, why)) {
        say(why);
        return 1;
    }

    // Outside a session every end saves; in one, only the session's save writes.
    auto finish = [&](int status, const std::string& because) {
        face.reset();
        const bool saved = !inSession && saveState(statePath, *engine, why);
        if (!inSession && !saved) {
            say(why);
            status = 1;
        }
        if (!because.empty())
            say(because + (saved ? "; the settings are saved" : ""));
        lock.reset();
        return status;
    };
    PanelWindow::whenDisplayLost([&] {
        const int status = finish(1, "the X display went away");
        std::fflush(stdout);
        std::_Exit(status);
    });
    if (panelShown && !panel) {
        panel = PanelWindow::open(*engine, clientName);
        if (!panel)
            say("no X display: running without the panel");
    }
    if (panelWanted)
        nsm.panelShown(panel != nullptr);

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
    return finish(gone ? 1 : 0, gone ? "the JACK server stopped" : "");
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
