// tarnwell as a user meets it: its command line, its settings kept from one run
// to the next (whole even when a save is cut short, set aside when damaged),
// and its ends: a signal, the JACK server going away, no server at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "standalone/state_file.h"
#include "tests/host/command.h"
#include "tests/standalone/standalone_kit.h"

namespace standalone_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> factoryState()
{
    Engine engine;
    return engine.saveState();
}

// A state unlike the factory's: program 5 current, renamed, a value changed.
std::vector<std::uint8_t> editedState()
{
    Engine engine;
    engine.selectProgram(5);
    engine.renameProgram("Kept Room");
    engine.setParameter(kWetLevel, 0.25f);
    return engine.saveState();
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A child process that saves the engine's state to the file again and again until killed.
pid_t savingForever(const std::string& path, const Engine& engine)
{
    const pid_t child = fork();
    if (child == 0) {
        std::string why;
        for (;;)
            writeStateFile(path, engine, why);
    }
    return child;
}

void stop(pid_t child)
{
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

class RunTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (jackServer().empty())
            GTEST_SKIP() << "no JACK server at JACK_DEFAULT_SERVER (scripts/test starts one)";
    }

    // tarnwell without a panel, its settings in the test's folder, as client `name`.
    std::vector<std::string> args(const std::string& name, std::vector<std::string> more = {})
    {
        std::vector<std::string> a = {"--no-panel", "--name", name, "--state", state};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }

    // Runs until it plays, then sends the signal; the exit status.
    int runUntil(int signal, const std::vector<std::string>& arguments, std::string* output = nullptr)
    {
        const std::string name = arguments[2];
        Tarnwell t(arguments);
        EXPECT_TRUE(waitUntilActive(jackServer(), name)) << t.output();
        t.signal(signal);
        const int code = t.wait();
        if (output)
            *output = t.output();
        return code;
    }

    testhost::TempFolder folder;
    std::string state = folder.file("state");
    std::string id = std::to_string(getpid());
};

TEST(RunOptions, WrongOptionsSayWhatToTypeAndWriteNothing)
{
    struct Case {
        std::vector<std::string> args;
        std::string said;  // in the one line
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus (see --help)"},
        {{"--conect"}, "did you mean '--connect'?"},
        {{"stray"}, "unknown argument 'stray'"},
        {{"--param"}, "--param needs NAME=VALUE (see --help)"},
        {{"--param", "WetLevel"}, "--param expects NAME=VALUE, got 'WetLevel'"},
        {{"--param", "WetLevel=loud"}, "WetLevel"},
        {{"--param", "Nothing=1"}, "no parameter named 'Nothing'"},
        {{"--param", "WetLevel=-6dB", "DryLevel=-6dB"}, "give --param before each NAME=VALUE, one --param for each"},
        {{"--wet", "0.5"}, "unknown option --wet (did you mean --param WetLevel=0.5"},
        {{"--program", "darkk"}, "did you mean 'Dark & Long'"},
        {{"--program", "99"}, "no program 99: the plug-in has programs 0 to 9"},
        {{"-p", "-1"}, "no program -1: the plug-in has programs 0 to 9"},
        {{"-p", "1", "-p", "2"}, "--program takes one value: give it once (see --help)"},
        {{"--factory", "nothing"}, "no program named 'nothing'"},
        {{"--connect=yes"}, "--connect takes no value, got '--connect=yes'"},
        {{"--no-panel=no"}, "--no-panel takes no value"},
        {{"--name"}, "--name needs CLIENT"},
        {{"--name", "a", "--name", "b"}, "--name takes one value"},
        {{"--engine", "fast"}, "--engine takes refined or original, not 'fast'"},
        {{"--engine"}, "--engine needs refined|original"},
    };
    for (const Case& c : cases) {
        testhost::TempFolder config;
        const auto [status, output] = runTarnwell(c.args, {"XDG_CONFIG_HOME=" + config.path(), "NSM_URL="});
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(status, 2);
        ASSERT_EQ(lines(output).size(), 1u) << output;
        EXPECT_EQ(output.rfind("tarnwell: ", 0), 0u) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
        EXPECT_TRUE(filesIn(config.path()).empty());
    }
}

