// tarnwell-render end to end against a small gain plug-in: files in, files
// out, the host's calls, the options and every refusal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "tests/render/render_fixture.h"

namespace {

// Runs the renderer as a child process against a small test gain plug-in and checks everything it
// produces: output files read back sample by sample, the plug-in's call log, the summary on
// stdout, and the notes, warnings and refusals on stderr. RenderGain wraps each run with quiet,
// overwrite and a log path. RenderLevels and RenderFormats rebuild their input files before every
// row of a command table through reset(). RenderLeftovers starts the program itself with fork and
// exec so it can kill a render while it is still writing. All fixtures work inside the folder that
// the RenderFolder base exposes as dir and path(), and every refused run is expected to exit with
// status 2.
const std::string kGain = GAIN_PLUGIN;

// Every run through render() adds --quiet and --overwrite, so stdout stays empty and an existing
// out.wav is replaced. The plug-in is also told to log its calls into calls.log, which is why that
// file shows up in later folder listings.
class RenderGain : public RenderFolder {
protected:
    // Renders `input` (written here, mono or stereo) through the gain plug-in.
    RunResult render(const std::vector<std::string>& extra, const std::string& out = "out.wav")
    {
        std::vector<std::string> args{"--plugin", kGain, "--quiet", "--overwrite"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The output path goes last, after the caller's options and input, in the INPUT OUTPUT
        // order the help text shows.
        args.push_back(path(out));
        return runRender(args, {"TEST_PLUGIN_LOG=" + path("calls.log")});
    }
};

TEST_F(RenderGain, StereoWavGetsInputPlusTailFramesAndTheGainAppliedExactly)
{
    // 3000 stereo frames, interleaved, so in holds 6000 samples.
    const auto in = testSignal(3000, 2);
    writeSound(path("in.wav"), 44100, 2, in);
    const RunResult r = render({"--tail", "0.5", "--block", "256", path("in.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Sound s = readSound(path("out.wav"));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.info.channels, 2);
    EXPECT_EQ(s.info.samplerate, 44100);
    // A 0.5 s tail at 44100 Hz is 22050 frames, added after the 3000 input frames.
    EXPECT_EQ(s.info.frames, 3000 + 22050);
    // With no --format or --subtype, a .wav output is 32-bit float in the extensible WAV header.
    EXPECT_EQ(s.info.format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
    // The default program is at unity gain, so every input sample must come back bit for bit, and
    // every tail sample after it must be exact silence.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(s.samples[i], in[i] * 1.0f) << i;
    for (size_t i = in.size(); i < s.samples.size(); ++i)
        ASSERT_EQ(s.samples[i], 0.0f) << i;
}

TEST_F(RenderGain, MonoInputFeedsBothChannels)
{
    const auto in = testSignal(1000, 1);
    writeSound(path("in.wav"), 44100, 1, in);
    // --tail 0 keeps the output at exactly the input's 1000 frames.
    ASSERT_EQ(render({"--tail", "0", path("in.wav")}).status, 0);
    const Sound s = readSound(path("out.wav"));
    ASSERT_EQ(s.info.channels, 2);
    ASSERT_EQ(s.info.frames, 1000);
    // Frame i of the stereo output holds samples 2i and 2i+1, and both must equal mono sample i.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(s.samples[2 * i], in[i]);
        ASSERT_EQ(s.samples[2 * i + 1], in[i]);
    }
}

TEST_F(RenderGain, HostSendsTheOpeningOpcodesThenProgramThenSwitchesOffAndCloses)
{
    writeSound(path("in.wav"), 48000, 1, testSignal(100, 1));
    // Block 64 and program 2 are requested so both show up in the call log checked below.
    ASSERT_EQ(render({"--block", "64", "--program", "2", path("in.wav")}).status, 0);
    // Issue 20: another plug-in gets the same note on the rate as Tarnwell, not a check of its name.
    const RunResult noted = runRender({"--plugin", kGain, "-y", path("in.wav"), path("out.wav")});
    // This second run leaves out --quiet so the note reaches stderr. It also sets no
    // TEST_PLUGIN_LOG, so the log checked next comes from the first run.
    EXPECT_NE(noted.err.find("note: the input is at 48000 Hz and the plug-in runs at that rate"), std::string::npos)
        << noted.err;
    // The expected order: open, the input's rate, the block size, switch on, then the program,
    // then switch off and close. The program arrives only after mains 1.
    EXPECT_EQ(readText(path("calls.log")), "open\nrate 48000\nblock 64\nmains 1\nprogram 2\nmains 0\nclose\n");
    EXPECT_EQ(readSound(path("out.wav")).info.samplerate, 48000);
}

// Program by number or by name, then parameters by name or index, applied after it.
TEST_F(RenderGain, ProgramAndParameterSelection)
{
    // Each case gives its options and the gain the output should show on the left and right
    // channels. A negative right gain is the Invert parameter at work.
    struct Case {
        std::vector<std::string> args;
        float left, right;  // gain per channel
    } cases[] = {
        {{}, 1.0f, 1.0f},
        {{"--program", "1"}, 0.5f, 0.5f},
        {{"--program", "quiet please"}, 0.5f, 0.5f},
        {{"--program", "MUTE"}, 0.0f, 0.0f},
        {{"--param", "Gain=1value"}, 2.0f, 2.0f},
        {{"--param", "gain=0.25value"}, 0.5f, 0.5f},
        {{"--param", "0=0.75value"}, 1.5f, 1.5f},
        {{"--param", "1=1"}, 1.0f, -1.0f},
        {{"--program", "Mute", "--param", "GAIN=0.5value", "--param", "Invert=1"}, 1.0f, -1.0f},
        {{"--param=gain=1value", "--program=Mute"}, 2.0f, 2.0f},
    };
    // One stereo input serves every case. Each render overwrites out.wav, and each case reads its
    // own output back before the next run.
    const auto in = testSignal(500, 2);
    writeSound(path("in.wav"), 44100, 2, in);
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // --tail 0 and the input follow the case's own options. The last case shows the program is
        // applied before the parameter even when the program is named after it: Mute then
        // Gain=1value still gives 2.0.
        args.insert(args.end(), {"--tail", "0", path("in.wav")});
        const RunResult r = render(args);
        // name joins the case's options, used to label any failure.
        std::string name;
        for (const auto& a : c.args)
            name += a + " ";
        ASSERT_EQ(r.status, 0) << name << r.err;
        const Sound s = readSound(path("out.wav"));
        ASSERT_EQ(s.info.frames, 500) << name;
        for (int i = 0; i < 500; ++i) {
            // Exact equality holds because the expected sample is the same single float multiply.
            // For example, under Gain=1value the factor is 2.0 and each left sample must equal
            // in[2i] * 2.0f.
            ASSERT_EQ(s.samples[2 * i], in[2 * i] * c.left) << name << i;
            ASSERT_EQ(s.samples[2 * i + 1], in[2 * i + 1] * c.right) << name << i;
        }
    }
}

TEST_F(RenderGain, ListShowsProgramsAndParametersOfTheChosenProgram)
{
    // --list needs no input or output file. With --program it prints the parameters as that
    // program leaves them.
    const RunResult r = runRender({"--plugin", kGain, "--list", "--program", "Quiet Please"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("TestGain: 3 programs, 2 parameters"), std::string::npos) << r.out;
    for (const char* line :
         {"   0  Unity\n", "   1  Quiet Please\n", "   2  Mute\n", "(current program: Quiet Please)"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Quiet Please sets Gain to the plug-in's 0-to-1 value 0.25, which the plug-in shows as 0.5 x.
    EXPECT_NE(r.out.find("   0  Gain             0.5 x      0.25\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   1  Invert           Off        0\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(RenderGain, OutputFormatFollowsExtensionOrOptions)
{
    // Each case pairs an output name and extra options with the format word expected back from
    // libsndfile: the major type OR'ed with the sample subtype.
    struct Case {
        std::string file;
        std::vector<std::string> options;
        int format;
    } cases[] = {
        {"a.wav", {}, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
        {"a.WAV", {}, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
        {"a.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"a.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"a.aif", {"--subtype", "pcm16"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"a.wav", {"--subtype", "pcm24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"a.wav", {"--subtype", "pcm8"}, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"a.raw-audio", {"--format", "caf"}, SF_FORMAT_CAF | SF_FORMAT_FLOAT},
        {"a.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    // A mono input, yet every output below is expected to be stereo.
    writeSound(path("in.wav"), 44100, 1, testSignal(2000, 1));
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--tail", "0.1", path("in.wav")});
        // render() places c.file last, as the output.
        const RunResult r = render(args, c.file);
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        const Sound s = readSound(path(c.file));
        EXPECT_EQ(s.info.format, c.format) << c.file;
        EXPECT_EQ(s.info.channels, 2) << c.file;
        // A 0.1 s tail at 44100 Hz adds 4410 frames to the 2000 input frames.
        EXPECT_EQ(s.info.frames, 2000 + 4410) << c.file;
        // Each case's output is deleted, so the next case writes a name that does not exist yet.
        unlink(path(c.file).c_str());
    }
}

TEST_F(RenderGain, IntegerOutputClipsInsteadOfWrapping)
{
    // 0.9 under Gain=1value becomes 1.8, well past full scale.
    writeSound(path("in.wav"), 44100, 1, std::vector<float>(100, 0.9f));
    ASSERT_EQ(render({"--param", "Gain=1value", "--subtype", "pcm16", "--tail", "0", path("in.wav")}).status, 0);
    const Sound s = readSound(path("out.wav"));
    // A 16-bit sample that wrapped around would read negative. A clipped one reads just under 1.0,
    // so above 0.99.
    for (float v : s.samples)
        ASSERT_GT(v, 0.99f);
}

TEST_F(RenderGain, DemoSignalRendersWithoutInputAndDrawsAPlot)
{
    // --demo makes its own signal, so no input file is given. The plot goes to a PNG beside the
    // sound.
    const RunResult r = render({"--demo", "--tail", "1", "--plot", path("demo.png")}, "demo.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    const Sound s = readSound(path("demo.wav"));
    // The demo lasts 4 s at 44100 Hz, and the 1 s tail adds 44100 frames: 220500 frames in all.
    EXPECT_EQ(s.info.frames, 4 * 44100 + 44100);
    EXPECT_EQ(s.info.channels, 2);
    float peak = 0;
    for (float v : s.samples)
        peak = std::max(peak, std::fabs(v));
    // Under the Unity program the demo's loudest sample comes through at 0.5.
    EXPECT_FLOAT_EQ(peak, 0.5f);
    // The first eight bytes must be the standard PNG file signature.
    EXPECT_EQ(readText(path("demo.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Only these three names may remain, so a successful render leaves no partial or temporary
    // file behind.
    EXPECT_EQ(files(), (std::vector<std::string>{"calls.log", "demo.png", "demo.wav"}));

    // The upper-case .SVG name still selects SVG, just as .WAV selected WAV earlier.
    ASSERT_EQ(render({"--demo", "--tail", "1", "--plot", path("demo.SVG")}, "demo.wav").status, 0);
    const std::string svg = readText(path("demo.SVG"));
    // rfind with position 0 equal to 0 is a starts-with test, used the same way throughout.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
}

TEST_F(RenderGain, ReportsTheOutputUnlessQuietAndDrawsNoProgressOffATerminal)
{
    // Without --quiet the summary is printed. 14.00 s is the 4 s demo plus the 10 s tail.
    const RunResult r = runRender({"--plugin", kGain, "--tail", "10", "--demo", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    // stdout and stderr are captured rather than a terminal, so no progress display may appear on
    // stderr.
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("out.wav: 14.00 s of stereo at 44100 Hz, 32-bit float WAV, program \"Unity\""),
              std::string::npos)
        << r.out;
}

TEST_F(RenderGain, HelpAndVersion)
{
    // --help and --version work without a plug-in or files.
    const RunResult help = runRender({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tarnwell-render [options] INPUT OUTPUT\n", 0), 0u);
    // Issue 34, items 8 and 11: one --param for each setting, what --normalize's bare number
    // is, and the closing sections the manual page is made of; no leftover list of positionals.
    for (const char* text :
         {"  --param NAME=VALUE          a parameter", "one --param\n", "a bare number\n", "\nParameter values:\n",
          "\nFile safety:\n", "\nBatches:\n", "\nExit status:\n", "\nFiles:\n  Without --plugin", "\nExamples:\n"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
    // These texts must not appear in the help.
    for (const char* text : {"Positionals", "NAME=VALUE ...", "files FILE"})
        EXPECT_EQ(help.out.find(text), std::string::npos) << text;
    const RunResult version = runRender({"--version"});
    EXPECT_EQ(version.status, 0);
    // Only the leading name and space are fixed, so the version text itself may change.
    EXPECT_EQ(version.out.rfind("tarnwell-render ", 0), 0u);
}

// Each refusal: status 2, one line on stderr naming the problem, no file left behind.
TEST_F(RenderGain, BadInputIsRefusedWithOneLineAndNoOutput)
{
    // Inputs for the refusals below: a valid mono file, a text file named .wav, a folder named
    // .wav, and a six-channel file.
    writeSound(path("in.wav"), 44100, 1, testSignal(100, 1));
    std::ofstream(path("text.wav")) << "this is not a sound file\n";
    mkdir(path("folder.wav").c_str(), 0755);
    writeSound(path("six.wav"), 44100, 6, std::vector<float>(600, 0.0f));
    // The listing is taken after setup. Every refusal must leave it unchanged, so a refused run
    // creates neither an output nor a partial file.
    const std::vector<std::string> before = files();
    const std::string in = path("in.wav"), out = path("out.wav");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--plugin", kGain, path("missing.wav"), out},
         "cannot open input '" + path("missing.wav") + "': No such file"},
        {{"--plugin", kGain, path("text.wav"), out}, "cannot read input '" + path("text.wav") + "'"},
        {{"--plugin", kGain, dir, out}, "is a folder"},
        {{"--plugin", kGain, path("six.wav"), out}, "has 6 channels; only mono and stereo"},
        {{"--plugin", kGain, in, path("out.xyz")}, "cannot tell the output format from"},
        {{"--plugin", kGain, "--format", "mp9", in, out}, "unknown output format 'mp9'"},
        {{"--plugin", kGain, "--subtype", "pcm12", in, out}, "unknown sample type 'pcm12'"},
        {{"--plugin", kGain, "--format", "flac", "--subtype", "float", in, out}, "the FLAC format cannot hold float"},
        {{"--plugin", kGain, "--program", "Loud", in, out}, "no program named 'Loud'"},
        {{"--plugin", kGain, "--program", "3", in, out}, "no program 3: the plug-in has programs 0 to 2"},
        {{"--plugin", kGain, "--param", "Volume=1", in, out}, "no parameter named 'Volume'"},
        {{"--plugin", kGain, "--param", "2=1", in, out}, "no parameter 2"},
        {{"--plugin", kGain, "--param", "Gain=loud", in, out},
         "parameter 'Gain' takes a value from 0 to 1, or 0 to 2 x as the plug-in shows it; got 'loud'"},
        {{"--plugin", kGain, "--param", "Gain=nan", in, out}, "got 'nan'"},
        {{"--plugin", kGain, "--param", "Gain=", in, out}, "got ''"},
        {{"--plugin", kGain, "--param", "Gain=1.5", in, out}, "got '1.5'"},
        {{"--plugin", kGain, "--param", "Gain=3x", in, out}, "0 to 2 x as the plug-in shows it; got '3x'"},
        {{"--plugin", kGain, "--param", "Gain=1dB", in, out}, "got '1dB'"},
        {{"--plugin", kGain, "--param", "Invert=maybe", in, out},
         "parameter 'Invert' takes a value from 0 to 1, or Off or On; got 'maybe'"},
        {{"--plugin", kGain, "--at", "soon", "Gain=1value", in, out}, "--at expects a time such as 3.5"},
        {{"--plugin", kGain, "--at", "1", "Gain", in, out}, "--at 1 expects NAME=VALUE"},
        {{"--plugin", kGain, "--at", "1", "Volume=1", in, out}, "no parameter named 'Volume'"},
        {{"--plugin", kGain, "--gain", "loud", in, out}, "--gain expects a level such as -6 or -6dB"},
        {{"--plugin", kGain, "--normalize", "-1", "--gain", "-3", in, out}, "--gain and --normalize both"},
        {{"--plugin", kGain, "--normalize", "2", in, out}, "--normalize sets a peak at or below 0 dBFS"},
        {{"--plugin", kGain, "--normalize", "-1LU", in, out}, "--normalize expects a level"},
        {{"--plugin", kGain, "--plot", path("p.jpg"), in, out}, "name the file .png or .svg"},
        {{"--plugin", kGain, "--midi", path("missing.mid"), in, out}, "cannot open MIDI file"},
        {{"--plugin", kGain, "--midi", path("text.wav"), in, out}, "is not a Standard MIDI File"},
        {{"--plugin", kGain, "--param", "Gain", in, out}, "--param expects NAME=VALUE"},
        {{"--plugin", kGain, "--tail", "-1", in, out}, "--tail expects a time from 0 to 3600 s"},
        {{"--plugin", kGain, "--tail", "soon", in, out}, "--tail expects a time from 0 to 3600 s"},
        {{"--plugin", kGain, "--block", "0", in, out}, "--block expects a whole number"},
        {{"--plugin", kGain, "--block", "1.5", in, out}, "--block expects a whole number"},
        {{"--plugin", kGain, "--loud", in, out}, "unknown option --loud"},
        {{"--plugin", kGain, "--qiuet", in, out}, "unknown option --qiuet (did you mean '--quiet'?)"},
        {{"--plugin", kGain, "--program", "Quiet Pleas", in, out},
         "no program named 'Quiet Pleas' (did you mean 'Quiet Please'?)"},
        {{"--plugin", kGain, "--param", "Gian=1", in, out}, "no parameter named 'Gian' (did you mean 'Gain'?)"},
        {{"--plugin", kGain, "--program"}, "--program: 1 required"},
        // Issue 24, item 14: messages that say what to do.
        {{"--plugin", kGain, "-p", "1", "-p", "2", in, out}, "--program takes one value: give it once"},
        {{"--plugin", kGain, "--demo"}, "--demo needs OUTPUT: the file to write the demo render into"},
        {{"--plugin", kGain, "--param", "Gain=2", in, out},
         "0 to 2 x as the plug-in shows it; got '2' (a bare number is the plug-in's 0-to-1 value; write 2x for the "
         "value shown)"},
        {{"--plugin", kGain, "--program", "", in, out}, "--program needs a name or number"},
        {{"--plugin", kGain}, "no files given"},
        {{"--plugin", kGain, in, out, out}, "too many files"},
        {{"--plugin", path("missing.so"), in, out}, "cannot load plug-in '" + path("missing.so") + "'"},
        {{"--plugin", path("text.wav"), in, out}, "cannot load plug-in"},
        {{"--plugin", NO_ENTRY_PLUGIN, in, out}, "has no VST 2 entry point"},
        {{"--plugin", NULL_PLUGIN, in, out}, "did not start: its entry point answered null"},
        {{"--plugin", kGain, in, path("no/such/folder/out.wav")},
         "cannot write '" + path("no/such/folder/out.wav") + "'"},
        {{"--plugin", kGain, in, path("folder.wav")}, "it is a folder"},
        {{"--plugin", kGain, in, out, "--plot", path("no/such/plot.png")},
         "cannot write '" + path("no/such/plot.png") + "'"},
    };
    for (const auto& c : cases) {
        // Called without render()'s extras: no --quiet, no --overwrite and no call log. out.wav
        // never exists here, so overwrite does not matter.
        const RunResult r = runRender(c.args);
        std::string name;
        for (const auto& a : c.args)
            name += a + " ";
        EXPECT_EQ(r.status, 2) << name;
        // Every refusal line starts with the program name and a colon.
        EXPECT_EQ(r.err.rfind("tarnwell-render: ", 0), 0u) << name << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << name << "\n" << r.err;
        // Exactly one line on stderr, even for cases with a did-you-mean suggestion.
        EXPECT_EQ(countLines(r.err), 1) << name << r.err;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(files(), before) << name;
    }
}

TEST_F(RenderGain, AFailedRenderLeavesAnEarlierOutputUntouched)
{
    writeSound(path("in.wav"), 44100, 1, testSignal(100, 1));
    // The first render succeeds and leaves out.wav. The second is refused over an unknown program
    // and must leave the earlier bytes as they were, even though render() passes --overwrite.
    ASSERT_EQ(render({path("in.wav")}).status, 0);
    const std::string earlier = readText(path("out.wav"));
    EXPECT_EQ(render({"--program", "Loud", path("in.wav")}).status, 2);
    EXPECT_EQ(readText(path("out.wav")), earlier);
}

// The closing summary gives the output's levels; beyond full scale it warns, for
// integer files with the count of clipped samples, and says what to do.
TEST_F(RenderGain, LevelsAreReportedAndOutputBeyondFullScaleIsWarnedOf)
{
    // 0.9 through Gain=1value (times 2) is 1.8: +5.1 dBFS.
    writeSound(path("hot.wav"), 44100, 1, std::vector<float>(1000, 0.9f));
    // One second of stereo test signal, used for the normalize cases.
    writeSound(path("in.wav"), 44100, 2, testSignal(44100, 2));
    const std::string hot = path("hot.wav"), in = path("in.wav"), out = path("out.wav");
    // The advice that ends both clipping warnings.
    const std::string advice = "lower it with --gain -6.2, or --normalize -1\n";
    // err is compared as a prefix of stderr. An empty summary marks a case the renderer must
    // refuse.
    struct Case {
        std::vector<std::string> args;
        std::string summary;  // in the summary on stdout; empty: the render is refused
        std::string err;
    } cases[] = {
        // Issue 34, item 2: an integer file's levels are those of the samples it holds, cut to full scale.
        {{"--param", "Gain=1value", "--subtype", "pcm16", hot, out},
         "peak -0.0 dBFS, true peak ",
         "warning: 2000 samples of '" + out +
             "' were beyond full scale and were cut to it (the render peaked at +5.1 dBFS, the file at -0.0 dBFS); " +
             advice},
        {{"--param", "Gain=1value", "--format", "flac", hot, path("out.flac")},
         "peak -0.0 dBFS",
         "warning: 2000 samples of '" + path("out.flac") + "' were beyond full scale and were cut to it"},
        {{"--param", "Gain=1value", hot, out},
         "peak +5.1 dBFS",
         "warning: '" + out + "' peaks at +5.1 dBFS, above full scale: players and converters will clip it; " + advice},
        {{"--param", "Gain=1value", "--gain", "-6dB", hot, out}, "gain -6.00 dB, tail 0.00 s", ""},
        {{hot, out}, "  peak -0.9 dBFS, true peak ", ""},
        {{"--normalize", "-1", in, out}, "peak -1.0 dBFS", ""},
        {{"--normalize", "-23LUFS", in, out}, "loudness -23.0 LUFS", ""},
        // Issue 44, item 16: a bare number low enough to be a loudness is a peak, and the way to a loudness is said.
        {{"--normalize", "-23", in, out},
         "peak -23.0 dBFS",
         "note: --normalize -23 is a sample peak of -23 dBFS; a loudness is written -23LUFS\n"},
        {{"--normalize", "-23dB", in, out}, "peak -23.0 dBFS", ""},
        {{"--normalize", "-23LUFS", hot, out},
         "",
         "tarnwell-render: cannot normalize '" + out + "' to a loudness: the output is too short or too quiet"},
        {{"-p", "Mute", "--normalize", "-1", hot, out},
         "",
         "tarnwell-render: cannot normalize '" + out + "': the output is silent\n"},
    };
    for (const auto& c : cases) {
        // Every case adds -y and --tail 0. hot.wav's 1000 mono frames then become 1000 stereo
        // frames, or 2000 samples, which is the clipped-sample count the integer cases expect.
        std::vector<std::string> args{"--plugin", kGain, "-y", "--tail", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string name;
        for (const auto& a : c.args)
            name += a + " ";
        const RunResult r = runRender(args);
        // Status 0 when a summary is expected, 2 for a refusal.
        EXPECT_EQ(r.status, c.summary.empty() ? 2 : 0) << name << r.err;
        if (!c.summary.empty()) {
            EXPECT_NE(r.out.find(c.summary), std::string::npos) << name << r.out;
        }
        // Only the start of stderr is compared, so a case may give just the leading part of a
        // longer message. An empty err then also demands that stderr be empty.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << name;
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "") << name;
        }
    }
}

TEST_F(RenderGain, GainAndNormalizeScaleTheSamplesThemselves)
{
    const auto in = testSignal(3000, 2);
    writeSound(path("in.wav"), 44100, 2, in);
    // --gain -6 scales every sample, with no tail.
    ASSERT_EQ(render({"--gain", "-6", "--tail", "0", path("in.wav")}).status, 0);
    Sound s = readSound(path("out.wav"));
    // -6 dB is 10^(-6/20), about 0.501. It is computed in double and rounded to float, as the
    // expected factor for the exact comparison below.
    const float gain = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(s.samples[i], in[i] * gain) << i;

    // Normalising renders twice and the two passes must agree to the frame, also with an automatic tail.
    ASSERT_EQ(render({"--normalize", "-3dB", path("in.wav")}).status, 0);
    // No --tail this time, so the default tail applies to both normalizing passes.
    s = readSound(path("out.wav"));
    float peak = 0;
    for (float v : s.samples)
        peak = std::max(peak, std::fabs(v));
    // The loudest sample of the written file lands at -3 dBFS, within 1e-5 dB.
    EXPECT_NEAR(20 * std::log10(peak), -3.0, 1e-5);
    // With no --tail the output still gains 22050 frames, 0.5 s at 44100 Hz.
    EXPECT_EQ(s.info.frames, 3000 + 22050);
}

// Several inputs into a folder, two at a time: each gets its own file, a
// failing one is reported in its line and does not stop the others.
TEST_F(RenderGain, BatchRendersEveryInputIntoTheFolder)
{
    // 700 mono frames and 900 stereo frames, so each output can be recognised by its length.
    const auto mono = testSignal(700, 1), stereo = testSignal(900, 2);
    writeSound(path("one.wav"), 44100, 1, mono);
    // An AIFF input at 48000 Hz, to show the batch keeps each input's rate.
    writeSound(path("two.aiff"), 48000, 2, stereo, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    writeSound(path("three.wav"), 44100, 1, mono);
    mkdir(path("wet").c_str(), 0755);
    // A file already in the way under three's output name. Without -y that one input is refused,
    // and this text must survive.
    std::ofstream(path("wet/three.flac")) << "an earlier render\n";
    const RunResult r =
        runRender({"--plugin", kGain, "-q", "-j", "2", "--tail", "0", "--format", "flac", "--out-dir", path("wet"),
                   path("one.wav"), path("two.aiff"), path("missing.wav"), path("three.wav")});
    // One failed input makes the whole run exit 2, yet the good inputs are still written.
    EXPECT_EQ(r.status, 2);
    // Two jobs at a time: the two lines may come in either order.
    EXPECT_EQ(countLines(r.err), 2) << r.err;
    EXPECT_NE(
        r.err.find("tarnwell-render: cannot open input '" + path("missing.wav") + "': No such file or directory\n"),
        std::string::npos)
        << r.err;
    EXPECT_NE(
        r.err.find("tarnwell-render: '" + path("wet/three.flac") + "' exists; add --overwrite (-y) to replace it\n"),
        std::string::npos)
        << r.err;
    const Sound one = readSound(path("wet/one.flac")), two = readSound(path("wet/two.flac"));
    ASSERT_TRUE(one.ok && two.ok);
    EXPECT_EQ(one.info.frames, 700);
    EXPECT_EQ(two.info.frames, 900);
    EXPECT_EQ(two.info.samplerate, 48000);
    // FLAC holds 24-bit samples, so the float input is only matched to within rounding.
    EXPECT_NEAR(two.samples[1], stereo[1], 1e-6);  // 24-bit
    EXPECT_EQ(readText(path("wet/three.flac")), "an earlier render\n");
    // The outputs are removed once checked.
    for (const char* f : {"wet/one.flac", "wet/two.flac", "wet/three.flac"})
        unlink(path(f).c_str());
}

// "-" is standard input and output; the summary then goes to stderr, away from the sound.
TEST_F(RenderGain, StandardInputAndOutput)
{
    const auto in = testSignal(1200, 2);
    writeSound(path("in.flac"), 44100, 2, in, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    // The third argument feeds in.flac as standard input. "-" for both input and output sends the
    // sound to stdout, which needs --format.
    const RunResult r = runRender({"--plugin", kGain, "--tail", "0", "--format", "wav", "-", "-"}, {}, path("in.flac"));
    ASSERT_EQ(r.status, 0) << r.err;
    // 1200 frames at 44100 Hz is 0.027 s, printed as 0.03 s. The summary goes to stderr because
    // stdout carries the sound.
    EXPECT_EQ(r.err.rfind("-: 0.03 s of stereo at 44100 Hz, 32-bit float WAV", 0), 0u) << r.err;
    // The captured stdout bytes are saved so libsndfile can read them back.
    std::ofstream(path("piped.wav"), std::ios::binary) << r.out;
    const Sound piped = readSound(path("piped.wav")), flac = readSound(path("in.flac"));
    ASSERT_TRUE(piped.ok);
    // The 24-bit FLAC samples pass through unity gain into float WAV, so they must equal
    // libsndfile's own reading of the FLAC.
    EXPECT_EQ(piped.samples, flac.samples);

    // Three ways of using "-" that the renderer must refuse, each with its exact message.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } refusals[] = {
        {{path("in.flac"), "-"}, "writing to standard output needs --format"},
        {{"--out-dir", dir, "-"}, "standard input has no name to write into --out-dir"},
        {{"--plot", "-", path("in.flac"), path("o.wav")},
         "--plot draws PNG or SVG: name the file .png or .svg, not '-'"},
    };
    for (const auto& c : refusals) {
        std::vector<std::string> args{"--plugin", kGain};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult refused = runRender(args);
        EXPECT_EQ(refused.status, 2) << c.message;
        // The whole of stderr must be the single prefixed line.
        EXPECT_EQ(refused.err, "tarnwell-render: " + c.message + "\n");
        EXPECT_EQ(refused.out, "");
    }
    // A stereo WAV with zero frames.
    writeSound(path("empty.wav"), 44100, 2, {});
    const RunResult empty = runRender({"--plugin", kGain, "--format", "wav", "-", "-"}, {}, path("empty.wav"));
    EXPECT_EQ(empty.err, "tarnwell-render: input standard input is empty: it holds no audio to render\n");
    EXPECT_EQ(empty.out, "");
}

// Names as users type them: any case, spaces and punctuation, "&" as "and".
TEST_F(RenderGain, NamesMatchIgnoringCaseSpacesAndPunctuation)
{
    writeSound(path("in.wav"), 44100, 1, testSignal(100, 1));
    for (const char* name : {"quiet please", "QUIET-PLEASE", " Quiet  Please ", "quietplease"}) {
        const RunResult r = render({"--program", name, "--tail", "0", path("in.wav")});
        ASSERT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(readSound(path("out.wav")).samples[0], testSignal(100, 1)[0] * 0.5f) << name;
    }
}

}  // namespace

namespace {

// Integrated loudness of a stereo file, measured here (not by the renderer).
double loudnessOf(const std::string& file)
{
    const Sound s = readSound(file);
    // The channel count is fixed at 2, matching the stereo output every render writes. Integrated
    // mode is all that ebur128_loudness_global needs.
    ebur128_state* state = ebur128_init(2, static_cast<unsigned long>(s.info.samplerate), EBUR128_MODE_I);
    // The interleaved samples are passed as read, with the frame count from the file's header.
    ebur128_add_frames_float(state, s.samples.data(), static_cast<size_t>(s.info.frames));
    double loudness = 0;
    // Gated integrated loudness of the whole file, in LUFS.
    ebur128_loudness_global(state, &loudness);
    // Frees the meter state. It takes the pointer's address.
    ebur128_destroy(&state);
    return loudness;
}

// Largest absolute sample over all channels, in dB full scale. For example, 0.5 gives about -6.02.
// A silent file gives log10(0), which is minus infinity.
double peakDbOf(const std::string& file)
{
    float peak = 0;
    for (float v : readSound(file).samples)
        peak = std::max(peak, std::fabs(v));
    return 20 * std::log10(peak);
}

// The option a warning's hint says to type: "render again with --gain 4.6 in place of ..." gives
// {"--gain", "4.6"}; "lower it with --gain -6.2, ..." the same.
std::vector<std::string> hintedOption(const std::string& err)
{
    // Trace for "lower it with --gain -6.2, or": at lands on the space before "with", and adding 6
    // skips " with " to reach the first dash. space is the gap after "--gain", and end is the
    // comma.
    auto at = err.find(" with --");
    // No hint in the text gives an empty vector, which followHint's size check reports.
    if (at == std::string::npos)
        return {};
    at += 6;
    const auto space = err.find(' ', at);
    // end can be npos when the value closes the text. substr then runs to the end.
    const auto end = err.find_first_of(" ,\n", space + 1);
    return {err.substr(at, space - at), err.substr(space + 1, end - space - 1)};
}

class RenderLevels : public RenderFolder {
protected:
    void reset()
    {
        // Emptied first, so every table row starts from just these three inputs.
        emptyFolder();
        writeSound(path("in.wav"), 44100, 2, testSignal(1000, 2));
        // Quiet noise, two seconds near -75 LUFS and one near -65: at the gain that brings the
        // loud part to -23 LUFS the quiet part passes the loudness gate and lowers the loudness.
        std::vector<float> quiet(3 * 44100);
        // A fixed seed gives the same noise on every run, so the loudness cases are repeatable.
        uint32_t state = 99;
        for (size_t i = 0; i < quiet.size(); ++i) {
            // A linear congruential step. state >> 8 keeps the top 24 bits, 0 to 16777215, and
            // dividing by 8388608 then subtracting 1 maps them onto -1 up to just under 1.
            state = state * 1664525u + 1013904223u;
            // The amplitude ratio 7.5e-4 / 2.4e-4 is about 3.1, roughly 10 dB, the gap between the
            // two noise levels the comment above gives.
            quiet[i] = (i < 2 * 44100 ? 2.4e-4f : 7.5e-4f) * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
        }
        writeSound(path("quiet.wav"), 44100, 1, quiet);
        // Sparse clicks: at -23 LUFS their peaks are far above full scale.
        std::vector<float> clicks(2 * 44100);
        // One sample of 0.5 every 4410 samples, that is every 0.1 s: 20 clicks in the 2 s file.
        for (size_t i = 0; i < clicks.size(); i += 4410)
            clicks[i] = 0.5f;
        writeSound(path("clicks.wav"), 44100, 1, clicks);
    }
    void run(const std::vector<CommandCase>& cases)
    {
        // Each row runs with the plug-in, -q and -y ahead of its own arguments, and reset()
        // rebuilds the inputs for it.
        runCommandTable(dir, {"--plugin", kGain, "-q", "-y"}, cases, [this] { reset(); });
    }
    // Renders again with the option the hint in `err` names in place of `replaced`: no warning
    // then, and the peak below full scale.
    void followHint(const std::string& err, std::vector<std::string> args, const std::string& replaced)
    {
        const auto hint = hintedOption(err);
        ASSERT_EQ(hint.size(), 2u) << err;
        // The replaced option and the value after it are dropped. If the option is absent, args
        // are used as given.
        auto at = std::find(args.begin(), args.end(), replaced);
        if (at != args.end())
            args.erase(at, at + 2);
        // The hint goes in front, then the fixed options in front of that. The run reads: plug-in,
        // -q, -y, the hinted option, the remaining args, again.wav.
        args.insert(args.begin(), hint.begin(), hint.end());
        args.insert(args.begin(), {"--plugin", kGain, "-q", "-y"});
        args.push_back(path("again.wav"));
        const RunResult r = runRender(args);
        EXPECT_EQ(r.status, 0) << hint[0] << " " << hint[1] << r.err;
        EXPECT_EQ(r.err, "") << hint[0] << " " << hint[1];
        // A hint that works brings the loudest sample below full scale.
        EXPECT_LT(peakDbOf(path("again.wav")), 0.0) << hint[0] << " " << hint[1];
    }
};

// Items 7, 9 and 10 of issue 24.
TEST_F(RenderLevels, ChangesAfterTheEndLoudnessTargetsAndHintsThatWork)
{
    run({
        // A change after the input does not pad the output with silence; it is reported once.
        {{"--at", "100", "Gain=0.5value", "in.wav", "out.wav"},
         {},
         0,
         {"warning: 1 change falls after the end of the output (0.52 s) and had no effect\n"},
         1,
         {"out.wav"},
         [this](const RunResult&) { EXPECT_EQ(readSound(path("out.wav")).info.frames, 1000 + 22050); }},
        {{"--at", "100", "Gain=0.5value", "--at", "0.01", "Gain=1value", "--at", "2e3", "Gain=0", "in.wav", "out.wav"},
         {},
         0,
         {"warning: 2 changes fall after the end of the output (0.52 s)"},
         1,
         {"out.wav"}},
        // The loudness is met on the output as written, within 0.1 LU.
        {{"--normalize", "-23LUFS", "quiet.wav", "out.wav"},
         {},
         0,
         {},
         0,
         {"out.wav"},
         [this](const RunResult&) { EXPECT_NEAR(loudnessOf(path("out.wav")), -23.0, 0.1); }},
        // Every hint is a command that works and does what it says.
        {{"--gain", "200", "in.wav", "out.wav"},
         {},
         0,
         {"above full scale: players and converters will clip it; render again with --gain ",
          " in place of --gain 200, or --normalize -1 in its place\n"},
         1,
         {"out.wav"},
         [this](const RunResult& r) {
             // The hint must name a different --gain that replaces 200.
             followHint(r.err, {"--gain", "200", path("in.wav")}, "--gain");
         }},
        {{"--normalize", "-23LUFS", "clicks.wav", "out.wav"},
         {},
         0,
         {"render again with --normalize ",
          "LUFS in place of --normalize -23LUFS, or --normalize -1 for a peak at -1 dBFS\n"},
         1,
         {"out.wav"},
         [this](const RunResult& r) {
             // Even when the clicks clip, the loudness target itself is met before the hint is
             // tried.
             EXPECT_NEAR(loudnessOf(path("out.wav")), -23.0, 0.1);
             followHint(r.err, {"--normalize", "-23LUFS", path("clicks.wav")}, "--normalize");
         }},
        {{"--param", "Gain=1value", "--gain", "3", "--subtype", "pcm16", "in.wav", "out.wav"},
         {},
         0,
         {"were beyond full scale and were cut to it", "render again with --gain "},
         1,
         {"out.wav"},
         [this](const RunResult& r) {
             followHint(r.err, {"--param", "Gain=1value", "--gain", "3", "--subtype", "pcm16", path("in.wav")},
                        "--gain");
         }},
    });
}

}  // namespace

namespace {

class RenderFormats : public RenderFolder {
protected:
    void reset()
    {
        emptyFolder();
        writeSound(path("in.wav"), 44100, 2, testSignal(1000, 2));
        // 100 frames of 16-bit mono at 192000 Hz, used to test output size limits.
        writeSound(path("hi.wav"), 192000, 1, testSignal(100, 1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        writeSound(path("in48.wav"), 48000, 1, testSignal(4800, 1));
        // A WAV whose header announces 1 s, cut after 30000 bytes.
        writeSound(path("whole.wav"), 44100, 2, testSignal(44100, 2));
        // Only the first 30000 bytes are copied, while the header still announces 1 s.
        std::ofstream(path("short.wav"), std::ios::binary) << readText(path("whole.wav")).substr(0, 30000);
        // A MIDI file cut inside its track, after a note-on and before its note-off.
        const unsigned char midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6,  0,    0,    0,  1,   0,    96,
                                      'M', 'T', 'r', 'k', 0, 0, 0, 13, 0x00, 0x90, 60, 100, 0x83, 0x60};
        // The byte array is written unchanged, its full size, as cut.mid.
        std::ofstream(path("cut.mid"), std::ios::binary).write(reinterpret_cast<const char*>(midi), sizeof midi);
        // Three 20-frame inputs at 1, 10 and 16 Hz, all far below the 8000 Hz the loudness meter
        // starts from.
        for (int rate : {1, 10, 16})
            writeSound(path("at" + std::to_string(rate) + ".wav"), rate, 1, testSignal(20, 1));
    }
    void run(const std::vector<CommandCase>& cases)
    {
        // Unlike RenderLevels, the prefix has no -q, so rows can see notes and summaries.
        runCommandTable(dir, {"--plugin", kGain, "-y"}, cases, [this] { reset(); });
    }
    // The first n bytes of a file in the folder.
    std::string head(const std::string& file, size_t n) { return readText(path(file)).substr(0, n); }
};

// Items 3, 8, 13 and 15 of issue 24.
TEST_F(RenderFormats, LongOutputsTimesDamagedInputAndReproducibleFiles)
{
    run({
        // A WAV that could pass 4 GiB (an hour's tail at 192 kHz) is RF64; one that cannot stays WAV.
        {{"--max-tail", "3600", "hi.wav", "big.wav"},
         {},
         0,
         {"note: 'big.wav' could reach 5.53 GB, past the 4 GiB a WAV file can hold, so it is written as RF64",
          "note: the input is at 192000 Hz"},
         2,
         {"big.wav"},
         [this](const RunResult&) {
             // An hour's tail at 192000 Hz in stereo 32-bit float is 3600 × 192000 × 2 × 4 =
             // 5,529,600,000 bytes, the 5.53 GB of the note. In 16-bit it is half that, under 4
             // GiB, so mid.wav stays RIFF.
             EXPECT_EQ(head("big.wav", 4), "RF64");
             const Sound s = readSound(path("big.wav"));
             EXPECT_TRUE(s.ok);
             // The tail actually rendered is 96000 frames, 0.5 s at 192000 Hz. The RF64 choice is
             // made on what --max-tail allows, not on what was written.
             EXPECT_EQ(s.info.frames, 100 + 96000);
             EXPECT_EQ(s.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
         }},
        {{"-q", "--max-tail", "3600", "--subtype", "pcm16", "hi.wav", "mid.wav"},
         {},
         0,
         {},
         0,
         {"mid.wav"},
         [this](const RunResult&) { EXPECT_EQ(head("mid.wav", 4), "RIFF"); }},
        {{"-q", "hi.wav", "small.wav"},
         {},
         0,
         {},
         0,
         {"small.wav"},
         [this](const RunResult&) { EXPECT_EQ(head("small.wav", 4), "RIFF"); }},
        {{"--max-tail", "3600", "hi.wav", "big.aiff"},
         {},
         2,
         {"tarnwell-render: 'big.aiff' could reach 5.53 GB, past the 4 GiB an AIFF file can hold: use --format w64, "
          "rf64 or caf"}},
        // Times no frame count can hold.
        {{"--at", "1e15", "Gain=0.5value", "in.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: --at 1e+15 s is beyond any frame at 44100 Hz: give a time from 0 to 1.04573e+14 s"}},
        {{"--at", "1e400", "Gain=0.5value", "in.wav", "out.wav"}, {}, 2, {"--at expects a time such as 3.5"}},
        // Damaged input is rendered as far as it goes, and said so.
        {{"-q", "short.wav", "out.wav"},
         {},
         0,
         {"warning: input 'short.wav' ends early: its header announces 1.00 s, the file holds 0.08 s (3739 frames)"},
         1,
         {"out.wav"}},
        {{"-q", "--normalize", "-1", "short.wav", "out.wav"}, {}, 0, {"ends early"}, 1, {"out.wav"}},
        {{"-q", "--midi", "cut.mid", "in.wav", "out.wav"},
         {},
         0,
         {"warning: MIDI file 'cut.mid' is cut short: it is played as far as it goes (0.00 s), and the note left on "
          "there is ended"},
         1,
         {"out.wav"}},
        // Reproducible files, float WAV in the extensible header, .opus as Ogg Opus.
        {{"-q", "in.wav", "out.wav"},
         {},
         0,
         {},
         0,
         {"out.wav", "again.wav"},
         [this](const RunResult&) {
             // A second render of the same input into a new name must match the first byte for
             // byte.
             ASSERT_EQ(runRender({"--plugin", kGain, "-q", path("in.wav"), path("again.wav")}).status, 0);
             EXPECT_EQ(readText(path("out.wav")), readText(path("again.wav")));
             // The first 22 bytes of a WAV: offset 12 holds the chunk id, offset 16 the low byte
             // of the chunk size, and offset 20 the two-byte format tag.
             const std::string h = head("out.wav", 22);
             EXPECT_EQ(h.substr(12, 4), "fmt ");
             EXPECT_EQ(static_cast<unsigned char>(h[16]), 40u) << "the fmt chunk with its extension";
             EXPECT_EQ(h.substr(20, 2), "\xFE\xFF");
             EXPECT_EQ(readSound(path("out.wav")).info.format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
         }},
        {{"-q", "in48.wav", "out.opus"},
         {},
         0,
         {},
         0,
         {"out.opus"},
         [this](const RunResult&) {
             EXPECT_EQ(readSound(path("out.opus")).info.format, SF_FORMAT_OGG | SF_FORMAT_OPUS);
         }},
    });
}

}  // namespace

namespace {

// Issue 24, item 14: messages that are true. A folder that exists but makes no files; rates
// far below audio, where the loudness meter (libebur128) gave "out of memory", nonsense or
// wrote past its buffers, render with their sample peak and say what is not measured.
TEST_F(RenderFormats, FoldersThatTakeNoFilesAndRatesBelowAudioAreToldAsTheyAre)
{
    // The summary text shown when the rate is too low for true peak and loudness.
    const std::string unmeasured = "dBFS (true peak and loudness are measured from 8000 Hz up), ";
    auto summarySays = [&](const std::string& file) {
        // The returned check copies file, so it can run after summarySays has returned.
        return [=, this](const RunResult& r) {
            EXPECT_NE(r.out.find(unmeasured), std::string::npos) << r.out;
            EXPECT_TRUE(readSound(path(file)).ok);
        };
    };
    run({
        {{"in.wav", "/proc/out.wav"},
         {},
         2,
         {"tarnwell-render: cannot write '/proc/out.wav': the folder '/proc' exists but cannot be written: it takes no "
          "new files\n"}},
        {{"in.wav", "no/out.wav"},
         {},
         2,
         {"tarnwell-render: cannot write 'no/out.wav': the folder 'no' does not exist\n"}},
        {{"at1.wav", "out.wav"}, {}, 0, {"note: the input is at 1 Hz"}, 1, {"out.wav"}, summarySays("out.wav")},
        {{"at10.wav", "out.wav"}, {}, 0, {"note: the input is at 10 Hz"}, 1, {"out.wav"}, summarySays("out.wav")},
        {{"--plot", "p.png", "--normalize", "-1", "at16.wav", "out.wav"},
         {},
         0,
         {"note: the input is at 16 Hz"},
         1,
         {"out.wav", "p.png"},
         [&, this](const RunResult& r) {
             // The row's own check adds the peak measurement after the shared summary check.
             summarySays("out.wav")(r);
             EXPECT_NEAR(peakDbOf(path("out.wav")), -1.0, 1e-4);
         }},
        {{"--normalize", "-23LUFS", "at10.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: cannot normalize 'out.wav' to a loudness at 10 Hz: loudness is measured from 8000 Hz up "
          "(--normalize -1 sets a peak)\n"}},
        {{"--tuned-rate", "at10.wav", "out.wav"}, {}, 2, {"tarnwell-render: cannot resample from 10 Hz to 44100 Hz: "}},
    });
}

}  // namespace

namespace {

// Adds nothing to RenderFolder. It only groups the tests below under their own name.
class RenderLeftovers : public RenderFolder { };

// The hidden partial files in the folder, sorted.
std::vector<std::string> partials(const std::vector<std::string>& names)
{
    // Keeps every name containing ".partial-", in the order given.
    std::vector<std::string> found;
    for (const auto& n : names)
        if (n.find(".partial-") != std::string::npos)
            found.push_back(n);
    return found;
}

// Issue 34, item 3: a render killed outright (SIGKILL) leaves its hidden partial file; the next
// render into that folder removes it and says so once, and leaves alone the file of a render that
// is still writing (which holds a lock on it) and files of other names.
TEST_F(RenderLeftovers, APartialFileOfAKilledRenderIsRemovedByTheNextRender)
{
    writeSound(path("in.wav"), 44100, 1, testSignal(4410, 1));
    const std::string exe = renderExecutable();
    // A 3000 s tail makes the render long enough to be caught while it is writing.
    const std::vector<std::string> args{exe,      "--plugin", kGain,          "-q",
                                        "--tail", "3000",     path("in.wav"), path("slow.wav")};
    std::vector<char*> argv;
    // argv points into the strings of args, which must outlive execv. The list ends with nullptr,
    // as execv requires.
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(exe.c_str(), argv.data());
        // execv returns only on failure. _exit(127) then ends the child without running the test's
        // code or destructors in it.
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Polls every 10 ms, up to 1000 times (10 s), until a partial file appears.
    for (int i = 0; i < 1000 && partials(files()).empty(); ++i)
        usleep(10000);
    // SIGKILL cannot be caught, so the renderer gets no chance to delete its own partial file.
    kill(pid, SIGKILL);
    int status = 0;
    // Reaping the child ensures it has stopped before the folder is listed again.
    waitpid(pid, &status, 0);
    const auto killed = partials(files());
    ASSERT_EQ(killed.size(), 1u);
    // The partial file's name starts with a dot, then the output's name, then ".partial-".
    EXPECT_EQ(killed[0].rfind(".slow.wav.partial-", 0), 0u) << killed[0];

    // A render still writing, and names that are not this tool's partial files.
    const int live = open(path(".live.wav.partial-AbC123").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    // Two more files the next render must leave in place.
    std::ofstream(path(".notes.partial-1")) << "someone else's\n";
    std::ofstream(path("take.wav.partial-XyZ789")) << "someone else's\n";

    const RunResult r = runRender({"--plugin", kGain, "-q", "--tail", "0", path("in.wav"), path("out.wav")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The note counts and names exactly the one file left by the killed render.
    EXPECT_EQ(r.err,
              "note: removed 1 unfinished file left by an earlier render that was killed: '" + path(killed[0]) + "'\n");
    // The killed render's partial file is gone. The locked file and the other two names remain
    // beside the input and the new output.
    EXPECT_EQ(files(), (std::vector<std::string>{".live.wav.partial-AbC123", ".notes.partial-1", "in.wav", "out.wav",
                                                 "take.wav.partial-XyZ789"}));
    // A second run finds nothing more to remove, so stderr stays empty. -y is needed because
    // out.wav now exists.
    const RunResult again = runRender({"--plugin", kGain, "-q", "-y", "--tail", "0", path("in.wav"), path("out.wav")});
    EXPECT_EQ(again.err, "");
    // Closing the descriptor releases the lock.
    close(live);
}

// Issue 34, item 4: a plug-in named by the user is a file, also a bare name in the current
// folder; with none named and none installed, every place looked in is named.
TEST_F(RenderLeftovers, APlugInNameIsAPathAndAMissingOneSaysWhereItWasLookedFor)
{
    writeSound(path("in.wav"), 44100, 1, testSignal(441, 1));
    // A copy of the gain plug-in under a new name, to be named bare on the command line.
    std::filesystem::copy_file(kGain, path("other.so"));
    std::filesystem::create_directories(path("bin"));
    std::filesystem::create_directories(path("home"));
    std::filesystem::copy_file(renderExecutable(), path("bin/tarnwell-render"));
    // A copy of the renderer in bin/, made executable, so the default plug-in search starts from a
    // folder that holds no plug-in.
    std::filesystem::permissions(path("bin/tarnwell-render"), std::filesystem::perms::owner_all);
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {renderExecutable(), {"--plugin", "other.so", "-q", "in.wav", "out.wav"}, 0, ""},
        {renderExecutable(),
         {"--plugin", "missing.so", "in.wav", "out2.wav"},
         2,
         "tarnwell-render: cannot load plug-in 'missing.so': there is no such file\n"},
        {path("bin/tarnwell-render"),
         {"--demo", "demo.wav"},
         2,
         "tarnwell-render: no Tarnwell.so found: looked for " + path("bin/Tarnwell.so") + ", " +
             path("bin/../lib/vst/Tarnwell.so") + ", " + path("home/.vst/Tarnwell.so") +
             "; install Tarnwell, or name a VST 2 plug-in with --plugin PATH\n"},
    };
    for (const auto& c : cases) {
        // Runs with HOME pointed into the test folder, stdin from /dev/null and dir as the working
        // folder, so bare names like other.so resolve there.
        const RunResult r = runProgram(c.program, c.args, {"HOME=" + path("home")}, "/dev/null", dir);
        // c.args[1] labels each case by its second argument.
        EXPECT_EQ(r.status, c.status) << c.args[1] << r.err;
        EXPECT_EQ(r.err, c.err) << c.args[1];
    }
    // The first case wrote out.wav into the folder through the bare plug-in name.
    EXPECT_TRUE(readSound(path("out.wav")).ok);
}

}  // namespace
