// tarnwell as a user meets it: its command line, its settings kept from one run
// to the next (whole even when a save is cut short, set aside when damaged),
// and its ends: a signal, the JACK server going away, no server at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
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
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"stray"},
        {"--param", "WetLevel"},
        {"--param", "WetLevel=loud"},
        {"--param", "Nothing=1"},
        {"--program", "darkk"},
        {"--program", "99"},
        {"--name"},
        {"--name", "a", "--name", "b"},
    };
    for (const auto& c : cases) {
        testhost::TempFolder config;
        const auto [status, output] = runTarnwell(c, {"XDG_CONFIG_HOME=" + config.path(), "NSM_URL="});
        SCOPED_TRACE(c[0] + (c.size() > 1 ? " " + c[1] : ""));
        EXPECT_EQ(status, 2);
        ASSERT_EQ(lines(output).size(), 1u) << output;
        EXPECT_EQ(output.rfind("tarnwell: ", 0), 0u) << output;
        EXPECT_TRUE(filesIn(config.path()).empty());
    }
    // The renderer's words: a near name is offered, a repeated option named.
    EXPECT_NE(runTarnwell({"--program", "darkk"}).second.find("did you mean 'Dark & Long'"), std::string::npos);
    EXPECT_EQ(runTarnwell({"-p", "1", "-p", "2"}).second,
              "tarnwell: --program takes one value: give it once (see --help)\n");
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
    for (int signal : {SIGTERM, SIGINT}) {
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