// --state names a file to keep the settings in or a name to create one under;
// anything else is refused at once, nothing run and the place left as it was.
TEST(RunOptions, StateThatIsNoFileIsRefusedAtStart)
{
    testhost::TempFolder folder;
    writeBytes(folder.file("file"), {1});
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0600), 0);
    fs::create_directory(folder.file("folder"));
    struct Case {
        std::string state, said;
    };
    std::vector<Case> cases = {
        {folder.file("pipe"), "a pipe, not a file to keep the settings in"},
        {folder.file("folder"), "a folder, not a file to keep the settings in"},
        {folder.file("file/state"), folder.file("file") + " is not a folder"},
    };
    // A device node of the test's own (the system's null device's numbers), where the test may make one.
    if (mknod(folder.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({folder.file("null"), "a device, not a file to keep the settings in"});
    // A folder this user may not write in (root may write anywhere).
    if (geteuid() != 0) {
        fs::create_directory(folder.file("locked"));
        fs::permissions(folder.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({folder.file("locked/state"), "cannot write in " + folder.file("locked")});
    }
    const std::vector<std::string> before = filesIn(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const auto [status, output] = runTarnwell({"--no-panel", "--state", c.state}, {"NSM_URL="});
        EXPECT_EQ(status, 2);
        EXPECT_EQ(output, "tarnwell: --state " + c.state + ": " + c.said + "\n");
        EXPECT_EQ(filesIn(folder.path()), before);
    }
    struct stat node { };
    if (stat(folder.file("null").c_str(), &node) == 0) {
        EXPECT_TRUE(S_ISCHR(node.st_mode));
    }
}

// --list: the programs as kept (a renamed one by its new name) and the
// parameters; --factory lists the factory's again, for one program or all.
TEST(RunOptions, ListShowsTheKeptProgramsAndFactoryTheFactorys)
{
    testhost::TempFolder folder;
    const std::string state = folder.file("state");
    writeBytes(state, editedState());
    struct Case {
        std::vector<std::string> more;
        std::string shown, absent;
    };
    const Case cases[] = {
        {{}, "   5  Kept Room\n", "Full Monty"},
        {{"--factory", "5"}, "   5  Full Monty\n", "Kept Room"},
        {{"--factory", "all"}, "   5  Full Monty\n", "Kept Room"},
        {{"--factory", "all", "-p", "Dark & Long"}, "(current program: Dark & Long)", "Kept Room"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--list", "--state", state};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const auto [status, output] = runTarnwell(args, {"NSM_URL="});
        SCOPED_TRACE(output);
        EXPECT_EQ(status, 0);
        EXPECT_NE(output.find(c.shown), std::string::npos);
        EXPECT_EQ(output.find(c.absent), std::string::npos);
        EXPECT_NE(output.find("WetLevel"), std::string::npos);
    }
    // Listing writes nothing.
    EXPECT_EQ(readBytes(state), editedState());
}

TEST(RunOptions, HelpAndVersion)
{
    const auto [helpStatus, help] = runTarnwell({"--help"});
    EXPECT_EQ(helpStatus, 0);
    EXPECT_NE(help.find("Usage: tarnwell"), std::string::npos);
    EXPECT_NE(help.find("--no-panel"), std::string::npos);
    const auto [versionStatus, version] = runTarnwell({"--version"});
    EXPECT_EQ(versionStatus, 0);
    EXPECT_EQ(version.rfind("tarnwell ", 0), 0u);
}

TEST(RunFaults, NoServerIsOneLineAndStatusOne)
{
    testhost::TempFolder config;
    const auto [status, output] =
        runTarnwell({"--no-panel"}, {"JACK_DEFAULT_SERVER=tarnwell-nothing-" + std::to_string(getpid()),
                                     "XDG_CONFIG_HOME=" + config.path(), "NSM_URL="});
    EXPECT_EQ(status, 1);
    ASSERT_EQ(lines(output).size(), 1u) << output;
    EXPECT_NE(output.find("no JACK server is running"), std::string::npos) << output;
    EXPECT_TRUE(filesIn(config.path()).empty());
}

TEST_F(RunTest, SignalsSaveTheStateAndExitCleanly)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(state);
        std::string output;
        EXPECT_EQ(runUntil(signal, args("run-signal-" + id, {"--program", "3", "--param", "Wet Sw=Off"}), &output), 0)
            << output;
        EngineState saved{};
        ASSERT_TRUE(readStateFile(state, saved));
        EXPECT_EQ(saved.program, 3);
        EXPECT_EQ(saved.values[kWetSw], 0.0f);
    }
}

// A name given is that name or none; without one, the name JACK gives in place
// of a taken "Tarnwell" is said.
TEST(RunNames, ANameTakenIsRefusedOrSaid)
{
    PrivateJackServer server;
    ASSERT_TRUE(server.running());
    testhost::TempFolder folder;
    const std::vector<std::string> env = {"JACK_DEFAULT_SERVER=" + server.name(), "NSM_URL="};
    Tarnwell first({"--no-panel", "--state", folder.file("first")}, env);
    ASSERT_TRUE(waitUntilActiveOnPrivate(server.name(), "Tarnwell")) << first.output();

    const auto [status, output] =
        runTarnwell({"--no-panel", "--name", "Tarnwell", "--state", folder.file("second")}, env);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "tarnwell: a JACK client named 'Tarnwell' exists already: give another with --name\n");

    Tarnwell renamed({"--no-panel", "--state", folder.file("third")}, env);
    ASSERT_TRUE(waitUntilActiveOnPrivate(server.name(), "Tarnwell-01")) << renamed.output();
    EXPECT_EQ(renamed.output(), "tarnwell: a JACK client named 'Tarnwell' exists already: this one plays as "
                                "'Tarnwell-01' (--name chooses another)\n");
    for (Tarnwell* t : {&renamed, &first}) {
        t->signal(SIGTERM);
        EXPECT_EQ(t->wait(), 0) << t->output();
    }
}

