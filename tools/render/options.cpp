/*
 * Turns the command line into Options. describe binds CLI11 options, mostly to plain strings in
 * Typed; parseOptions runs the parser, then converts and checks each string and plans the jobs.
 * Leftover arguments that look like options go to unknownOption, which either refuses them at once
 * or keeps them for main to compare with the plug-in's parameter names. usageText builds the same
 * App only to print its help, so help and parsing share one description.
 */
#include "tools/render/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "settings/command_line.h"
#include "tools/render/audio_sink.h"
#include "tools/render/plot.h"
#include "tools/render/plugin_path.h"
#include "words/display_text.h"
#include "words/names.h"
#include "words/render_error.h"

namespace {

// In the GNU form ("Usage:", then "or:"), from which help2man makes the manual
// page's synopsis.
const char kUsage[] = "Usage: tarnwell-render [options] INPUT OUTPUT\n"
                      "   or: tarnwell-render [options] --out-dir DIR INPUT...\n"
                      "   or: tarnwell-render [options] --demo OUTPUT\n"
                      "   or: tarnwell-render [options] --list\n"
                      "Renders an audio file through a VST 2 plug-in (by default Tarnwell.so beside\n"
                      "this program). An existing OUTPUT is replaced only with --overwrite.\n"
                      "INPUT or OUTPUT '-' is standard input or output (OUTPUT then needs --format).\n";

// 65536 frames, the upper bound --block accepts.
const int kMaxBlockFrames = 1 << 16;
// One hour, the upper bound for both --tail and --max-tail.
const double kMaxTailSeconds = 3600.0;
// The upper bound for -j.
const int kMaxJobs = 64;
// A peak this low is rarely meant: a bare --normalize at or below it may be a loudness.
const double kLoudnessLikePeak = -10.0;

// What the library hands over as typed; turned into Options afterwards.
struct Typed {
    // Positional files, and each --param kept whole as NAME=VALUE to be split later.
    std::vector<std::string> files, params;
    // Each --at gives two tokens: a time and a NAME=VALUE setting.
    std::vector<std::pair<std::string, std::string>> at;
    std::string gain, normalize;
    // The defaults are strings, so they pass through the same parsing and range checks as typed
    // values.
    std::string output, outDir, tail = "auto", maxTail = "60", block = "512", program, jobs = "1";
    bool demo = false;
};

// After the options: how values are read, what is safe, the exit status, the
// files and examples, each under a heading of which help2man makes a section of
// the manual page (packaging/stage_linux.cmake).
const char kFooter[] = "Parameter values:\n"
                       "  A VALUE is the plug-in's own 0 to 1 (0.25value, or a bare 0.25), or what the\n"
                       "  plug-in shows, with its unit (100ms, 2kHz, -6dB, 0.9size) or as a word (Hold,\n"
                       "  Off). A bare number that also lies in the range the plug-in shows\n"
                       "  (RoomSize=0.9, shown from 0.7 to 0.98 size) could mean either and is refused:\n"
                       "  write 0.9size or 0.9value. Names ignore case, spaces and punctuation.\n"
                       "\n"
                       "File safety:\n"
                       "  OUTPUT is never the INPUT (by any path or link); an existing OUTPUT is\n"
                       "  replaced only with --overwrite; a symbolic link as OUTPUT stays, its target\n"
                       "  gets the render. A render is written under a hidden temporary name beside\n"
                       "  OUTPUT and renamed into place only when complete; one left by a render that\n"
                       "  was killed is removed by the next render into that folder.\n"
                       "\n"
                       "Batches:\n"
                       "  With --out-dir DIR, each INPUT is rendered into DIR under its own name (with\n"
                       "  the extension of --format, if given). The batch is checked whole before\n"
                       "  anything is written: an output that would be an input, two inputs that would\n"
                       "  share an output, or an output whose format cannot be told refuse it. A file\n"
                       "  that fails is reported in its line, and the others are still rendered.\n"
                       "\n"
                       "Exit status:\n"
                       "  0   every render was written (warnings may have been printed)\n"
                       "  2   a usage error, a refused or failed render (in a batch: any of them)\n";

const char kExamples[] =
    "Examples:\n"
    "  tarnwell-render --demo demo.wav\n"
    "      the built-in demo signal through the first program\n"
    "  tarnwell-render -p \"Vocal Air\" --plot vocal.png vocal.wav vocal-air.flac\n"
    "      a vocal through \"Vocal Air\", as 24-bit FLAC, with a plot\n"
    "  tarnwell-render -y -p \"Dark & Long\" --at 3.5 Mode=Hold --at 6 Mode=Normal in.wav frozen.wav\n"
    "      freeze the hall 3.5 s in, let go at 6 s; replace an earlier render\n"
    "  tarnwell-render --list --json\n"
    "      the programs and parameters, as JSON\n";

// Prints our usage lines in place of the library's one-line summary, no list of
// positionals (the usage lines say them), and our closing sections.
class UsageFormatter : public CLI::Formatter {
public:
    // The usage lines replace the library's summary, and the positionals list is empty because
    // those lines already name them.
    std::string make_usage(const CLI::App*, std::string) const override { return kUsage; }
    std::string make_positionals(const CLI::App*) const override { return ""; }
    std::string make_footer(const CLI::App*) const override
    {
        // The plug-in places come from defaultPluginPlaces each time the help is built.
        std::string files = "\nFiles:\n  Without --plugin, the first Tarnwell.so found of these is loaded:\n\n";
        for (const auto& place : defaultPluginPlaces())
            files += "  " + place + "\n";
        return kFooter + files + "\n" + kExamples;
    }
};

void describe(CLI::App& app, Options& o, Typed& t)
{
    app.formatter(std::make_shared<UsageFormatter>());
    app.set_help_flag();  // --help is ours, so that it ends parsing like --version
    app.add_flag("-h,--help", o.help, "print this text");
    app.add_flag("-V,--version", o.version, "print the version");
    app.add_option("-p,--program", t.program, "factory program by number (from 0) or name")->type_name("N|NAME");
    // allow_extra_args(false) makes each --param take one token, so a following NAME=VALUE or file
    // stays positional.
    app.add_option("--param", t.params,
                   "a parameter, set after the program; VALUE as below; one --param\n"
                   "for each: --param A=1 --param B=2")
        ->allow_extra_args(false)
        ->option_text("NAME=VALUE");
    // Takes exactly two tokens into the pair: TIME, then NAME=VALUE.
    app.add_option("--at", t.at,
                   "a parameter change at a time (3.5, 3.5s, 3500ms), on that very\n"
                   "frame; one --at for each")
        ->allow_extra_args(false)
        ->option_text("TIME NAME=VALUE");
    app.add_option("--midi", o.midi, "a Standard MIDI File whose notes and controllers play the plug-in")
        ->type_name("FILE.mid");
    app.add_option("--gain", t.gain, "output gain in dB, such as -6 or -6dB")->type_name("DB");
    app.add_option("--normalize", t.normalize,
                   "scale the output to a sample peak in dBFS (-1, -1dB: a bare number\n"
                   "is a peak), or to an integrated loudness in LUFS (-23LUFS)")
        ->type_name("LEVEL");
    app.add_option("-o,--output", t.output, "the output file (else the last file named)")->type_name("FILE");
    app.add_flag("--demo", t.demo, "render the built-in demo signal, no INPUT");
    app.add_option("--out-dir", t.outDir, "render every INPUT into this folder, under its own name")->type_name("DIR");
    app.add_option("-j,--jobs", t.jobs, "renders at once with --out-dir (default 1)")->type_name("N");
    app.add_flag("--tuned-rate", o.tunedRate,
                 "render at 44100 Hz, the rate the effect is tuned for, resampling the\n"
                 "input there and the output back (libsamplerate, best quality)");
    app.add_flag("-y,--overwrite", o.overwrite, "replace an existing output file");
    app.add_option("--tail", t.tail,
                   "what is rendered after the input: auto (until the output stays below\n"
                   "-90 dBFS), or a time such as 4, 2.5s, 2500ms (default auto)")
        ->type_name("auto|TIME");
    app.add_option("--max-tail", t.maxTail, "the longest automatic tail (default 60s)")->type_name("TIME");
    app.add_option("--block", t.block, "frames per processing call (default 512)")->type_name("FRAMES");
    app.add_option("--format", o.format, "wav opus aiff flac ogg caf w64 rf64 au (default: from OUTPUT's extension)")
        ->type_name("NAME");
    app.add_option("--subtype", o.subtype,
                   "float double pcm16 pcm24 pcm32 pcm8 vorbis opus ulaw alaw\n"
                   "(default: float; pcm24 for FLAC, vorbis for Ogg)")
        ->type_name("NAME");
    app.add_option("--plot", o.plot, "input, output and the output's decay with RT60, as PNG or SVG")
        ->type_name("FILE");
    app.add_option("--plugin", o.plugin, "another VST 2 plug-in (a file name is a path: other.so is ./other.so)")
        ->type_name("PATH");
    app.add_flag("--list", o.list, "the programs and parameters (of the chosen program), then stop");
    app.add_flag("--json", o.json, "with --list: print it as JSON");
    app.add_flag("-q,--quiet", o.quiet, "print nothing but warnings and errors");
    // The remaining positionals; plan decides which are inputs and which is the output.
    app.add_option("files", t.files, "INPUT and OUTPUT");
}

std::vector<std::string> optionNames(const CLI::App& app)
{
    std::vector<std::string> names;
    // Long names come without their dashes and are given back with "--", ready to compare with
    // what was typed.
    for (const CLI::Option* option : app.get_options())
        for (const auto& name : option->get_lnames())
            names.push_back("--" + name);
    return names;
}

// An unknown option near a known one is answered here; another may be a parameter
// typed as an option ("--wet 0.5"), which only the plug-in can tell: it is kept.
void unknownOption(const std::string& arg, const CLI::App& app, int argc, char** argv, Options& o)
{
    // Only the part before '=' is the name: "--wet=0.5" gives "--wet".
    const std::string name = arg.substr(0, arg.find('='));
    const std::string near = didYouMean(name, optionNames(app));
    // A near match to a known option, or any argument not starting with "--", is refused now; only
    // an unmatched long option is kept for the plug-in's parameter names.
    if (!near.empty() || name.rfind("--", 0) != 0)
        throw RenderError("unknown option " + name + near + " (see --help)");
    o.unknownOption = name;
    if (name.size() < arg.size())
        o.unknownValue = arg.substr(name.size() + 1);
    // Without '=', the value is the next argument in argv, provided it does not start with '-':
    // "--wet 0.5" keeps "0.5".
    for (int i = 1; i + 1 < argc && o.unknownValue.empty(); ++i)
        if (argv[i] == arg && argv[i + 1][0] != '-')
            o.unknownValue = argv[i + 1];
}

double seconds(const std::string& option, const std::string& text, double max)
{
    double s = 0;
    // parseSeconds already refuses negative times; the message prints max cut to a whole number.
    if (!parseSeconds(text, s) || s > max)
        throw RenderError(option + " expects a time from 0 to " + std::to_string(static_cast<int>(max)) +
                          " s, such as 4, 2.5s or 2500ms; got '" + text + "'");
    return s;
}

int wholeNumber(const std::string& option, const std::string& text, int max, const std::string& what)
{
    double v = 0;
    // Fractions such as 2.5 are refused, as are 0 and anything above max.
    if (!parseNumber(text, v) || v < 1 || v > max || v != std::floor(v))
        throw RenderError(option + " expects a whole number of " + what + " from 1 to " + std::to_string(max) +
                          ", got '" + text + "'");
    return static_cast<int>(v);
}

std::pair<std::string, std::string> splitSetting(const std::string& option, const std::string& text)
{
    const auto eq = text.find('=');
    // A missing name ("=1") is refused. The split is at the first '=', so "A=b=c" gives A and
    // "b=c", and "A=" gives an empty value.
    if (eq == std::string::npos || eq == 0)
        throw RenderError(option + " expects NAME=VALUE, got '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// "-6", "-6dB", "-23LUFS": the number, when its unit is one of `units` (or none).
double decibelsOption(const std::string& option, const std::string& text, const std::vector<std::string>& units)
{
    char* end = nullptr;
    // strtod reads the leading number and the rest is the unit, compared in nameKey form, so "-6
    // dB" and "-6DB" both give "db".
    const double v = std::strtod(text.c_str(), &end);
    const std::string unit = nameKey(end);
    bool known = unit.empty();
    for (const auto& u : units)
        known = known || unit == u;
    // Refused when there is no number, the value is infinite or NaN, the unit is not listed, or
    // the magnitude is above 200.
    if (end == text.c_str() || !std::isfinite(v) || !known || std::fabs(v) > 200)
        throw RenderError(option + " expects a level such as -6 or -6" + (units.size() > 1 ? "dB or -23LUFS" : "dB") +
                          ", got '" + text + "'");
    return v;
}

// The output for INPUT in --out-dir: its file name, with the extension of --format if given.
std::string outputIn(const std::string& dir, const std::string& input, const std::string& format)
{
    // Without a '/', rfind gives npos and npos + 1 wraps to 0, so the whole input is the name.
    std::string name = input.substr(input.rfind('/') + 1);
    if (!format.empty()) {
        const auto dot = name.rfind('.');
        // A name with no dot, or only a leading one, keeps all of it; "takes/vox.wav" with a
        // format becomes "vox." plus that format's extension.
        name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "." + formatExtension(format);
    }
    // dir is never empty here, because plan calls this only when --out-dir was given.
    return (dir.back() == '/' ? dir : dir + "/") + name;
}

std::vector<Job> plan(const Typed& t, const Options& o)
{
    const auto& f = t.files;
    // The modes are checked in order: --out-dir comes before --demo, which comes before -o, which
    // comes before plain positionals.
    if (!t.outDir.empty()) {
        if (t.demo || !t.output.empty())
            throw RenderError("--out-dir takes INPUT files only, no --demo or -o");
        if (f.empty())
            throw RenderError("--out-dir needs INPUT files");
        std::vector<Job> jobs;
        for (const auto& input : f) {
            // Standard input has no file name to derive the output name from.
            if (input == "-")
                throw RenderError("standard input has no name to write into --out-dir");
            jobs.push_back({input, outputIn(t.outDir, input, o.format)});
        }
        return jobs;
    }
    if (t.demo) {
        // An empty input marks the demo signal; OUTPUT comes either from -o or from a single
        // positional, not both.
        if (!t.output.empty() && f.empty())
            return {{"", t.output}};
        if (t.output.empty() && f.size() == 1)
            return {{"", f[0]}};
        if (t.output.empty() && f.empty())
            throw RenderError("--demo needs OUTPUT: the file to write the demo render into");
        throw RenderError("--demo renders the demo signal: give only OUTPUT");
    }
    if (!t.output.empty()) {
        // With -o, exactly one positional is taken as the input.
        if (f.size() == 1)
            return {{f[0], t.output}};
        throw RenderError(f.empty() ? "no INPUT given (or --demo for the demo signal)"
                                    : "-o names one output: give one INPUT, or use --out-dir");
    }
    if (f.empty())
        throw RenderError("no files given: INPUT OUTPUT, or --demo OUTPUT (see --help)");
    if (f.size() == 1)
        throw RenderError("one file given ('" + f[0] +
                          "'): give INPUT and OUTPUT, or --demo OUTPUT "
                          "to render the demo signal");
    if (f.size() > 2) {
        // A setting after another ("--param A=1 B=2") is the stray one; else the third file.
        const auto setting =
            std::find_if(f.begin(), f.end(), [](const std::string& a) { return a.find('=') != std::string::npos; });
        // "--param A=1 B=2 in.wav out.wav" leaves B=2 positional, so it is named as the stray
        // argument instead of out.wav.
        const std::string& stray = setting != f.end() ? *setting : f[2];
        throw RenderError("too many files: '" + stray + "' is one more than INPUT and OUTPUT" +
                          (setting != f.end() ? "; for a parameter, give --param before each NAME=VALUE"
                                              : "; several INPUTs need --out-dir DIR"));
    }
    return {{f[0], f[1]}};
}

}  // namespace

bool parseSeconds(const std::string& text, double& seconds)
{
    struct Unit {
        const char* suffix;
        double scale;
    };
    // "ms" is tried before "s", so "2500ms" is not read as "2500m" seconds; the empty suffix comes
    // last and accepts a bare number.
    const Unit units[] = {{"ms", 0.001}, {"s", 1.0}, {"", 1.0}};
    for (const Unit& u : units) {
        const std::string suffix = u.suffix;
        if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        double v = 0;
        if (!parseNumber(text.substr(0, text.size() - suffix.size()), v) || v < 0)
            return false;
        // "2500ms" gives 2500 * 0.001 = 2.5 s.
        seconds = v * u.scale;
        return true;
    }
    return false;
}

std::string usageText()
{
    // Throwaway targets, because describe needs something to bind to even when only the help text
    // is wanted.
    Options o;
    Typed t;
    CLI::App app("", "tarnwell-render");
    describe(app, o, t);
    return app.help();
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    Typed t;
    CLI::App app("", "tarnwell-render");
    describe(app, o, t);
    for (const auto& arg : parseCommandLine(app, argc, argv))
        if (arg != "--" && arg.rfind("-", 0) == 0 && arg != "-")
            unknownOption(arg, app, argc, argv, o);
    // Help, version and an unknown option are answered before any other check, so a later error
    // cannot hide them.
    if (o.help || o.version || !o.unknownOption.empty())
        return o;

    if (app.count("--program")) {
        // A value with no letters and no digits, such as " - ", can neither name nor number a
        // program.
        if (nameKey(t.program).empty() && t.program.find_first_of("0123456789") == std::string::npos)
            throw RenderError("--program needs a name or number (see --list)");
        o.program = t.program;
    }
    for (const auto& p : t.params)
        o.params.push_back(splitSetting("--param", p));
    for (const auto& [time, setting] : t.at) {
        double when = 0;
        if (!parseSeconds(time, when))
            throw RenderError("--at expects a time such as 3.5, 3.5s or 3500ms, got '" + time + "'");
        const auto [name, value] = splitSetting("--at " + time, setting);
        o.at.push_back({when, name, value});
    }
    if (!t.gain.empty())
        o.gainDb = decibelsOption("--gain", t.gain, {"db"});
    if (!t.normalize.empty()) {
        if (!t.gain.empty())
            throw RenderError("--gain and --normalize both set the level: give one");
        // A loudness is chosen when the text ends in LUFS, in any case or spacing.
        const bool loudness = nameKey(t.normalize).ends_with("lufs");
        const double level = decibelsOption("--normalize", t.normalize, {"db", "dbfs", "lufs"});
        // Bare means only digits, signs and a point: "-16" is bare, "-16dB" is not.
        const bool bare = t.normalize.find_first_not_of("+-.0123456789") == std::string::npos;
        o.normalize = Normalize{loudness ? Normalize::kLoudness : Normalize::kPeak, level,
                                bare && level <= kLoudnessLikePeak ? t.normalize : ""};
        // A positive peak is refused; a positive loudness is not.
        if (o.normalize->level > 0 && !loudness)
            throw RenderError("--normalize sets a peak at or below 0 dBFS, got '" + t.normalize + "'");
    }
    if (!o.plot.empty())
        checkPlotName(o.plot);
    // With auto, tailSeconds is not set here.
    if (t.tail != "auto")
        o.tailSeconds = seconds("--tail", t.tail, kMaxTailSeconds);
    // Always parsed, so the default "60" goes through the same check as a typed value.
    o.maxTailSeconds = seconds("--max-tail", t.maxTail, kMaxTailSeconds);
    o.blockFrames = wholeNumber("--block", t.block, kMaxBlockFrames, "frames");

    if (o.json && !o.list)
        throw RenderError("--json goes with --list");
    // --list returns before plan, so any files, -o or --demo given with it are refused instead of
    // planned.
    if (o.list) {
        if (!t.files.empty() || !t.output.empty() || t.demo)
            throw RenderError("--list takes no files");
        return o;
    }
    o.jobs = plan(t, o);
    o.outDir = t.outDir;
    // -j is checked after planning, whatever the number of jobs.
    o.parallelJobs = wholeNumber("-j", t.jobs, kMaxJobs, "renders at once");
    // A plot covers one render, so a batch of two or more jobs cannot have one.
    if (!o.plot.empty() && o.jobs.size() > 1)
        throw RenderError("--plot draws one render: give one INPUT");
    return o;
}
