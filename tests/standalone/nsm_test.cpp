// tarnwell under a session manager: a small NSM server of the test's own
// (liblo) announces, opens, saves and quits it; the state lands where the
// session says and is what the next open starts from.
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/host/command.h"
#include "tests/standalone/standalone_kit.h"

namespace standalone_test {
namespace {

namespace fs = std::filesystem;

// The session's side: what the client sent, and a way to answer it.
class NsmServer {
public:
    NsmServer() : server(lo_server_new_with_proto(nullptr, LO_UDP, nullptr))
    {
        lo_server_add_method(server, nullptr, nullptr, received, this);
        char* u = lo_server_get_url(server);
        url = u;
        free(u);
    }
    ~NsmServer()
    {
        if (client)
            lo_address_free(client);
        lo_server_free(server);
    }

    struct Message {
        std::string path;
        std::vector<std::string> strings;
        std::vector<int> ints;
    };

    // Waits for a message to `path` (with `first` as its first string, if given).
    bool await(const std::string& path, Message& found, const std::string& first = "", int timeoutMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            for (auto it = messages.begin(); it != messages.end(); ++it)
                if (it->path == path && (first.empty() || (!it->strings.empty() && it->strings[0] == first))) {
                    found = *it;
                    messages.erase(it);
                    return true;
                }
            lo_server_recv_noblock(server, 20);
        }
        return false;
    }

    template <class... Args> void send(const char* path, const char* types, Args... args)
    {
        lo_send_from(client, server, LO_TT_IMMEDIATE, path, types, args...);
    }

    std::string url;
    lo_address client = nullptr;

private:
    static int received(const char* path, const char* types, lo_arg** argv, int argc, lo_message m, void* data)
    {
        auto& self = *static_cast<NsmServer*>(data);
        if (!self.client) {
            char* source = lo_address_get_url(lo_message_get_source(m));
            self.client = lo_address_new_from_url(source);
            free(source);
        }
        Message message{path, {}, {}};
        for (int i = 0; i < argc; ++i) {
            // OSC aligns arguments to 4 bytes, less than lo_arg's union asks: read them as bytes.
            if (types[i] == 's') {
                message.strings.push_back(reinterpret_cast<const char*>(argv[i]));
            } else if (types[i] == 'i') {
                std::int32_t value;
                std::memcpy(&value, argv[i], sizeof value);
                message.ints.push_back(value);
            }
        }
        self.messages.push_back(message);
        return 0;
    }

    lo_server server;
    std::vector<Message> messages;
};

TEST(Nsm, AnnounceOpenSaveQuitAndReload)
{
    if (jackServer().empty())
        GTEST_SKIP() << "no JACK server at JACK_DEFAULT_SERVER (scripts/test starts one)";
    testhost::TempFolder folder;
    const std::string clientId = "nTarnwell" + std::to_string(getpid());
    const std::string prefix = folder.file("session/") + clientId;
    const std::string statePath = prefix + ".state";
    Engine edited;
    edited.selectProgram(7);
    edited.setParameter(kDryLevel, 0.5f);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "a new session" : "a session reopened");
        NsmServer nsm;
        Tarnwell t({"--no-panel", "--name", "not-this-one"}, {"NSM_URL=" + nsm.url});
        NsmServer::Message m;
        ASSERT_TRUE(nsm.await("/nsm/server/announce", m)) << t.output();
        ASSERT_EQ(m.strings.size(), 3u);
        EXPECT_EQ(m.strings[0], "Tarnwell");
        EXPECT_EQ(m.strings[1], "");  // no panel: no optional-gui
        EXPECT_EQ(m.strings[2], "tarnwell");
        EXPECT_EQ(m.ints, (std::vector<int>{1, 2, static_cast<int>(t.pid())}));
        nsm.send("/reply", "ssss", "/nsm/server/announce", "hello", "test session", ":server-control:");
        nsm.send("/nsm/client/open", "sss", prefix.c_str(), "Tarnwell", clientId.c_str());
        ASSERT_TRUE(nsm.await("/reply", m, "/nsm/client/open")) << t.output();
        EXPECT_EQ(m.strings.at(1), "opened");