// At a rate other than 44.1 kHz the note says, once, what the engine in use
// does there: Refined (new settings' engine) resamples, Original does not scale.
TEST(RunRates, TheRateNoteSaysWhatTheEngineDoes)
{
    const std::string original = " Hz; the Original engine computes its delays, room and filters for 44100 Hz at every "
                                 "rate, so they do not scale with the rate and it sounds ";
    const std::string refined = " Hz; the Refined engine runs the reverb at 44100 Hz behind a resampler, so it sounds "
                                "as designed here, the wet signal [0-9]\\.[0-9]{2} ms later\n";
    struct Case {
        int rate;
        std::vector<std::string> engine;
        std::string says;  // after "JACK runs at RATE", a pattern
    };
    const Case cases[] = {
        {48000, {}, refined},
        {32000, {"--engine", "refined"}, refined},
        {48000,
         {"--engine", "original"},
         original + "shorter and brighter here \\(--engine refined sounds as designed\\)\n"},
        {32000,
         {"--engine", "Original"},
         original + "longer and darker here \\(--engine refined sounds as designed\\)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << (c.engine.empty() ? "" : c.engine[1]));
        PrivateJackServer server(c.rate);
        ASSERT_TRUE(server.running());
        testhost::TempFolder folder;
        std::vector<std::string> arguments = {"--no-panel", "--state", folder.file("state")};
        arguments.insert(arguments.end(), c.engine.begin(), c.engine.end());
        Tarnwell t(arguments, {"JACK_DEFAULT_SERVER=" + server.name(), "NSM_URL="});
        ASSERT_TRUE(waitUntilActiveOnPrivate(server.name(), "Tarnwell")) << t.output();
        t.signal(SIGTERM);
        EXPECT_EQ(t.wait(), 0);
        EXPECT_TRUE(
            std::regex_match(t.output(), std::regex("tarnwell: note: JACK runs at " + std::to_string(c.rate) + c.says)))
            << t.output();
    }
}

// A second tarnwell on the settings another plays on is refused, and says
// which option gives it its own; the first one's settings are its own.
TEST_F(RunTest, ASecondTarnwellOnOneStateIsRefused)
{
    const std::string name = "run-first-" + id;
    Tarnwell first(args(name, {"--program", "6"}));
    ASSERT_TRUE(waitUntilActive(jackServer(), name)) << first.output();
    const auto [status, output] = runTarnwell(args("run-second-" + id, {"--program", "2"}), {"NSM_URL="});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "tarnwell: another tarnwell keeps its settings in " + state +
                          ": give this one a file of its own with --state FILE\n");
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0) << first.output();
    EngineState saved{};
    ASSERT_TRUE(readStateFile(state, saved));
    EXPECT_EQ(saved.program, 6);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"state"});
}

