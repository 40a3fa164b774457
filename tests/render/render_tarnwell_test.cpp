// tarnwell-render through the real plug-in: its output must be what the test
// host gets from Tarnwell.so for the same input, program, parameters and blocks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <smf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/host/test_host.h"
#include "tests/render/render_fixture.h"

namespace {

const std::string kTarnwell = TARNWELL_PLUGIN;

// Loaded once for the whole run and kept, as a host keeps a plug-in it uses:
// under AddressSanitizer every dlclose of Tarnwell.so and load again reports
// a few hundred bytes the plug-in's loading allocated.
const testhost::PluginLibrary& tarnwellLibrary()
{
    static const auto* library = new testhost::PluginLibrary(kTarnwell);
    return *library;
}

// The plug-in driven directly: open, rate, block size, switch on, program,
// parameters, then processReplacing over the input and the tail in blocks.
// A parameter value or MIDI messages at a frame, where the hand-made render cuts its block.
struct HostChange {
    int frame;
    int param;  // -1: the MIDI messages
    float value;
    std::vector<std::array<uint8_t, 3>> midi;
};

void sendMidi(AEffect* effect, const std::vector<std::array<uint8_t, 3>>& messages)
{
    std::vector<VstMidiEvent> events(messages.size());
    std::vector<VstIntPtr> storage(sizeof(VstEvents) / sizeof(VstIntPtr) + messages.size(), 0);
    auto* block = reinterpret_cast<VstEvents*>(storage.data());
    block->numEvents = static_cast<VstInt32>(messages.size());
    VstEvent** slots = block->events;
    for (size_t i = 0; i < messages.size(); ++i) {
        events[i].type = kVstMidiType;
        events[i].byteSize = sizeof(VstMidiEvent);
        for (int b = 0; b < 3; ++b)
            events[i].midiData[b] = static_cast<char>(messages[i][b]);
        slots[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    testhost::dispatch(effect, effProcessEvents, 0, 0, block);
}

std::vector<float> hostRender(const std::vector<float>& stereoIn, int tailFrames, double rate, int block, int program,
                              const std::vector<std::pair<int, float>>& params,
                              const std::vector<HostChange>& changes = {})
{
    testhost::RecordingHost host;
    host.setAnswer(audioMasterGetSampleRate, static_cast<VstIntPtr>(rate));
    host.setAnswer(audioMasterGetBlockSize, block);
    const testhost::PluginLibrary& library = tarnwellLibrary();
    EXPECT_TRUE(library.isLoaded()) << library.error();
    AEffect* effect = library.instantiate(host.callback());
    EXPECT_NE(effect, nullptr);
    if (!effect)
        return {};
    testhost::dispatch(effect, effOpen);
    testhost::dispatch(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    testhost::dispatch(effect, effSetBlockSize, 0, block);
    testhost::dispatch(effect, effMainsChanged, 0, 1);
    if (program >= 0)
        testhost::dispatch(effect, effSetProgram, 0, program);
    for (const auto& [index, value] : params)
        effect->setParameter(effect, index, value);

    const int inFrames = static_cast<int>(stereoIn.size() / 2);
    const int total = inFrames + tailFrames;
    std::vector<float> out(static_cast<size_t>(total) * 2);
    std::vector<float> inL(block), inR(block), outL(block), outR(block);
    size_t next = 0;
    for (int at = 0, n = 0; at < total; at += n) {
        for (; next < changes.size() && changes[next].frame == at; ++next) {
            if (changes[next].param >= 0)
                effect->setParameter(effect, changes[next].param, changes[next].value);
            else
                sendMidi(effect, changes[next].midi);
        }
        n = std::min(block, total - at);
        if (next < changes.size())
            n = std::min(n, changes[next].frame - at);
        for (int i = 0; i < n; ++i) {
            const bool inside = at + i < inFrames;
            inL[i] = inside ? stereoIn[2 * (at + i)] : 0.0f;
            inR[i] = inside ? stereoIn[2 * (at + i) + 1] : 0.0f;
        }
        float* ins[] = {inL.data(), inR.data()};
        float* outs[] = {outL.data(), outR.data()};
        effect->processReplacing(effect, ins, outs, n);
        for (int i = 0; i < n; ++i) {
            out[2 * (at + i)] = outL[i];
            out[2 * (at + i) + 1] = outR[i];
        }
    }
    testhost::dispatch(effect, effMainsChanged, 0, 0);
    testhost::closeEffect(effect);
    return out;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class RenderTarnwell : public RenderFolder { };

TEST_F(RenderTarnwell, OutputEqualsTheTestHostsRunBitForBit)
{
    struct Case {
        std::vector<std::string> args;
        int program;
        std::vector<std::pair<int, float>> params;
        int block;
    } cases[] = {
        {{}, -1, {}, 512},
        {{"--program", "Dark & Long"}, 1, {}, 512},
        {{"--program", "rotten to the core", "--block", "1000"}, 6, {}, 1000},
        {{"--program", "9", "--block", "37"}, 9, {}, 37},
        {{"--program", "Mr. Smoothy", "--param", "RoomSize=1", "--param", "hp reson=0.5"},
         3,
         {{2, 1.0f}, {6, 0.5f}},
         512},
        {{"--param", "8=1", "--param", "7=0.75value", "--param", "MLevelSw=1"},
         -1,
         {{8, 1.0f}, {7, 0.75f}, {17, 1.0f}},
         512},
    };
    const auto in = testSignal(20000, 2);
    writeSound(path("in.wav"), 44100, 2, in);
    for (const auto& c : cases) {
        std::vector<std::string> args{"--plugin", kTarnwell, "--quiet", "-y", "--tail", "1.5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {path("in.wav"), path("out.wav")});
        std::string name;
        for (const auto& a : c.args)
            name += a + " ";
        const RunResult r = runRender(args);
        ASSERT_EQ(r.status, 0) << name << r.err;
        const Sound s = readSound(path("out.wav"));
        ASSERT_TRUE(s.ok) << name;
        EXPECT_EQ(s.info.channels, 2) << name;
        EXPECT_EQ(s.info.frames, 20000 + 66150) << name;
        const auto expected = hostRender(in, 66150, 44100, c.block, c.program, c.params);
        EXPECT_TRUE(sameBits(s.samples, expected)) << name;
        // The reverb rings on into the tail.
        EXPECT_NE(s.samples[2 * 21000], 0.0f) << name;
    }
}

TEST_F(RenderTarnwell, OtherRatesAreKeptToldToThePlugInAndNoted)
{
    const auto mono = testSignal(9600, 1);
    writeSound(path("in.flac"), 48000, 1, mono, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    const RunResult r =
        runRender({"--plugin", kTarnwell, "--tail", "0.5", "--program", "Vocal Air", path("in.flac"), path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "note: the input is at 48000 Hz and the plug-in runs at that rate; an effect tuned for "
                     "44100 Hz that keeps its delays, room and filters as they are at other rates, as Tarnwell does, "
                     "then sounds shorter and brighter (--tuned-rate renders at 44100 Hz)\n");
    const Sound s = readSound(path("out.wav"));
    EXPECT_EQ(s.info.samplerate, 48000);
    EXPECT_EQ(s.info.frames, 9600 + 24000);

    const Sound flac = readSound(path("in.flac"));
    std::vector<float> stereo;
    for (float v : flac.samples)
        stereo.insert(stereo.end(), {v, v});
    EXPECT_TRUE(sameBits(s.samples, hostRender(stereo, 24000, 48000, 512, 8, {})));
}

TEST_F(RenderTarnwell, ListShowsTheTenProgramsAndEighteenParameters)
{
    const RunResult r = runRender({"--plugin", kTarnwell, "--list", "--program", "6"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Tarnwell: 10 programs, 18 parameters"), std::string::npos) << r.out;
    const char* programs[] = {"Metal Room", "Dark & Long",        "Extra Crispy", "Mr. Smoothy", "Freeze Me",
                              "Full Monty", "Rotten To The Core", "Ambience",     "Vocal Air",   "Sprinklers"};
    for (int i = 0; i < 10; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "  %2d  %s\n", i, programs[i]);
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
    EXPECT_NE(r.out.find("(current program: Rotten To The Core)"), std::string::npos);
    // The chosen program's values, with the plug-in's display texts and labels.
    for (const char* line : {"   0  PreDelay         400 ms     1\n", "   2  RoomSize        0.91 size   0.75\n",
                             "   4  LPFilter      1990.5 Hz     0.6\n", "  14  Dry Sw           Off        0\n",
                             "  17  MLevelSw         Off        0\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    EXPECT_EQ(countLines(r.out), 1 + 1 + 1 + 10 + 1 + 2 + 18);
}

TEST_F(RenderTarnwell, LevelAtZeroListsAsMinusInfinity)
{
    const RunResult r = runRender({"--plugin", kTarnwell, "--list", "--param", "WetLevel=0value"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Aligned by the characters shown, not the bytes of the infinity sign.
    EXPECT_NE(r.out.find("  11  WetLevel          -\xE2\x88\x9E dB     0\n"), std::string::npos) << r.out;
}

TEST_F(RenderTarnwell, DemoRendersBesideTheDefaultPlugInWithAPlot)
{
    // No --plugin: the Tarnwell.so built beside the renderer.
    const RunResult r =
        runRender({"--program", "Full Monty", "--tail", "4", "--demo", "--plot", path("demo.png"), path("demo.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("demo.wav: 8.00 s of stereo at 44100 Hz, 32-bit float WAV, program \"Full Monty\""),
              std::string::npos)
        << r.out;
    const Sound s = readSound(path("demo.wav"));
    EXPECT_EQ(s.info.frames, 8 * 44100);
    EXPECT_EQ(readText(path("demo.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// The 0-to-1 value a --param text gives, and the display it shows (clean, and the
// plug-in's own text), read back through --list --json.
struct Listed {
    float value;
    std::string display, text;
};

Listed listed(const std::string& param, int index)
{
    const RunResult r = runRender({"--plugin", kTarnwell, "--list", "--json", "--param", param});
    EXPECT_EQ(r.status, 0) << param << r.err;
    if (r.status != 0)
        return {NAN, "", ""};
    const auto json = nlohmann::json::parse(r.out);
    const auto& p = json["parameters"][index];
    return {p["value"].get<float>(), p["display"].get<std::string>(), p["text"].get<std::string>()};
}

// The decimals a value is written with: the fewest that give the float back.
int decimalsOf(float value)
{
    double scale = 1.0;
    for (int decimals = 0; decimals < 12; ++decimals, scale *= 10.0)
        if (static_cast<float>(std::round(value * scale) / scale) == value)
            return decimals;
    return 12;
}

TEST_F(RenderTarnwell, DisplayUnitsAndWordsGiveTheValueWithFewestDecimalsShowingTheNearestNumber)
{
    struct Case {
        std::string param;
        int index;
        std::string display;  // as --list shows it afterwards
        float exactly;        // NAN: any value, as long as none with fewer decimals shows that number
    } cases[] = {
        {"PreDelay=100ms", 0, "100", 0.25f},
        {"predelay=0.1s", 0, "100", 0.25f},
        {"PreDelay=99.7ms", 0, "100", 0.25f},
        {"PreDelay=400 ms", 0, "400", 1.0f},
        {"Mode=Hold", 3, "Hold", 1.0f},
        {"Mode=Hold mode", 3, "Hold", 1.0f},
        {"mode=normal", 3, "Normal", 0.0f},
        {"Dry Sw=off", 14, "Off", 0.0f},
        {"DrySw=ON", 14, "On", 1.0f},
        {"InLevel=-inf dB", 9, "-\xE2\x88\x9E", 0.0f},
        {"InLevel=-\xE2\x88\x9E"
         "dB",
         9, "-\xE2\x88\x9E", 0.0f},
        {"WetLevel=0dB", 11, "0", NAN},
        {"WetLevel=-6dB", 11, "-6", NAN},
        // Below the first thousandth of the range, down to the smallest float above 0.
        {"WetLevel=-50dB", 11, "-50", NAN},
        {"WetLevel=-68.2dB", 11, "-68.2", NAN},
        {"DryLevel=-200dB", 13, "-200", NAN},
        {"InLevel=-885dB", 9, "-885.03", 1.4e-45f},
        {"Bit Rot=0.05rate", 7, "0.05", NAN},
        {"LPFilter=2kHz", 4, "2000", NAN},
        {"HPFilter=182.06Hz", 5, "182.06", NAN},
        {"Bit Rot=0.5rate", 7, "0.5", NAN},
        // 0.25 shows 0.769999; a hair more shows 0.770000.
        {"RoomSize=0.77size", 2, "0.77", NAN},
    };
    for (const auto& c : cases) {
        const Listed got = listed(c.param, c.index);
        EXPECT_EQ(got.display, c.display) << c.param;
        if (!std::isnan(c.exactly)) {
            EXPECT_EQ(got.value, c.exactly) << c.param;
        } else {
            // The values one decimal shorter on either side show other texts: every value with
            // fewer decimals is one of those or beyond them.
            const int decimals = decimalsOf(got.value);
            const double scale = std::pow(10.0, decimals - 1);
            for (const double shorter : {std::floor(got.value * scale) / scale, std::ceil(got.value * scale) / scale}) {
                if (decimals == 0 || shorter < 0.0 || shorter > 1.0)
                    continue;
                char setting[32];
                std::snprintf(setting, sizeof setting, "%d=%.9gvalue", c.index, shorter);
                EXPECT_NE(listed(setting, c.index).text, got.text) << c.param << " " << setting;
            }
        }
    }
}

TEST_F(RenderTarnwell, ValuesOutsideWhatTheParameterShowsAreRefusedWithTheRange)
{
    struct Case {
        std::string param, message;
    } cases[] = {
        {"PreDelay=500ms",
         "parameter 'PreDelay' takes a value from 0 to 1, or 0 to 400 ms as the plug-in shows it; got "
         "'500ms' (the nearest it shows: 400 ms at 1)"},
        {"PreDelay=100Hz", "or 0 to 400 ms as the plug-in shows it; got '100Hz'"},
        {"LPFilter=100Hz", "or 500 to 5000 Hz as the plug-in shows it"},
        {"WetLevel=+3dB",
         "or -\xE2\x88\x9E to 0 dB as the plug-in shows it; got '+3dB' (the nearest it shows: 0 dB at 1)"},
        {"PreDelay=-1ms", "got '-1ms' (the nearest it shows: 0 ms at 0)"},
        {"Bit Rot=2rate", "got '2rate' (the nearest it shows: 1 rate at 0)"},
        // Between silence and the quietest level the display can show, nothing is near.
        {"WetLevel=-2000dB",
         "got '-2000dB' (the nearest it shows: -\xE2\x88\x9E dB at 0 and -885.03 dB at 1.4013e-45)"},
        {"Mode=Frozen", "parameter 'Mode' takes a value from 0 to 1, or Normal or Hold; got 'Frozen'"},
        {"HP Reson=4.9", "parameter 'HP Reson' takes a value from 0 to 1; got '4.9'"},
        {"MHold Sw=2", "takes a value from 0 to 1, or Off or On; got '2'"},
    };
    for (const auto& c : cases) {
        const RunResult r = runRender({"--plugin", kTarnwell, "--list", "--param", c.param});
        EXPECT_EQ(r.status, 2) << c.param;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.param << r.err;
        EXPECT_EQ(countLines(r.err), 1) << c.param;
    }
}

// A change at a time lands on its frame: the same as a render whose block is cut there by hand,
// and not the same as one that applies it at the block boundary before.
TEST_F(RenderTarnwell, AtChangesLandOnTheirExactFrame)
{
    const auto in = testSignal(30000, 2);
    writeSound(path("in.wav"), 44100, 2, in);
    const RunResult r = runRender({"--plugin", kTarnwell, "--quiet", "-p", "Dark & Long", "--tail", "1", "--at", "0.5",
                                   "Mode=Hold", "--at", "750ms", "Mode=Normal", path("in.wav"), path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Sound s = readSound(path("out.wav"));
    // 0.5 s is frame 22050 and 0.75 s frame 33075, neither on a 512-frame boundary.
    EXPECT_TRUE(
        sameBits(s.samples, hostRender(in, 44100, 44100, 512, 1, {}, {{22050, 3, 1.0f, {}}, {33075, 3, 0.0f, {}}})));
    EXPECT_FALSE(
        sameBits(s.samples, hostRender(in, 44100, 44100, 512, 1, {}, {{22016, 3, 1.0f, {}}, {33075, 3, 0.0f, {}}})));
}

// A MIDI file made here: a tempo change in one track moves the note-off of another.
void writeMidiFixture(const std::string& file)
{
    smf_t* smf = smf_new();
    ASSERT_EQ(smf_set_ppqn(smf, 96), 0);
    smf_track_t* tempo = smf_track_new();
    smf_track_t* notes = smf_track_new();
    smf_add_track(smf, tempo);
    smf_add_track(smf, notes);
    // 120 beats a minute, then 240 from the second beat on.
    const uint8_t slow[] = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    const uint8_t fast[] = {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90};
    smf_track_add_event_pulses(tempo, smf_event_new_from_pointer(const_cast<uint8_t*>(slow), 6), 0);
    smf_track_add_event_pulses(tempo, smf_event_new_from_pointer(const_cast<uint8_t*>(fast), 6), 96);
    smf_track_add_event_pulses(notes, smf_event_new_from_bytes(0xB3, 1, 100), 30);  // mod wheel, channel 4
    smf_track_add_event_pulses(notes, smf_event_new_from_bytes(0x90, 60, 100), 50);
    smf_track_add_event_pulses(notes, smf_event_new_from_bytes(0xE0, 0, 64), 60);  // pitch bend: not delivered
    smf_track_add_event_pulses(notes, smf_event_new_from_bytes(0x80, 60, 0), 150);
    ASSERT_EQ(smf_save(smf, file.c_str()), 0);
    smf_delete(smf);
}

TEST_F(RenderTarnwell, MidiEventsArriveThroughProcessEventsOnTheirExactFrame)
{
    writeMidiFixture(path("play.mid"));
    const auto in = testSignal(20000, 2);
    writeSound(path("in.wav"), 44100, 2, in);
    const RunResult r = runRender({"--plugin", kTarnwell, "--quiet", "-p", "Metal Room", "--tail", "1", "--param",
                                   "MHold Sw=On", "--param", "MSize Sw=On", "--param", "MLevelSw=On", "--midi",
                                   path("play.mid"), path("in.wav"), path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const Sound s = readSound(path("out.wav"));
    // Pulse 30 at 120 bpm is 0.15625 s, frame 6891; pulse 50 is frame 11484; pulse 150 lies
    // 54 pulses into 240 bpm: 0.640625 s, frame 28252.
    const std::vector<std::pair<int, float>> switches{{15, 1.0f}, {16, 1.0f}, {17, 1.0f}};
    EXPECT_TRUE(sameBits(s.samples, hostRender(in, 44100, 44100, 512, 0, switches,
                                               {{6891, -1, 0, {{0xB3, 1, 100}}},
                                                {11484, -1, 0, {{0x90, 60, 100}}},
                                                {28252, -1, 0, {{0x80, 60, 0}}}})));
    // Without the tempo change the note-off would fall elsewhere.
    EXPECT_FALSE(sameBits(s.samples, hostRender(in, 44100, 44100, 512, 0, switches,
                                                {{6891, -1, 0, {{0xB3, 1, 100}}},
                                                 {11484, -1, 0, {{0x90, 60, 100}}},
                                                 {34453, -1, 0, {{0x80, 60, 0}}}})));
}

TEST_F(RenderTarnwell, HoldFromTheFirstFrameIsWarnedOf)
{
    writeSound(path("in.wav"), 44100, 2, testSignal(4410, 2));
    const std::string warning = "warning: Mode is Hold from the first frame, so nothing can enter the tank; "
                                "hold it later with --at TIME Mode=Hold\n";
    struct Case {
        std::vector<std::string> args;
        bool warned;
    } cases[] = {
        {{"--param", "Mode=Hold"}, true},       {{"--param", "3=0.5"}, true},        {{"--at", "0", "Mode=Hold"}, true},
        {{"--at", "0.05", "Mode=Hold"}, false}, {{"--param", "Mode=Normal"}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--plugin", kTarnwell, "--quiet", "-y", "--tail", "0.1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {path("in.wav"), path("out.wav")});
        const RunResult r = runRender(args);
        EXPECT_EQ(r.status, 0) << c.args[1];
        EXPECT_EQ(r.err, c.warned ? warning : "") << c.args[1];
    }
}

// The automatic tail: on until the output has stayed below -90 dBFS for half a second;
// a held tank never gets there, so --max-tail ends it, with a line that says why.
TEST_F(RenderTarnwell, AutomaticTailRingsOutALongProgramAndCapsAHeldOne)
{
    writeSound(path("in.wav"), 44100, 2, testSignal(4410, 2));
    const RunResult longOne = runRender({"--plugin", kTarnwell, "-p", "Dark & Long", path("in.wav"), path("long.wav")});
    ASSERT_EQ(longOne.status, 0) << longOne.err;
    const Sound s = readSound(path("long.wav"));
    const int64_t quiet = 22050, end = s.info.frames;
    EXPECT_GT(end, 4410 + 4 * 44100) << "longer than the old fixed 4 s";
    auto loud = [&](int64_t frame) {
        return std::max(std::fabs(s.samples[2 * frame]), std::fabs(s.samples[2 * frame + 1])) >= 3.1622777e-5f;
    };
    for (int64_t f = end - quiet; f < end; ++f)
        ASSERT_FALSE(loud(f)) << f;
    EXPECT_TRUE(loud(end - quiet - 1));

    const RunResult held = runRender({"--plugin", kTarnwell, "-p", "Dark & Long", "--at", "0.05", "Mode=Hold",
                                      "--max-tail", "1500ms", path("in.wav"), path("held.wav")});
    ASSERT_EQ(held.status, 0) << held.err;
    EXPECT_EQ(held.err, "note: the tank is held, so the tail never dies away; it was cut at 1.50 s (--max-tail)\n");
    EXPECT_EQ(readSound(path("held.wav")).info.frames, 4410 + 66150);
}

// When the output last rises above -60 dBFS, in seconds.
double ringsFor(const Sound& s)
{
    for (int64_t f = s.info.frames - 1; f >= 0; --f)
        if (std::max(std::fabs(s.samples[2 * f]), std::fabs(s.samples[2 * f + 1])) > 1e-3f)
            return static_cast<double>(f) / s.info.samplerate;
    return 0;
}

// At 96 kHz the effect's delays are half as long, so its reverb dies away in about half
// the time; --tuned-rate renders at 44100 Hz and gives the designed decay at any rate.
TEST_F(RenderTarnwell, TunedRateGivesTheDesignedDecayAtAnotherRate)
{
    // A tenth of a second of 220 Hz, softly shaped: the same sound at either rate.
    for (int rate : {44100, 96000}) {
        std::vector<float> burst(static_cast<size_t>(rate / 10));
        for (size_t i = 0; i < burst.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            burst[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 220 * t) * std::sin(M_PI * t / 0.1));
        }
        writeSound(path("burst" + std::to_string(rate) + ".wav"), rate, 1, burst);
    }
    const std::vector<std::string> common{"--plugin", kTarnwell, "-q", "-p", "Dark & Long", "--tail", "10"};
    auto render = [&](const std::string& in, const std::string& out, bool tuned) {
        std::vector<std::string> args = common;
        if (tuned)
            args.push_back("--tuned-rate");
        args.insert(args.end(), {path(in), path(out)});
        const RunResult r = runRender(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return readSound(path(out));
    };
    const Sound designed = render("burst44100.wav", "designed.wav", false);
    const Sound plain = render("burst96000.wav", "plain.wav", false);
    const Sound tuned = render("burst96000.wav", "tuned.wav", true);
    EXPECT_EQ(tuned.info.samplerate, 96000);
    EXPECT_NEAR(tuned.info.frames, 96000 / 10 + 10 * 96000, 2);
    EXPECT_LT(ringsFor(plain), 0.6 * ringsFor(designed));
    EXPECT_NEAR(ringsFor(tuned), ringsFor(designed), 0.02 * ringsFor(designed));
}

}  // namespace

namespace {

// Whether the file ends with half a second below -90 dBFS and the frame before is louder:
// the automatic tail ended exactly when the output as written had died away.
void endsWhereItDiedAway(const std::string& file)
{
    const Sound s = readSound(file);
    ASSERT_TRUE(s.ok) << file;
    const int64_t quiet = s.info.samplerate / 2, end = s.info.frames;
    auto loud = [&](int64_t f) {
        return std::max(std::fabs(s.samples[2 * f]), std::fabs(s.samples[2 * f + 1])) >= 3.1622777e-5f;
    };
    for (int64_t f = end - quiet; f < end; ++f)
        ASSERT_FALSE(loud(f)) << file << " " << f;
    EXPECT_TRUE(loud(end - quiet - 1)) << file;
}

class RenderTarnwellRuns : public RenderFolder {
protected:
    void reset()
    {
        emptyFolder();
        // A click train 40 dB down.
        std::vector<float> clicks(44100);
        for (size_t i = 0; i < clicks.size(); i += 4410)
            clicks[i] = 0.01f;
        writeSound(path("clicks.wav"), 44100, 1, clicks);
    }
    void run(const std::vector<CommandCase>& cases)
    {
        runCommandTable(dir, {"--plugin", kTarnwell, "-q", "-y", "-p", "Dark & Long"}, cases, [this] { reset(); });
    }
};

// Issue 24, items 6 and 7: the automatic tail is judged on the output as written, after
// --gain and --normalize; changes due after the sound has died do not keep it going.
TEST_F(RenderTarnwellRuns, TheAutomaticTailIsJudgedOnTheOutputAsWritten)
{
    auto diedAway = [this](const RunResult&) { endsWhereItDiedAway(path("out.wav")); };
    run({
        {{"clicks.wav", "out.wav"}, {}, 0, {}, 0, {"out.wav"}, diedAway},
        {{"--normalize", "-1", "clicks.wav", "out.wav"}, {}, 0, {}, 0, {"out.wav"}, diedAway},
        {{"--gain", "30", "clicks.wav", "out.wav"}, {}, 0, {}, 0, {"out.wav"}, diedAway},
        {{"--normalize", "-40LUFS", "clicks.wav", "out.wav"}, {}, 0, {}, 0, {"out.wav"}, diedAway},
        {{"--at", "100", "RoomSize=0.5", "clicks.wav", "out.wav"},
         {},
         0,
         {"warning: 1 change falls after the end of the output ("},
         1,
         {"out.wav"},
         [this](const RunResult& r) {
             endsWhereItDiedAway(path("out.wav"));
             EXPECT_LT(readSound(path("out.wav")).info.frames, 20 * 44100) << r.err;
         }},
    });
    // Louder output rings on longer before it is below the floor.
    reset();
    ASSERT_EQ(runRender({"--plugin", kTarnwell, "-q", "-p", "Dark & Long", path("clicks.wav"), path("a.wav")}).status,
              0);
    ASSERT_EQ(
        runRender({"--plugin", kTarnwell, "-q", "-p", "Dark & Long", "--gain", "40", path("clicks.wav"), path("b.wav")})
            .status,
        0);
    EXPECT_GT(readSound(path("b.wav")).info.frames, readSound(path("a.wav")).info.frames + 44100);
}

}  // namespace

namespace {

class RenderTarnwellRows : public RenderFolder {
protected:
    void reset()
    {
        emptyFolder();
        writeSound(path("in.wav"), 44100, 2, testSignal(4410, 2));
    }
    void run(const std::vector<CommandCase>& cases)
    {
        runCommandTable(dir, {"--plugin", kTarnwell, "-y"}, cases, [this] { reset(); });
    }
};

// Issue 24, item 11: a level in dB reaches every value the display shows, far below the
// first thousandth of the range; where nothing is near, the nearest values are named.
TEST_F(RenderTarnwellRows, LevelsInDecibelsReachWhatTheDisplayShows)
{
    run({
        {{"--tail", "0.5", "--param", "WetLevel=-50dB", "in.wav", "out.wav"},
         {},
         0,
         {},
         0,
         {"out.wav"},
         [this](const RunResult&) {
             const Listed level = listed("WetLevel=-50dB", 11);
             EXPECT_EQ(level.display, "-50");
             const auto in = readSound(path("in.wav")).samples;
             EXPECT_TRUE(sameBits(readSound(path("out.wav")).samples,
                                  hostRender(in, 22050, 44100, 512, -1, {{11, level.value}})));
         }},
        {{"--tail", "0.5", "--param", "WetLevel=-2000dB", "in.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: parameter 'WetLevel' takes a value from 0 to 1, or -\xE2\x88\x9E to 0 dB as the plug-in "
          "shows it; got '-2000dB' (the nearest it shows: -\xE2\x88\x9E dB at 0 and -885.03 dB at 1.4013e-45)\n"}},
        {{"--tail", "0.5", "--at", "0.05", "DryLevel=+1dB", "in.wav", "out.wav"},
         {},
         2,
         {"got '+1dB' (the nearest it shows: 0 dB at 1)"}},
    });
}

// The points of the first SVG path whose style contains `style`: "M x y L x y ...".
std::vector<std::pair<double, double>> svgPath(const std::string& svg, const std::string& style)
{
    std::vector<std::pair<double, double>> points;
    const auto at = svg.find(style);
    if (at == std::string::npos)
        return points;
    const auto d = svg.find("d=\"", at) + 3;
    std::istringstream in(svg.substr(d, svg.find('"', d) - d));
    std::string command;
    double x = 0, y = 0;
    while (in >> command >> x >> y)
        points.emplace_back(x, y);
    return points;
}

// Issue 24, item 12: behind a pre-delay the decay is not straight from 0 s; the fitted line
// starts where the fit starts, on the curve, not at the panel's left edge.
TEST_F(RenderTarnwellRows, TheFittedLineStartsOnTheCurveWhereTheFitStarts)
{
    run({
        {{"-p", "Rotten To The Core", "--plot", "plot.svg", "in.wav", "out.wav"},
         {},
         0,
         {},
         0,
         {"out.wav", "plot.svg"},
         [this](const RunResult&) {
             const std::string svg = readText(path("plot.svg"));
             const auto curve =
                 svgPath(svg, "stroke-width:2;stroke-linecap:butt;stroke-linejoin:miter;stroke:rgb(10%,10%,10%)");
             const auto line = svgPath(svg, "stroke-dasharray");
             ASSERT_GT(curve.size(), 100u);
             ASSERT_EQ(line.size(), 2u);
             const auto [x, y] = line[0];
             EXPECT_GT(x, curve.front().first + 20) << "the fit starts after the pre-delay";
             const auto near = std::min_element(curve.begin(), curve.end(), [x](const auto& a, const auto& b) {
                 return std::fabs(a.first - x) < std::fabs(b.first - x);
             });
             EXPECT_NEAR(near->second, y, 3.0) << "the line starts on the curve";
         }},
    });
}

// Issue 24, item 14: a word of a name, or a name without its "&", is suggested. LV2 port
// symbols are not names of the VST 2 plug-in, but the suggestion finds the parameter meant.
TEST_F(RenderTarnwellRows, PartsOfNamesAndNamesWithoutTheirAmpersandAreSuggested)
{
    run({
        {{"-p", "crispy", "in.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: no program named 'crispy' (did you mean 'Extra Crispy'?)"}},
        {{"-p", "Dark Long", "in.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: no program named 'Dark Long' (did you mean 'Dark & Long'?)"}},
        {{"--param", "predelay_sw=On", "in.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: no parameter named 'predelay_sw' (did you mean 'PreDelay' or 'PrDly Sw'?)"}},
    });
}

// Issue 24, item 15: JSON values are the shortest text that reads back to the same float; the
// summary and the plot's title name what --param changed (the demo's dry.png is no "Metal Room").
TEST_F(RenderTarnwellRows, ListingsAndTitlesSayWhatWasRendered)
{
    run({
        {{"--list", "--json", "-p", "Metal Room", "--param", "RoomSize=0.2", "--param", "WetLevel=1.4e-45"},
         {},
         0,
         {},
         0,
         {},
         [](const RunResult& r) {
             EXPECT_NE(r.out.find("\"value\": 0.2\n"), std::string::npos) << r.out;
             EXPECT_NE(r.out.find("\"value\": 1e-45\n"), std::string::npos) << r.out;
             EXPECT_EQ(r.out.find("0000000"), std::string::npos) << r.out;
             const auto json = nlohmann::json::parse(r.out);
             EXPECT_EQ(json["parameters"][2]["value"].get<float>(), 0.2f);
             EXPECT_EQ(json["parameters"][11]["value"].get<float>(), 1.4e-45f);
         }},
        {{"--tail", "0", "--param", "Wet Sw=Off", "--param", "PreDelay=100ms", "--plot", "dry.png", "--demo",
          "dry.wav"},
         {},
         0,
         {},
         0,
         {"dry.wav", "dry.png"},
         [](const RunResult& r) {
             EXPECT_NE(r.out.find("program \"Metal Room\" with Wet Sw=Off, PreDelay=100 ms\n"), std::string::npos)
                 << r.out;
         }},
    });
}

// Issue 24, item 3, for real: an hour's tail at 192 kHz is 5.5 GB, past what a WAV's 32-bit
// sizes hold. Minutes of work and gigabytes of disk, so only in scripts/soak-hour, which sets
// TARNWELL_SOAK_BIG_RENDER (CI checks the choice of RF64 on a small file).
TEST_F(RenderTarnwell, AnHourAt192kHzIsWrittenAsRf64AndReadsBackWhole)
{
    if (!std::getenv("TARNWELL_SOAK_BIG_RENDER"))
        GTEST_SKIP() << "set TARNWELL_SOAK_BIG_RENDER=1 to run it";
    writeSound(path("hi.wav"), 192000, 1, testSignal(19200, 1));
    const RunResult r = runRender(
        {"--plugin", kTarnwell, "-q", "-p", "Dark & Long", "--tail", "3600", path("hi.wav"), path("big.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const int64_t frames = 19200 + int64_t{3600} * 192000;
    SF_INFO info{};
    SNDFILE* f = sf_open(path("big.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.frames, frames);
    // The data is all there: the last frames read back, and so does every frame before them.
    std::vector<float> block(2 * 65536);
    int64_t read = 0;
    while (const sf_count_t n = sf_readf_float(f, block.data(), 65536))
        read += n;
    EXPECT_EQ(read, frames);
    sf_close(f);
    const int64_t bytes = static_cast<int64_t>(std::filesystem::file_size(path("big.wav")));
    EXPECT_GT(bytes, frames * 8);
    EXPECT_LT(bytes, frames * 8 + 4096);
    std::printf("big.wav: %lld frames, %lld bytes, read back whole\n", static_cast<long long>(read),
                static_cast<long long>(bytes));
}

}  // namespace

namespace {

// Issue 34: what a second new user found, as command lines in a folder.
class RenderNewUser : public RenderFolder {
protected:
    void reset()
    {
        emptyFolder();
        writeSound(path("in.wav"), 44100, 2, testSignal(4410, 2));
        writeSound(path("a48.wav"), 48000, 1, testSignal(4800, 1));
        writeSound(path("b48.wav"), 48000, 1, testSignal(2400, 1));
        writeMidiFixture(path("notes.mid"));
        std::ofstream(path("take.txt")) << "not a sound\n";
        std::filesystem::create_directory(path("wet"));
    }
    void run(const std::vector<CommandCase>& cases)
    {
        runCommandTable(dir, {"--plugin", kTarnwell, "-y"}, cases, [this] { reset(); });
    }
    // The RT60 the plot's dashed line stands for: its fall in dB over its length in
    // seconds, from the SVG's coordinates (a panel 1080 wide and 230 high, 0 to -90 dB)
    // and the seconds the decay panel spans.
    double plottedRt60(const std::string& svgFile, double panelSeconds)
    {
        const auto line = svgPath(readText(path(svgFile)), "stroke-dasharray");
        if (line.size() != 2)
            return NAN;
        const double db = -(line[1].second - line[0].second) / 230.0 * 90.0;
        const double seconds = (line[1].first - line[0].first) / 1080.0 * panelSeconds;
        return -60.0 * seconds / db;
    }
};

TEST_F(RenderNewUser, NumbersLevelsFilesPlugInsMidiRatesPlotsAndMessages)
{
    const std::string both = "tarnwell-render: parameter 'RoomSize' = 0.9 could mean two things: write "
                             "RoomSize=0.9size for 0.9 size as the plug-in shows it, or RoomSize=0.9value for the "
                             "0-to-1 value 0.9 (which shows 0.952 size)\n";
    auto summarySays = [](const std::string& text) {
        return [text](const RunResult& r) { EXPECT_NE(r.out.find(text), std::string::npos) << r.out; };
    };
    run({
        // 1: a bare number inside the range shown and inside 0 to 1 could mean either.
        {{"--param", "RoomSize=0.9", "in.wav", "out.wav"}, {}, 2, {both}},
        {{"-q", "--param", "RoomSize=0.9size", "in.wav", "out.wav"}, {}, 0, {}, 0, {"out.wav"}},
        {{"--param", "RoomSize=0.9value", "in.wav", "out.wav"},
         {},
         0,
         {},
         0,
         {"out.wav"},
         summarySays("with RoomSize=0.952 size\n")},
        {{"--param", "Bit Rot=0.75", "in.wav", "out.wav"},
         {},
         2,
         {"write \"Bit Rot=0.75rate\" for 0.75 rate as the plug-in shows it, or \"Bit Rot=0.75value\""}},
        // A hint names only what is accepted: 1.2 is no size the plug-in shows.
        {{"--param", "RoomSize=1.2", "in.wav", "out.wav"},
         {},
         2,
         {"or 0.7 to 0.98 size as the plug-in shows it; got '1.2'\n"}},
        // 5: a MIDI file with every MIDI switch off changes nothing, and says so; switched on
        // from the start or later, it plays.
        {{"-q", "--midi", "notes.mid", "in.wav", "out.wav"},
         {},
         0,
         {"warning: MIDI file 'notes.mid' changes nothing: program \"Metal Room\" has MIDI switched off; switch on "
          "what it should do with --param \"MHold Sw=On\" (notes hold the tank), --param \"MSize Sw=On\" (the "
          "modulation wheel sets the size) or --param \"MLevelSw=On\" (notes gate the wet level)\n"},
         1,
         {"out.wav"}},
        {{"-q", "--param", "MHold Sw=On", "--midi", "notes.mid", "in.wav", "out.wav"}, {}, 0, {}, 0, {"out.wav"}},
        {{"-q", "--at", "0.01", "MLevelSw=On", "--midi", "notes.mid", "in.wav", "out.wav"}, {}, 0, {}, 0, {"out.wav"}},
        // 6: the note on the rate says what Tarnwell does, once in a whole batch.
        {{"--out-dir", "wet"},
         {"a48.wav", "b48.wav"},
         0,
         {" is at 48000 Hz and the plug-in runs at that rate; an effect tuned for 44100 Hz that keeps its delays, "
          "room and filters as they are at other rates, as Tarnwell does, then sounds shorter and brighter "
          "(--tuned-rate renders at 44100 Hz); said once for the batch\n"},
         1,
         {"wet/a48.wav", "wet/b48.wav"}},
        // 8: a batch whose output format cannot be told is refused before anything is written.
        {{"--out-dir", "wet"},
         {"in.wav", "take.txt"},
         2,
         {"tarnwell-render: cannot tell the output format from 'wet/take.txt'; use an extension such as .wav or "
          ".flac, or --format (the output for 'take.txt'); nothing was written\n"}},
        // 8: a second setting without its own --param names the stray argument.
        {{"--param", "RoomSize=0.8size", "PreDelay=10ms", "in.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: too many files: 'PreDelay=10ms' is one more than INPUT and OUTPUT; for a parameter, give "
          "--param before each NAME=VALUE\n"}},
        {{"in.wav", "out.wav", "more.wav"},
         {},
         2,
         {"tarnwell-render: too many files: 'more.wav' is one more than INPUT and OUTPUT; several INPUTs need "
          "--out-dir DIR\n"}},
        // 8: a parameter typed as an option.
        {{"--wet", "0.5", "in.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: unknown option --wet (did you mean --param WetLevel=0.5 or --param \"Wet Sw=0.5\"?) "
          "(see --help)\n"}},
        {{"--roomsize", "0.9", "in.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: unknown option --roomsize (did you mean --param RoomSize=VALUE?) (see --help)\n"}},
        {{"--drylevel=-6dB", "in.wav", "out.wav"},
         {},
         2,
         {"tarnwell-render: unknown option --drylevel (did you mean --param DryLevel=-6dB?) (see --help)\n"}},
        // 8: words go without the label; the summary says which level --normalize met.
        {{"--param", "Mode=Hold", "--tail", "0.2", "in.wav", "out.wav"},
         {},
         0,
         {"warning: Mode is Hold from the first frame"},
         1,
         {"out.wav"},
         summarySays("program \"Metal Room\" with Mode=Hold\n")},
        {{"--normalize", "-3", "in.wav", "out.wav"},
         {},
         0,
         {},
         0,
         {"out.wav"},
         summarySays(" to meet --normalize -3.0 dBFS sample peak, ")},
        // 7: the summary and the title name the changes in time, and the decay is fitted after
        // the last of them: a hold let go gives the room's own decay, not one across the hold.
        {{"-p", "Metal Room", "--tail", "4", "--plot", "plain.svg", "in.wav", "plain.wav"},
         {},
         0,
         {},
         0,
         {"plain.wav", "plain.svg", "held.wav", "held.svg"},
         [this](const RunResult&) {
             const RunResult held =
                 runRender({"--plugin", kTarnwell, "-p", "Metal Room", "--tail", "4", "--at", "0.2", "Mode=Hold",
                            "--at", "1.5", "Mode=Normal", "--plot", "held.svg", "in.wav", "held.wav"},
                           {}, "/dev/null", dir);
             ASSERT_EQ(held.status, 0) << held.err;
             EXPECT_NE(held.out.find("program \"Metal Room\"; at 0.2 s Mode=Hold, at 1.5 s Mode=Normal\n"),
                       std::string::npos)
                 << held.out;
             const double plain = plottedRt60("plain.svg", 4.0), afterHold = plottedRt60("held.svg", 4.1 - 1.5);
             ASSERT_GT(plain, 0.1);
             EXPECT_NEAR(afterHold / plain, 1.0, 0.25)
                 << plain << " s without the hold, " << afterHold << " s after it";
         }},
    });
}

}  // namespace

namespace {

// The tarnwell-render commands of the ```sh blocks of a Markdown text, each with
// its continued lines joined.
std::vector<std::string> shellExamples(const std::string& markdown)
{
    std::vector<std::string> commands;
    std::istringstream in(markdown);
    std::string line, command;
    bool shell = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            shell = !shell && line == "```sh";
            continue;
        }
        if (!shell || (command.empty() && line.rfind("tarnwell-render ", 0) != 0))
            continue;
        const bool continued = !line.empty() && line.back() == '\\';
        command += continued ? line.substr(0, line.size() - 1) : line;
        if (!continued) {
            commands.push_back(command);
            command.clear();
        }
    }
    return commands;
}

// The examples of --help (and so of the manual page): each "  tarnwell-render ..." line.
std::vector<std::string> helpExamples(const std::string& help)
{
    std::vector<std::string> commands;
    std::istringstream in(help.substr(help.find("\nExamples:\n")));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  tarnwell-render ", 0) == 0)
            commands.push_back(line.substr(2));
    return commands;
}

// Issue 34: the examples of the README, the renderer's page and --help run as written, each
// in a folder with the files it names, through the renderer and the plug-in built together.
TEST_F(RenderTarnwell, TheDocumentedExamplesRunAsWritten)
{
    std::vector<std::string> commands;
    for (const char* doc : {"README.md", "docs/renderer.md"}) {
        const auto found = shellExamples(readText(std::string(TARNWELL_SOURCE_DIR) + "/" + doc));
        EXPECT_FALSE(found.empty()) << doc;
        commands.insert(commands.end(), found.begin(), found.end());
    }
    const auto help = helpExamples(runRender({"--help"}).out);
    EXPECT_FALSE(help.empty());
    commands.insert(commands.end(), help.begin(), help.end());

    const std::string bin = std::filesystem::path(renderExecutable()).parent_path().string();
    for (const auto& command : commands) {
        emptyFolder();
        writeSound(path("vocal.wav"), 44100, 1, testSignal(22050, 1));
        writeSound(path("in.wav"), 44100, 2, testSignal(44100, 2));
        writeSound(path("drums.aiff"), 44100, 2, testSignal(22050, 2), SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
        std::filesystem::create_directory(path("takes"));
        writeSound(path("takes/one.wav"), 48000, 2, testSignal(24000, 2));
        writeSound(path("takes/two.wav"), 48000, 1, testSignal(12000, 1));
        const RunResult r =
            runProgram("/bin/bash", {"-c", command}, {"PATH=" + bin + ":/usr/bin:/bin"}, "/dev/null", dir);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
        EXPECT_EQ(r.err.find("warning"), std::string::npos) << command << "\n" << r.err;
    }
}

}  // namespace