        // The session names the JACK client.
        jack_status_t status{};
        jack_client_t* probe = jack_client_open("nsm-probe", JackNoStartServer, &status);
        ASSERT_TRUE(probe);
        EXPECT_TRUE(waitForPort(probe, clientId + ":in_1")) << t.output();
        jack_client_close(probe);

        nsm.send("/nsm/client/save", "");
        ASSERT_TRUE(nsm.await("/reply", m, "/nsm/client/save")) << t.output();
        EXPECT_EQ(m.strings.at(1), "saved");
        EngineState saved{};
        ASSERT_TRUE(readStateFile(statePath, saved));
        EXPECT_EQ(readBytes(statePath), run == 0 ? Engine().saveState() : edited.saveState());
        // The session's word to quit.
        t.signal(SIGTERM);
        EXPECT_EQ(t.wait(), 0) << t.output();
        // What the next open must start from.
        if (run == 0)
            writeBytes(statePath, edited.saveState());
    }
}

// A session manager that never answers, or refuses the announce, is left:
// tarnwell plays under its own name and keeps its own state, says so in one
// line, and a late `open` goes unheard.
TEST(Nsm, WithoutASessionThatAnswersTarnwellRunsOnItsOwn)
{
    if (jackServer().empty())
        GTEST_SKIP() << "no JACK server at JACK_DEFAULT_SERVER (scripts/test starts one)";
    struct Case {
        const char* what;
        bool refuse;
        const char* said;
    };
    const Case cases[] = {
        {"never answers", false, "did not answer in 5 s: running without it"},
        {"refuses", true, "the session manager refused /nsm/server/announce: no session open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testhost::TempFolder folder;
        const std::string state = folder.file("state");
        const std::string name = "nsm-alone-" + std::to_string(getpid()) + (c.refuse ? "-refused" : "-silent");
        NsmServer nsm;
        Tarnwell t({"--no-panel", "--name", name, "--state", state}, {"NSM_URL=" + nsm.url});
        NsmServer::Message m;
        ASSERT_TRUE(nsm.await("/nsm/server/announce", m)) << t.output();
        if (c.refuse)
            nsm.send("/error", "sis", "/nsm/server/announce", -1, "no session open");
        EXPECT_TRUE(waitUntilActive(jackServer(), name, 15000)) << t.output();
        nsm.send("/nsm/client/open", "sss", folder.file("late").c_str(), "Tarnwell", "nLate");
        EXPECT_FALSE(nsm.await("/reply", m, "/nsm/client/open", 500));
        t.signal(SIGTERM);
        EXPECT_EQ(t.wait(), 0) << t.output();
        ASSERT_EQ(lines(t.output()).size(), 1u) << t.output();
        EXPECT_NE(t.output().find(c.said), std::string::npos) << t.output();
        EXPECT_EQ(readBytes(state), Engine().saveState());
    }
}

// A session opened: the test's session manager announces and opens tarnwell
// under `prefix`, client id `clientId`.
struct OpenSession {
    OpenSession(const std::string& prefix, const std::string& clientId, const std::vector<std::string>& args)
        : t(args, {"NSM_URL=" + nsm.url})
    {
        NsmServer::Message m;
        announced = nsm.await("/nsm/server/announce", m);
        capabilities = announced ? m.strings.at(1) : "";
        nsm.send("/reply", "ssss", "/nsm/server/announce", "hello", "test session", ":server-control:");
        nsm.send("/nsm/client/open", "sss", prefix.c_str(), "Tarnwell", clientId.c_str());
        opened = nsm.await("/reply", m, "/nsm/client/open");
    }
    NsmServer nsm;
    Tarnwell t;
    bool announced = false, opened = false;
    std::string capabilities;
};

// With its panel, tarnwell offers the optional GUI: the session shows and
// hides it, and it is part of the session's state: hidden at the first start,
// then as it was at the last save (not as it was at quit).
TEST(Nsm, TheSessionShowsAndHidesThePanelAndKeepsItsPlace)
{
    if (jackServer().empty() || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs JACK_DEFAULT_SERVER's server and an X display (scripts/test starts both)";
    testhost::TempFolder folder;
    const std::string clientId = "nTarnwellGui" + std::to_string(getpid());
    const std::string prefix = folder.file(clientId);
    struct Run {
        const char* what;
        const char* atStart;   // what the panel is when the session opens
        const char* toggled;   // the request the session sends then
        const char* answered;  // the client's answer
        bool save;             // the session saves after it
    };
    const Run runs[] = {
        {"first start", "/nsm/client/gui_is_hidden", "/nsm/client/show_optional_gui", "/nsm/client/gui_is_shown", true},
        {"saved shown", "/nsm/client/gui_is_shown", "/nsm/client/hide_optional_gui", "/nsm/client/gui_is_hidden",
         false},
        {"hidden unsaved", "/nsm/client/gui_is_shown", "/nsm/client/hide_optional_gui", "/nsm/client/gui_is_hidden",
         true},
        {"saved hidden", "/nsm/client/gui_is_hidden", "/nsm/client/show_optional_gui", "/nsm/client/gui_is_shown",
         false},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        OpenSession s(prefix, clientId, {});
        ASSERT_TRUE(s.opened) << s.t.output();
        EXPECT_EQ(s.capabilities, ":optional-gui:");
        NsmServer::Message m;
        EXPECT_TRUE(s.nsm.await(run.atStart, m)) << s.t.output();
        s.nsm.send(run.toggled, "");
        EXPECT_TRUE(s.nsm.await(run.answered, m)) << s.t.output();
        if (run.save) {
            s.nsm.send("/nsm/client/save", "");
            ASSERT_TRUE(s.nsm.await("/reply", m, "/nsm/client/save")) << s.t.output();
        }
        s.t.signal(SIGTERM);
        EXPECT_EQ(s.t.wait(), 0) << s.t.output();
        EXPECT_TRUE(fs::exists(prefix + ".state"));
    }
}

// Under a session only its save writes: a signal (the session's abort, its
// quit, a closed terminal) quits without writing what was never saved.
TEST(Nsm, SignalsQuitWithoutWritingWhatTheSessionDidNotSave)
{
    if (jackServer().empty())
        GTEST_SKIP() << "no JACK server at JACK_DEFAULT_SERVER (scripts/test starts one)";
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        testhost::TempFolder folder;
        const std::string clientId = "nTarnwellAbort" + std::to_string(getpid());
        const std::string prefix = folder.file(clientId);
        Engine edited;
        edited.selectProgram(7);
        writeBytes(prefix + ".state", edited.saveState());
        // A change the session never saves.
        OpenSession s(prefix, clientId, {"--no-panel", "--program", "3"});
        ASSERT_TRUE(s.opened) << s.t.output();
        EXPECT_TRUE(waitUntilActive(jackServer(), clientId)) << s.t.output();
        s.t.signal(signal);
        EXPECT_EQ(s.t.wait(), 0) << s.t.output();
        EXPECT_EQ(s.t.output(), "");
        EXPECT_EQ(readBytes(prefix + ".state"), edited.saveState());
        EXPECT_FALSE(fs::exists(prefix + ".panel"));
    }
}

// A save that fails says which file in its reply to the session.
TEST(Nsm, AFailedSaveNamesTheFile)
{
    if (jackServer().empty())
        GTEST_SKIP() << "no JACK server at JACK_DEFAULT_SERVER (scripts/test starts one)";
    testhost::TempFolder folder;
    const std::string clientId = "nTarnwellFail" + std::to_string(getpid());
    const std::string prefix = folder.file(clientId);
    OpenSession s(prefix, clientId, {"--no-panel"});
    ASSERT_TRUE(s.opened) << s.t.output();
    // Playing, so past its checks of the state's place at start.
    ASSERT_TRUE(waitUntilActive(jackServer(), clientId)) << s.t.output();
    // The state's place taken by a folder after the session opened.
    fs::create_directory(prefix + ".state");
    s.nsm.send("/nsm/client/save", "");
    NsmServer::Message m;
    ASSERT_TRUE(s.nsm.await("/error", m, "/nsm/client/save")) << s.t.output();
    EXPECT_EQ(m.strings.at(1), "could not save the settings to " + prefix + ".state: Is a directory");
    s.t.signal(SIGTERM);
    EXPECT_EQ(s.t.wait(), 0) << s.t.output();
}

}  // namespace
}  // namespace standalone_test