// --factory starts a program (or all) from its factory values and name again.
TEST_F(RunTest, FactoryRestoresOneProgramOrAll)
{
    const Engine factory;
    struct Case {
        const char* which;
        int current;  // the program current after it
    };
    for (const Case& c : {Case{"Kept Room", 5}, Case{"all", 5}, Case{"3", 5}}) {
        SCOPED_TRACE(c.which);
        writeBytes(state, editedState());
        EXPECT_EQ(runUntil(SIGTERM, args("run-factory-" + id, {"--factory", c.which})), 0);
        EngineState saved{};
        ASSERT_TRUE(readStateFile(state, saved));
        EXPECT_EQ(saved.program, c.current);
        const bool five = std::string(c.which) != "3";
        EXPECT_STREQ(saved.programs[5].name, five ? "Full Monty" : "Kept Room");
        EXPECT_EQ(saved.values[kWetLevel], five ? factory.programValue(5, kWetLevel) : 0.25f);
    }
}

// NSM_URL that is no address: one line says so, and tarnwell runs on its own.
TEST_F(RunTest, AMalformedSessionAddressIsSaid)
{
    for (const std::string url : {"garbage", "osc.udp://:x/", "http://localhost:1/"}) {
        SCOPED_TRACE(url);
        fs::remove(state);
        const std::string name = "run-nsm-url-" + id;
        Tarnwell t(args(name), {"NSM_URL=" + url});
        ASSERT_TRUE(waitUntilActive(jackServer(), name)) << t.output();
        t.signal(SIGTERM);
        EXPECT_EQ(t.wait(), 0);
        EXPECT_EQ(t.output(), "tarnwell: NSM_URL '" + url +
                                  "' is no session manager's address (osc.udp://HOST:PORT/): running without a "
                                  "session\n");
        EXPECT_TRUE(fs::exists(state));
    }
}

// A JACK client of the test's own that sends MIDI Program Change messages to tarnwell's midi_in.
class ProgramChanger {
public:
    explicit ProgramChanger(const std::string& target)
    {
        jack_status_t status{};
        client = jack_client_open("program-changer", JackNoStartServer, &status);
        if (!client)
            return;
        port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, process, this);
        ready = port && jack_activate(client) == 0 &&
                jack_connect(client, jack_port_name(port), (target + ":midi_in").c_str()) == 0;
    }
    ~ProgramChanger()
    {
        if (client)
            jack_client_close(client);
    }
    // Sends the message and waits until a cycle has taken it.
    bool send(std::uint8_t status, std::uint8_t number)
    {
        message.store(status << 8 | number);
        for (int waited = 0; waited < 5000 && message.load() >= 0; waited += 5)
            usleep(5000);
        return message.load() < 0;
    }
    bool ready = false;

private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<ProgramChanger*>(arg);
        void* buffer = jack_port_get_buffer(self.port, frames);
        jack_midi_clear_buffer(buffer);
        const int m = self.message.exchange(-1);
        if (m >= 0) {
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(m >> 8), static_cast<std::uint8_t>(m & 0xFF)};
            jack_midi_event_write(buffer, frames / 2, bytes, 2);
        }
        return 0;
    }
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::atomic<int> message{-1};
};

// Program Change 0 to 9, on any channel, chooses the program; other numbers are ignored.
TEST_F(RunTest, MidiProgramChangeChoosesAProgram)
{
    const std::string name = "run-program-change-" + id;
    Tarnwell t(args(name, {"--program", "0"}));
    ASSERT_TRUE(waitUntilActive(jackServer(), name)) << t.output();
    ProgramChanger changer(name);
    ASSERT_TRUE(changer.ready);
    struct Case {
        std::uint8_t status, number;
    };
    for (const Case& c : {Case{0xC0, 6}, Case{0xC5, 9}, Case{0xC0, 12}, Case{0xCF, 127}})
        ASSERT_TRUE(changer.send(c.status, c.number));
    // The last cycle's change is in force once another cycle has run.
    ASSERT_TRUE(changer.send(0xB0, 0));
    t.signal(SIGTERM);
    EXPECT_EQ(t.wait(), 0) << t.output();
    EngineState saved{};
    ASSERT_TRUE(readStateFile(state, saved));
    EXPECT_EQ(saved.program, 9);
}

// The tarnwell commands of docs/standalone.md's ```sh blocks, comments left off.
std::vector<std::string> documentedCommands()
{
    std::ifstream in(std::string(TARNWELL_SOURCE_DIR) + "/docs/standalone.md");
    std::vector<std::string> commands;
    bool shell = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0)
            shell = !shell && line == "```sh";
        else if (shell && line.rfind("tarnwell ", 0) == 0)
            commands.push_back(line.substr(0, line.find(" #")));
    }
    return commands;
}

