// tarnwell-render never loses a user's file: a forgotten OUTPUT, the input
// named as output (by any path), an existing file, a symbolic link, an
// unwritable folder and an empty input, each with the status and the one line
// the user sees, and what is left in the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "tests/render/render_fixture.h"

namespace {

// A folder as a user might have it: a recording, an earlier render, links.
class RenderFiles : public RenderFolder {
protected:
    void SetUp() override {
        RenderFolder::SetUp();
        layOut();
    }
    void TearDown() override {
        clear();
        RenderFolder::TearDown();
    }
    void clear() {
        for (const char* f : {"sub/target.wav", "sub/new.wav"}) unlink(path(f).c_str());
        for (const auto& f : files())
            if (unlink(path(f).c_str()) != 0) rmdir(path(f).c_str());
    }
    void layOut() {
        writeSound(path("in.wav"), 44100, 1, testSignal(300, 1));
        writeSound(path("empty.wav"), 44100, 1, {});
        std::ofstream(path("old.wav")) << "an earlier render\n";
        std::ofstream(path("old.png")) << "an earlier plot\n";
        mkdir(path("sub").c_str(), 0755);
        std::ofstream(path("sub/target.wav")) << "the link's target\n";
        symlink("sub/target.wav", path("link.wav").c_str());
        symlink("sub/new.wav", path("dangling.wav").c_str());
        symlink("in.wav", path("inlink.wav").c_str());
        link(path("in.wav").c_str(), path("hard.wav").c_str());
    }
    // Every name, what it holds and whether it is a link.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> state;
        for (const auto& name : files()) {
            struct stat st {};
            lstat(path(name).c_str(), &st);
            char target[256] = {};
            if (S_ISLNK(st.st_mode)) readlink(path(name).c_str(), target, sizeof target - 1);
            state[name] = S_ISLNK(st.st_mode) ? std::string("link to ") + target : readText(path(name));
        }
        for (const char* f : {"sub/target.wav", "sub/new.wav"}) state[f] = readText(path(f));
        return state;
    }
};

TEST_F(RenderFiles, EachCaseHasItsStatusItsLineAndTouchesOnlyWhatItMay) {
    const std::string in = path("in.wav");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;          // in the one line on stderr; empty: stderr stays empty
        std::string written;          // the one file that may change, as seen in the folder
    } cases[] = {
        // The output name forgotten: the input must survive.
        {{"--program", "Quiet Please", in}, 2,
         "one file given ('" + in + "'): give INPUT and OUTPUT, or --demo OUTPUT to render the demo signal", ""},
        {{in, in}, 2, "'" + in + "' is the input file; give another OUTPUT", ""},
        {{"-y", in, in}, 2, "is the input file", ""},
        {{"-y", in, path("sub/../in.wav")}, 2, "is the input file", ""},
        {{"-y", in, path("inlink.wav")}, 2, "is the input file", ""},
        {{"-y", in, path("hard.wav")}, 2, "is the input file", ""},
        {{in, path("old.wav")}, 2, "'" + path("old.wav") + "' exists; add --overwrite (-y) to replace it", ""},
        {{in, path("new.wav"), "--plot", path("old.png")}, 2, "'" + path("old.png") + "' exists; add --overwrite", ""},
        {{"-y", in, path("old.wav")}, 0, "", "old.wav"},
        {{"--overwrite", in, path("old.wav")}, 0, "", "old.wav"},
        {{"-o", path("new.wav"), in}, 0, "", "new.wav"},
        // A link keeps being a link; its target gets the render.
        {{in, path("link.wav")}, 2, "'" + path("link.wav") + "' exists; add --overwrite", ""},
        {{"-y", in, path("link.wav")}, 0, "", "sub/target.wav"},
        {{in, path("dangling.wav")}, 0, "", "sub/new.wav"},
        {{in, "/sys/out.wav"}, 2, "cannot write '/sys/out.wav': the folder '/sys' is not writable", ""},
        {{in, path("no/such/out.wav")}, 2, "the folder '" + path("no/such") + "' does not exist", ""},
        {{path("empty.wav"), path("new.wav")}, 2, "input '" + path("empty.wav") + "' is empty", ""},
        {{"--demo", in, path("new.wav")}, 2, "--demo renders the demo signal: give only OUTPUT", ""},
        {{"--demo", path("new.wav")}, 0, "", "new.wav"},
        {{"--demo", path("old.wav")}, 2, "exists; add --overwrite", ""},
        {{"-o", path("new.wav"), in, path("x.wav")}, 2, "-o names one output: give one INPUT", ""},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& a : c.args) name += a + " ";
        const auto before = snapshot();
        std::vector<std::string> args {"--plugin", GAIN_PLUGIN, "--quiet", "--tail", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = runRender(args);
        EXPECT_EQ(r.status, c.status) << name << r.err;
        if (c.message.empty()) {
            EXPECT_EQ(r.err, "") << name;
        } else {
            EXPECT_EQ(r.err.rfind("tarnwell-render: ", 0), 0u) << name << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << name << "\n" << r.err;
            EXPECT_EQ(countLines(r.err), 1) << name << r.err;
        }
        auto after = snapshot();
        if (!c.written.empty()) {
            const Sound s = readSound(path(c.written));
            EXPECT_TRUE(s.ok && s.info.channels == 2 && s.info.frames > 0) << name;
            after[c.written] = before.count(c.written) ? before.at(c.written) : "";
            after.erase("new.wav");
        }
        EXPECT_EQ(after, before) << name;
        clear();
        layOut();
    }
}

}  // namespace
