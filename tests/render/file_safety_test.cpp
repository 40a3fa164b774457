// tarnwell-render never loses a user's file: a forgotten OUTPUT, the input
// named as output (by any path), an existing file, a symbolic link, an
// unwritable folder and an empty input, each with the status and the one line
// the user sees, and what is left in the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/render/render_fixture.h"

namespace {

// A folder as a user might have it: a recording, an earlier render, links.
class RenderFiles : public RenderFolder {
protected:
    void SetUp() override
    {
        RenderFolder::SetUp();
        layOut();
    }
    void TearDown() override
    {
        clear();
        RenderFolder::TearDown();
    }
    void clear()
    {
        for (const char* f : {"sub/target.wav", "sub/new.wav"})
            unlink(path(f).c_str());
        for (const auto& f : files())
            if (unlink(path(f).c_str()) != 0)
                rmdir(path(f).c_str());
    }
    void layOut()
    {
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
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> state;
        for (const auto& name : files()) {
            struct stat st { };
            lstat(path(name).c_str(), &st);
            char target[256] = {};
            if (S_ISLNK(st.st_mode))
                readlink(path(name).c_str(), target, sizeof target - 1);
            state[name] = S_ISLNK(st.st_mode) ? std::string("link to ") + target : readText(path(name));
        }
        for (const char* f : {"sub/target.wav", "sub/new.wav"})
            state[f] = readText(path(f));
        return state;
    }
};

TEST_F(RenderFiles, EachCaseHasItsStatusItsLineAndTouchesOnlyWhatItMay)
{
    const std::string in = path("in.wav");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // in the one line on stderr; empty: stderr stays empty
        std::string written;  // the one file that may change, as seen in the folder
    } cases[] = {
        // The output name forgotten: the input must survive.
        {{"--program", "Quiet Please", in},
         2,
         "one file given ('" + in + "'): give INPUT and OUTPUT, or --demo OUTPUT to render the demo signal",
         ""},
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
        for (const auto& a : c.args)
            name += a + " ";
        const auto before = snapshot();
        std::vector<std::string> args{"--plugin", GAIN_PLUGIN, "--quiet", "--tail", "0"};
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

namespace {

// A folder where a batch can trip over itself: inputs that are each other's
// outputs, inputs of one name in two folders, a sound file named like a picture.
class RenderRuns : public RenderFolder {
protected:
    void reset()
    {
        emptyFolder();
        for (const char* folder : {"src", "takes", "takes/sub"})
            mkdir(path(folder).c_str(), 0755);
        int n = 100;
        for (const char* wav : {"src/x.wav", "a.wav", "takes/take2.wav", "takes/sub/take2.wav", "take1.wav", "in.wav"})
            writeSound(path(wav), 44100, 1, testSignal(n += 10, 1));
        for (const char* flac : {"src/x.flac", "a.flac", "take1.flac"})
            writeSound(path(flac), 44100, 1, testSignal(n += 10, 1), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        writeSound(path("sound.png"), 44100, 1, testSignal(n += 10, 1));
        symlink("in.wav", path("inlink.png").c_str());
        std::ofstream(path("old.png")) << "an earlier plot\n";
    }
    void run(const std::vector<CommandCase>& cases)
    {
        runCommandTable(dir, {"--plugin", GAIN_PLUGIN, "--tail", "0"}, cases, [this] { reset(); });
    }
};

const char kNothingWritten[] = "; nothing was written: use another --out-dir or --format";

TEST_F(RenderRuns, ABatchNeverWritesOverItsOwnInputsNorTwiceToOneFile)
{
    run({
        // Item 1: an output that is an input of the batch, whichever job comes first.
        {{"-y", "--out-dir", "src", "--format", "flac"},
         {"src/x.wav", "src/x.flac"},
         2,
         {"tarnwell-render: 'src/x.flac' (the output for 'src/", kNothingWritten}},
        {{"-y", "--out-dir", ".", "--format", "wav"},
         {"a.flac", "a.wav"},
         2,
         {"tarnwell-render: './a.wav' (the output for '", kNothingWritten}},
        {{"-y", "--out-dir", "src/../src/", "--format", "flac"},
         {"src/x.wav", "take1.wav", "./src/x.flac"},
         2,
         {"tarnwell-render: 'src/../src/x.flac' (the output for '", kNothingWritten}},
        // Item 2: two inputs, one output: refused up front, naming both.
        {{"--out-dir", "wet2"},
         {"takes/take2.wav", "takes/sub/take2.wav"},
         2,
         {"tarnwell-render: '", "'takes/take2.wav'", "'takes/sub/take2.wav'",
          "would both be written to 'wet2/take2.wav'; nothing was written"},
         1},
        {{"-y", "--out-dir", "wet2", "--format", "flac"},
         {"take1.wav", "take1.flac"},
         2,
         {"'take1.wav'", "'take1.flac'", "would both be written to 'wet2/take1.flac'"},
         1},
        {{"-y", "--out-dir", "wet2"}, {"in.wav", "./in.wav"}, 2, {"would both be written to 'wet2/in.wav'"}},
        // Item 5: a missing --out-dir is made, and said so.
        {{"--out-dir", "wet/"},
         {"take1.wav", "a.wav"},
         0,
         {"note: made the folder 'wet/'"},
         1,
         {"wet", "wet/take1.wav", "wet/a.wav"},
         [this](const RunResult&) {
             EXPECT_EQ(readSound(path("wet/take1.wav")).info.frames, 150);
             EXPECT_EQ(readSound(path("wet/a.wav")).info.frames, 120);
         }},
        {{"-q", "--out-dir", "wet/deeper"},
         {"take1.wav", "a.flac"},
         0,
         {},
         0,
         {"wet", "wet/deeper", "wet/deeper/take1.wav", "wet/deeper/a.flac"}},
        {{"--out-dir", "in.wav"}, {"take1.wav", "a.flac"}, 2, {"--out-dir 'in.wav' is not a folder"}},
    });
}

// Item 4: the plot is neither the output nor an input (by any path).
TEST_F(RenderRuns, ThePlotIsNeitherTheOutputNorAnInput)
{
    run({
        {{"-y", "--format", "wav", "--plot", "same.png", "in.wav", "same.png"},
         {},
         2,
         {"tarnwell-render: --plot 'same.png' is the output file 'same.png': give the plot a name of its own"}},
        {{"-y", "--format", "wav", "--plot", "./old.png", "in.wav", "old.png"},
         {},
         2,
         {"--plot './old.png' is the output file 'old.png'"}},
        {{"-y", "--plot", "sound.png", "sound.png", "out.wav"},
         {},
         2,
         {"--plot 'sound.png' is the input file 'sound.png': give the plot a name of its own"}},
        {{"-y", "--plot", "inlink.png", "in.wav", "out.wav"},
         {},
         2,
         {"--plot 'inlink.png' is the input file 'in.wav'"}},
        {{"-q", "-y", "--plot", "old.png", "in.wav", "out.wav"}, {}, 0, {}, 0, {"old.png", "out.wav"}},
    });
}

}  // namespace