// Each example of docs/standalone.md runs as written: what lists ends with 0,
// what plays plays until SIGTERM, then saves and ends with 0. On a server of
// the test's own, as a new user, without a display.
TEST(RunDocs, TheDocumentedExamplesRunAsWritten)
{
    PrivateJackServer server;
    ASSERT_TRUE(server.running());
    const std::vector<std::string> commands = documentedCommands();
    EXPECT_GE(commands.size(), 6u);
    const std::string bin = fs::path(TARNWELL_BINARY).parent_path().string();
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        testhost::TempFolder home;
        const std::vector<std::string> env = {
            "PATH=" + bin + ":/usr/bin:/bin",      "HOME=" + home.path(), "XDG_CONFIG_HOME=", "NSM_URL=", "DISPLAY=",
            "JACK_DEFAULT_SERVER=" + server.name()};
        int status = -1;
        std::string output;
        {
            Tarnwell t({}, env, {"/bin/bash", "-c", "exec " + command});
            status = t.wait(1500);
            if (status < 0) {
                t.signal(SIGTERM);
                status = t.wait();
            }
            output = t.output();
        }
        EXPECT_EQ(status, 0) << output;
        // Said on stderr: nothing but the missing display.
        for (const std::string& line : lines(output)) {
            if (line.rfind("tarnwell: ", 0) == 0) {
                EXPECT_EQ(line, "tarnwell: no X display: running without the panel");
            }
        }
    }
}

TEST_F(RunTest, ConnectTakesTheFirstPhysicalPorts)
{
    const std::string name = "run-connect-" + id;
    Tarnwell t(args(name, {"--connect"}));
    ASSERT_TRUE(waitUntilActive(jackServer(), name)) << t.output();
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("connect-probe", JackNoStartServer, &status);
    ASSERT_TRUE(probe);
    const char** capture =
        jack_get_ports(probe, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput);
    const char** playback =
        jack_get_ports(probe, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    ASSERT_TRUE(capture && capture[0] && capture[1] && playback && playback[0] && playback[1]);
    const std::pair<std::string, std::string> expected[] = {
        {capture[0], name + ":in_1"},
        {capture[1], name + ":in_2"},
        {name + ":out_1", playback[0]},
        {name + ":out_2", playback[1]},
    };
    // tarnwell connects right after it starts playing.
    for (const auto& [from, to] : expected) {
        bool connected = false;
        for (int i = 0; i < 1000 && !connected; ++i) {
            connected = jack_port_connected_to(jack_port_by_name(probe, from.c_str()), to.c_str());
            if (!connected)
                usleep(5000);
        }
        EXPECT_TRUE(connected) << from << " to " << to;
    }
    jack_free(capture);
    jack_free(playback);
    jack_client_close(probe);
    t.signal(SIGTERM);
    EXPECT_EQ(t.wait(), 0) << t.output();
}

TEST_F(RunTest, ServerGoingAwaySavesTheStateAndExitsWithOne)
{
    PrivateJackServer server;
    ASSERT_TRUE(server.running());
    const std::string name = "run-gone-" + id;
    Tarnwell t(args(name, {"--program", "2"}), {"JACK_DEFAULT_SERVER=" + server.name()});
    ASSERT_TRUE(waitUntilActiveOnPrivate(server.name(), name)) << t.output();
    server.stop();
    EXPECT_EQ(t.wait(), 1) << t.output();
    EXPECT_FALSE(t.dumpedCore());
    EXPECT_NE(t.output().find("the JACK server stopped"), std::string::npos) << t.output();
    EngineState saved{};
    ASSERT_TRUE(readStateFile(state, saved));
    EXPECT_EQ(saved.program, 2);
}

TEST_F(RunTest, TheStateOfOneRunIsTheNextRunsStart)
{
    writeBytes(state, editedState());
    EXPECT_EQ(runUntil(SIGTERM, args("run-restore-" + id)), 0);
    EXPECT_EQ(readBytes(state), editedState());

    // Options act on the restored programs: after the program, the parameters.
    EXPECT_EQ(runUntil(SIGTERM, args("run-restore-" + id, {"--program", "Kept Room", "--param", "PreDelay=100ms"})), 0);
    EngineState saved{};
    ASSERT_TRUE(readStateFile(state, saved));
    EXPECT_EQ(saved.program, 5);
    EXPECT_STREQ(saved.programs[5].name, "Kept Room");
    EXPECT_EQ(saved.values[kWetLevel], 0.25f);
    EXPECT_EQ(saved.values[kPreDelay], 0.25f);
}

// A save killed midway leaves its file beside the state; the next run starts
// from the state, and the file is gone.
TEST_F(RunTest, AnUnfinishedSaveIsRemovedAtStart)
{
    writeBytes(state, editedState());
    writeBytes(folder.file("state.saving"), {'T', 'R', 'N'});
    const std::string name = "run-unfinished-" + id;
    Tarnwell t(args(name));
    ASSERT_TRUE(waitUntilActive(jackServer(), name)) << t.output();
    EXPECT_FALSE(fs::exists(folder.file("state.saving")));
    t.signal(SIGTERM);
    EXPECT_EQ(t.wait(), 0) << t.output();
    EXPECT_EQ(readBytes(state), editedState());
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"state"});
}

