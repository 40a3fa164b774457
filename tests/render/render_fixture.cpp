/*
 * Runs a program as a child process with standard input read from a file, standard output and
 * error captured in temporary files, and the parent's environment merged with given entries. It
 * also reads and writes sound files, makes a repeatable noise signal, and fingerprints a folder
 * tree. runCommandTable ties these together: for each row variant it calls reset, takes checksums,
 * runs the renderer in the folder, checks the status and stderr, then compares checksums again.
 * RenderFolder gives each test its own temporary folder in SetUp and removes it in TearDown.
 */
#include "tests/render/render_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

RunResult runRender(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& input,
                    const std::string& cwd)
{
    return runProgram(TARNWELL_RENDER_EXE, args, env, input, cwd);
}

std::string renderExecutable()
{
    return TARNWELL_RENDER_EXE;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::string& input, const std::string& cwd)
{
    // mkstemp fills in the XXXXXX. The files stay open in the parent so the child inherits them,
    // and they are read only after the child exits, then unlinked.
    char outName[] = "/tmp/tarnwell-render-out-XXXXXX";
    char errName[] = "/tmp/tarnwell-render-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    // The given entries replace the environment's of the same name.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name keeps its '=' so that "PATH=" cannot match an entry such as "PATHX=...". An
        // entry without '=' gives an empty name, which every given entry starts with, so such an
        // entry is dropped whenever env is non-empty.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(env.begin(), env.end(), [&](const std::string& x) { return x.rfind(name, 0) == 0; }))
            envStore.push_back(entry);
    }
    // The given entries go after the inherited ones that were kept.
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    RunResult r;
    const pid_t pid = fork();
    if (pid == 0) {
        // The input is opened before chdir, so a relative input path is taken from the parent's
        // folder and not from cwd.
        const int inFd = open(input.c_str(), O_RDONLY);
        if (inFd < 0)
            _exit(126);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(125);
        dup2(inFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        // execve does no PATH search, so program must be a path to the executable.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus the signal number, as shells do; for example,
    // SIGSEGV (11) gives 139.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    close(outFd);
    close(errFd);
    r.out = readText(outName);
    r.err = readText(errName);
    unlink(outName);
    unlink(errName);
    return r;
}

Sound readSound(const std::string& path)
{
    Sound s;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &s.info);
    if (!f)
        return s;
    // One float per channel per frame. On a short read, ok stays false but samples keeps its full
    // size.
    s.samples.resize(static_cast<size_t>(s.info.frames) * s.info.channels);
    s.ok = sf_readf_float(f, s.samples.data(), s.info.frames) == s.info.frames;
    sf_close(f);
    return s;
}

void writeSound(const std::string& path, int rate, int channels, const std::vector<float>& interleaved, int format)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // The frame count is samples divided by channels, so trailing samples that do not fill a whole
    // frame are not written.
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(f);
}

std::vector<float> testSignal(int frames, int channels)
{
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    // A linear congruential generator with a fixed seed, so every call gives the same signal.
    // state >> 8 keeps 24 bits, and dividing by 2^23 then subtracting 1 maps it into [-1, 1). The
    // envelope restarts every 4000 frames, falling from 0.5; at frame 2000 it is 0.25.
    uint32_t state = 12345;
    for (int i = 0; i < frames; ++i) {
        const float envelope = 0.5f * static_cast<float>(1.0 - (i % 4000) / 4000.0);
        for (int c = 0; c < channels; ++c) {
            state = state * 1664525u + 1013904223u;
            s[static_cast<size_t>(i) * channels + c] = envelope * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
        }
    }
    return s;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int countLines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void RenderFolder::SetUp()
{
    char name[] = "/tmp/tarnwell-render-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
}

void RenderFolder::TearDown()
{
    // The error_code overload reports a failed removal in ignored instead of throwing from
    // TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void RenderFolder::emptyFolder() const
{
    for (const auto& f : files())
        std::filesystem::remove_all(path(f));
}

std::map<std::string, std::string> checksums(const std::string& dir)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> sums;
    std::error_code error;
    // Any error ends the walk without a message, so a missing dir gives an empty map.
    for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string name = fs::relative(it->path(), dir).string();
        // A link is recorded by its target and is not followed.
        if (it->is_symlink()) {
            sums[name] = "link to " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            sums[name] = "folder";
        } else {
            // 64-bit FNV-1a: start from the offset basis, then for each byte XOR it in and
            // multiply by the prime. The result is written as 16 hex digits.
            uint64_t hash = 1469598103934665603ull;
            for (unsigned char c : readText(it->path().string()))
                hash = (hash ^ c) * 1099511628211ull;
            char text[24];
            std::snprintf(text, sizeof text, "%016" PRIx64, hash);
            sums[name] = text;
        }
    }
    return sums;
}

std::vector<std::string> RenderFolder::files() const
{
    std::vector<std::string> names;
    // If the folder cannot be opened, the list is empty. Sorting makes the order independent of
    // readdir.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void runCommandTable(const std::string& dir, const std::vector<std::string>& common,
                     const std::vector<CommandCase>& cases, const std::function<void()>& reset)
{
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> variants;
        // A row without inputs runs once. A row with inputs runs four times, with -j 1 and -j 2
        // each in the given and reversed order, so a result that depends on order or parallelism
        // fails.
        if (c.inputs.empty()) {
            variants.push_back(c.args);
        } else {
            for (const char* jobs : {"1", "2"})
                for (bool reversed : {false, true}) {
                    std::vector<std::string> args = c.args;
                    args.insert(args.end(), {"-j", jobs});
                    if (reversed)
                        args.insert(args.end(), c.inputs.rbegin(), c.inputs.rend());
                    else
                        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
                    variants.push_back(args);
                }
        }
        for (const auto& variant : variants) {
            // reset runs before every variant, so each one starts from the same folder.
            reset();
            std::vector<std::string> args = common;
            args.insert(args.end(), variant.begin(), variant.end());
            // Failures are labelled with the variant's arguments only, without the common options.
            std::string name;
            for (const auto& a : variant)
                name += a + " ";
            auto before = checksums(dir);
            const RunResult r = runRender(args, {}, "/dev/null", dir);
            EXPECT_EQ(r.status, c.status) << name << "\n" << r.err;
            for (const auto& line : c.lines)
                EXPECT_NE(r.err.find(line), std::string::npos) << name << "\nwanted: " << line << "\ngot: " << r.err;
            EXPECT_EQ(countLines(r.err), c.lineCount >= 0  ? c.lineCount
                                         : c.lines.empty() ? 0
                                                           : 1)
                << name << "\n"
                << r.err;
            auto after = checksums(dir);
            // Removing changed paths from both snapshots lets them appear, change or vanish while
            // every other path must match.
            for (const auto& changed : c.changed) {
                before.erase(changed);
                after.erase(changed);
            }
            EXPECT_EQ(after, before) << name;
            if (c.check)
                c.check(r);
        }
    }
}
