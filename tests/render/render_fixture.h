// Runs tarnwell-render as a user would, in a private folder, and reads and
// writes the sound files around it.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct RunResult {
    int status = -1;
    std::string out, err;
};

struct Sound {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
    bool ok = false;
};

// Starts the renderer with `args`; `env` entries ("NAME=value") are added to the
// environment; standard input is the file `input` (or nothing); it runs in the
// folder `cwd` (or here).
RunResult runRender(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                    const std::string& input = "/dev/null", const std::string& cwd = "");

// The same for another program (a copy of the renderer, a shell).
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}, const std::string& input = "/dev/null",
                     const std::string& cwd = "");

// The renderer as built.
std::string renderExecutable();

Sound readSound(const std::string& path);
void writeSound(const std::string& path, int rate, int channels, const std::vector<float>& interleaved,
                int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT);
// A deterministic test signal: decaying noise bursts, `channels` interleaved.
std::vector<float> testSignal(int frames, int channels);
std::string readText(const std::string& path);
int countLines(const std::string& text);

// Every file and folder under `dir` (recursively, by path relative to it) with a
// checksum of what it holds: "folder", "link to TARGET", or the FNV-1a hash of
// the file's bytes.
std::map<std::string, std::string> checksums(const std::string& dir);

class RenderFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The names in the folder, sorted.
    std::vector<std::string> files() const;
    // Removes everything in the folder, for a table's next row.
    void emptyFolder() const;
    // checksums(dir).
    std::map<std::string, std::string> tree() const { return checksums(dir); }
    std::string dir;
};

// One row of a table of command lines: what is typed, the status, the lines
// on stderr, and which files may differ afterwards (by checksum; every other
// file and folder stays as it was).
struct CommandCase {
    std::vector<std::string> args;      // after the table's common options
    std::vector<std::string> inputs{};  // a batch's INPUTs, after args: run with -j 1 and -j 2, in both orders
    int status = 0;
    std::vector<std::string> lines{};  // each is found on stderr
    int lineCount = -1;                // the lines on stderr; -1: one if `lines` names any, else none
    std::set<std::string> changed{};   // paths relative to the folder that may appear or change
    std::function<void(const RunResult&)> check = nullptr;  // what else the row asks of the result
};

// Runs every row in `dir` (the working folder), calling `reset` before each run
// to lay the folder out afresh.
void runCommandTable(const std::string& dir, const std::vector<std::string>& common,
                     const std::vector<CommandCase>& cases, const std::function<void()>& reset);
