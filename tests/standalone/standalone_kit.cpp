/*
 * Process and JACK helpers for the standalone tests. Tarnwell forks the binary with environment
 * changes and sends its output to a temporary log; signal, wait and the destructor act only while
 * the child is unreaped. jackServer probes the server named in the environment once per process,
 * while PrivateJackServer forks a dummy-driver jackd and, when stopped, removes the files its
 * clients leave in /dev/shm. The waitUntil functions poll until a client's ports accept a
 * connection, which JACK allows only for active clients.
 */
#include "tests/standalone/standalone_kit.h"

#include "tests/host/command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace standalone_test {

namespace {

// An empty handler, installed for both error and info messages so that probing prints nothing.
void noMessages(const char*) { }

jack_client_t* openClient(const std::string& server, const char* name)
{
    // These handlers are process-wide, so they also cover every client opened later in the
    // process.
    jack_set_error_function(noMessages);
    jack_set_info_function(noMessages);
    jack_status_t status{};
    // JackServerName makes the last argument the server to join; JackNoStartServer makes the open
    // fail rather than start a server.
    return jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                            server.c_str());
}

// mkstemp creates the file under a unique name. The child later opens it with O_TRUNC but without
// O_CREAT, so the file must already exist.
std::string logPath()
{
    char pattern[] = "/tmp/tarnwell-log-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    return pattern;
}

// The child sets each "NAME=value" entry, unsets each entry ending in '=', and sends stdout and
// stderr to the log. It then runs argv[0] as a path without a PATH search and exits 127 if exec
// fails. The parent gets the pid.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (const auto& e : env) {
        const auto eq = e.find('=');
        if (eq + 1 == e.size())
            unsetenv(e.substr(0, eq).c_str());
        else
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    const int fd = open(log.c_str(), O_WRONLY | O_TRUNC);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

}  // namespace

std::string jackServer()
{
    // A static local, so the probe runs once per process; it is empty when the variable is unset
    // or empty, or when no client could open.
    static const std::string server = [] {
        const char* name = std::getenv("JACK_DEFAULT_SERVER");
        jack_client_t* client = name && name[0] ? openClient(name, "tarnwell-probe") : nullptr;
        if (!client)
            return std::string();
        jack_client_close(client);
        return std::string(name);
    }();
    return server;
}

Tarnwell::Tarnwell(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::vector<std::string>& command)
    : log(logPath())
{
    // An empty command means the built binary; `args` are appended either way.
    std::vector<std::string> argv = command.empty() ? std::vector<std::string>{TARNWELL_BINARY} : command;
    argv.insert(argv.end(), args.begin(), args.end());
    child = spawn(argv, env, log);
}

Tarnwell::~Tarnwell()
{
    // Kills only a child not yet reaped; the log is removed in every case.
    if (status < 0 && child > 0) {
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    unlink(log.c_str());
}

void Tarnwell::signal(int number)
{
    // Only an unreaped child is signalled, so a recycled pid is never hit.
    if (status < 0)
        ::kill(child, number);
}

// Polls with WNOHANG every 5 ms. A normal exit gives its code, and a signal gives 128 plus its
// number, e.g. 143 for SIGTERM. On timeout it returns -1 and leaves `status` unset, so a later
// call can keep waiting.
int Tarnwell::wait(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (status < 0) {
        int raw = 0;
        if (waitpid(child, &raw, WNOHANG) == child) {
            core = WIFSIGNALED(raw) && WCOREDUMP(raw);
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        if (std::chrono::steady_clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

std::string Tarnwell::output() const
{
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::pair<int, std::string> runTarnwell(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                        int timeoutMs)
{
    Tarnwell t(args, env);
    const int status = t.wait(timeoutMs);
    return {status, t.output()};
}

bool waitForPort(jack_client_t* client, const std::string& port, int timeoutMs)
{
    // Steps of 2 ms; time spent in the lookup is not counted, so the timeout is approximate.
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        if (jack_port_by_name(client, port.c_str()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool waitUntilActiveOnPrivate(const std::string& server, const std::string& name)
{
    // tarnwell's output to its own input: JACK connects active clients only.
    // A try bounded: on a busy machine jack_connect has hung for minutes.
    const std::string ports = " -s " + server + " " + name + ":out_1 " + name + ":in_1";
    // Connects the client's out_1 to its own in_1 with the command-line tools, each run bounded by
    // 5 s. On success it disconnects again and returns whether that succeeded.
    for (int tries = 0; tries < 2000; ++tries) {
        if (testhost::runCommand("timeout 5 jack_connect" + ports).status == 0)
            return testhost::runCommand("timeout 5 jack_disconnect" + ports).status == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool waitUntilActive(const std::string& server, const std::string& name, int timeoutMs)
{
    jack_client_t* probe = openClient(server, "tarnwell-probe");
    if (!probe)
        return false;
    // The probe needs a port and must be active itself before JACK lets it connect; closing it
    // drops the connection.
    jack_port_t* port = jack_port_register(probe, "probe", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    bool active = false;
    if (port && jack_activate(probe) == 0)
        for (int waited = 0; waited < timeoutMs && !active; waited += 5) {
            active = jack_connect(probe, jack_port_name(port), (name + ":in_1").c_str()) == 0;
            if (!active)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    jack_client_close(probe);
    return active;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // A trailing newline adds no empty last line.
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool readStateFile(const std::string& path, EngineState& state)
{
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return readState(bytes.data(), bytes.size(), state);
}

PrivateJackServer::PrivateJackServer(int rate) : serverName("tarnwell-test-" + std::to_string(getpid()))
{
    child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        const std::string rateText = std::to_string(rate);
        // The dummy driver needs no sound card; the server runs at the given rate with a period of
        // 1024 frames.
        execlp("jackd", "jackd", "-n", serverName.c_str(), "-d", "dummy", "-r", rateText.c_str(), "-p", "1024",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // jack_wait in a process of its own: libjack keeps one server per process well, not two.
    up = testhost::runCommand("jack_wait -s " + serverName + " -w -t 30").status == 0;
}

// SIGTERM: a server killed outright keeps its place in JACK's shared registry,
// which holds a few servers only, and the machine's next servers fail to start.
PrivateJackServer::~PrivateJackServer()
{
    stop();
}

void PrivateJackServer::stop()
{
    // After a stop, or after a failed fork, `child` is not positive, so a second stop and the
    // destructor do nothing.
    if (child <= 0)
        return;
    ::kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    child = -1;
    // What the server's clients leave behind when it goes first: their semaphores, named after it.
    std::error_code ignored;
    // Errors are ignored, so a missing /dev/shm or a file that is already gone does not stop the
    // loop.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored))
        if (entry.path().filename().string().find("_" + serverName + "_") != std::string::npos)
            std::filesystem::remove(entry.path(), ignored);
}

}  // namespace standalone_test