TEST_F(RunTest, ADamagedStateIsSetAsideAndTheFactoryProgramsStart)
{
    const std::vector<std::uint8_t> damaged = {'T', 'R', 'N', 'W', 9, 9, 9};
    for (const std::string aside : {"state.damaged", "state.damaged-2"}) {
        writeBytes(state, damaged);
        std::string output;
        EXPECT_EQ(runUntil(SIGTERM, args("run-damaged-" + id), &output), 0);
        ASSERT_EQ(lines(output).size(), 1u) << output;
        EXPECT_NE(output.find("kept as " + folder.file(aside)), std::string::npos) << output;
        EXPECT_EQ(readBytes(folder.file(aside)), damaged);
        EXPECT_EQ(readBytes(state), factoryState());
    }
}

// A state file holding the factory's state, in a folder of its own, and an
// engine holding the edited one.
class StateFile : public testing::Test {
protected:
    void SetUp() override
    {
        writeBytes(path, factoryState());
        edited.loadState(editedState().data(), editedState().size());
    }
    // The file holds the factory's state or the edited one, whole.
    bool whole() const
    {
        const std::vector<std::uint8_t> bytes = readBytes(path);
        return bytes == factoryState() || bytes == editedState();
    }

    testhost::TempFolder folder;
    const std::string path = folder.file("state");
    Engine edited;
};

// A save cut short at any moment leaves the old state or the new one, whole.
TEST_F(StateFile, ASaveKilledMidwayLeavesAWholeState)
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        const pid_t child = savingForever(path, edited);
        usleep(static_cast<useconds_t>(200 + 97 * attempt));
        stop(child);
        EXPECT_TRUE(whole()) << "attempt " << attempt;
    }
    // What the last one left beside it goes at the next start.
    removeUnfinishedSave(path);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"state"});
}

// Two tarnwells on one state: their saves take turns, each whole.
TEST_F(StateFile, TwoSavesAtOnceLeaveOneOrTheOtherWhole)
{
    const pid_t savers[] = {savingForever(path, Engine()), savingForever(path, edited)};
    for (int look = 0; look < 200; ++look) {
        usleep(1000);
        EXPECT_TRUE(whole()) << "look " << look;
    }
    for (pid_t saver : savers)
        stop(saver);
}

// Only the file of a save that ended unfinished goes: not a save under way
// (another tarnwell's, which holds it locked), not files of other names.
TEST_F(StateFile, OnlyAnUnfinishedSaveIsRemoved)
{
    const std::string saving = folder.file("state.saving");
    const std::vector<std::string> kept = {"other.saving", "state", "state.backup", "state.damaged", "state.saving-2"};
    for (const std::string& name : kept)
        writeBytes(folder.file(name), {1});
    writeBytes(saving, {2});
    removeUnfinishedSave(path);
    EXPECT_EQ(filesIn(folder.path()), kept);

    writeBytes(saving, {2});
    const int underWay = open(saving.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(underWay, LOCK_EX), 0);
    removeUnfinishedSave(path);
    EXPECT_EQ(readBytes(saving), std::vector<std::uint8_t>{2});
    close(underWay);
}

TEST_F(StateFile, ASaveThatCannotBeWrittenSaysWhy)
{
    // The state's folder is a file.
    writeBytes(folder.file("config"), {1});
    std::string why;
    EXPECT_FALSE(writeStateFile(folder.file("config/tarnwell/state"), edited, why));
    EXPECT_NE(why.find("cannot make the folder"), std::string::npos) << why;
    EXPECT_EQ(readBytes(folder.file("config")), std::vector<std::uint8_t>{1});
}

}  // namespace
}  // namespace standalone_test
