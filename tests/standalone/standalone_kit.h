// What the tarnwell tests share: the program run as a child process, its JACK
// client awaited on the test's server, and the saved state read back.
#pragma once

#include <jack/jack.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/state.h"

namespace standalone_test {

// The JACK server the tests run on: JACK_DEFAULT_SERVER (scripts/test starts
// a private one), or empty when no server answers there.
std::string jackServer();

// tarnwell running, its standard output and error going to a file.
class Tarnwell {
public:
    // The arguments after the program's name; env: NAME=VALUE set in its
    // environment, NAME= removes it. `command`, if given, runs in its place
    // (a shell running it as a user types it).
    Tarnwell(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
             const std::vector<std::string>& command = {});
    ~Tarnwell();  // SIGKILL if still running
    Tarnwell(const Tarnwell&) = delete;
    Tarnwell& operator=(const Tarnwell&) = delete;

    void signal(int number);
    // The exit status, 128 + the signal's number if one ended it, or -1 if
    // still running after timeoutMs.
    int wait(int timeoutMs = 10000);
    bool dumpedCore() const { return core; }
    std::string output() const;
    pid_t pid() const { return child; }

private:
    pid_t child = -1;
    std::string log;
    bool core = false;
    int status = -1;
};

// Runs tarnwell to its end (at most timeoutMs): the exit status and what it printed.
std::pair<int, std::string> runTarnwell(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                                        int timeoutMs = 10000);

// Waits until a port of that full name exists on the server.
bool waitForPort(jack_client_t* client, const std::string& port, int timeoutMs = 10000);

// Waits until tarnwell's client `name` plays: JACK connects only active clients' ports.
bool waitUntilActive(const std::string& server, const std::string& name, int timeoutMs = 10000);
// The same on a PrivateJackServer, through JACK's command-line tools.
bool waitUntilActiveOnPrivate(const std::string& server, const std::string& name);

// The lines of a text.
std::vector<std::string> lines(const std::string& text);

std::vector<std::uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The state in the file; false when it is none.
bool readStateFile(const std::string& path, EngineState& state);

// A JACK server of the test's own on the dummy driver, for the tests that stop one.
class PrivateJackServer {
public:
    explicit PrivateJackServer(int rate = 44100);
    ~PrivateJackServer();
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;
    bool running() const { return up; }
    const std::string& name() const { return serverName; }
    // Stops the server as a user or the system does (SIGTERM) and waits for its end.
    void stop();

private:
    std::string serverName;
    pid_t child = -1;
    bool up = false;
};

}  // namespace standalone_test
