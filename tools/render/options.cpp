#include "tools/render/options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>

#include "tools/render/audio_sink.h"
#include "tools/render/names.h"
#include "tools/render/plot.h"
#include "tools/render/render_error.h"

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

const int kMaxBlockFrames = 1 << 16;
const double kMaxTailSeconds = 3600.0;
const int kMaxJobs = 64;

// What the library hands over as typed; turned into Options afterwards.
struct Typed {
    std::vector<std::string> files, params;
    std::vector<std::pair<std::string, std::string>> at;
    std::string gain, normalize;
    std::string output, outDir, tail = "auto", maxTail = "60", block = "512", program, jobs = "1";
    bool demo = false;
};

// Prints our usage lines in place of the library's one-line summary.
class UsageFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override { return kUsage; }
};

void describe(CLI::App& app, Options& o, Typed& t)
{
    app.formatter(std::make_shared<UsageFormatter>());
    app.set_help_flag();  // --help is ours, so that it ends parsing like --version
    app.add_flag("-h,--help", o.help, "print this text");
    app.add_flag("-V,--version", o.version, "print the version");
    app.add_option("-p,--program", t.program, "factory program by number (from 0) or name")->type_name("N|NAME");
    app.add_option("--param", t.params,
                   "NAME=VALUE: a parameter, after the program; VALUE 0 to 1, or as the\n"
                   "plug-in shows it (100ms, 2kHz, -6dB, Hold, Off); repeatable")
        ->allow_extra_args(false)
        ->type_name("NAME=VALUE");
    app.add_option("--at", t.at,
                   "TIME NAME=VALUE: a parameter change at a time (3.5, 3.5s, 3500ms),\n"
                   "on that very frame; repeatable")
        ->allow_extra_args(false)
        ->type_name("TIME NAME=VALUE");
    app.add_option("--midi", o.midi, "a Standard MIDI File whose notes and controllers play the plug-in")
        ->type_name("FILE.mid");
    app.add_option("--gain", t.gain, "output gain in dB, such as -6 or -6dB")->type_name("DB");
    app.add_option("--normalize", t.normalize,
                   "scale the output to a sample peak in dBFS (-1, -1dB) or to an\n"
                   "integrated loudness (-23LUFS)")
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
    app.add_option("--plugin", o.plugin, "another VST 2 plug-in")->type_name("PATH");
    app.add_flag("--list", o.list, "the programs and parameters (of the chosen program), then stop");
    app.add_flag("--json", o.json, "--list as JSON");
    app.add_flag("-q,--quiet", o.quiet, "print nothing but warnings and errors");
    app.add_option("files", t.files, "INPUT and OUTPUT")->type_name("FILE");
    // Unknown options are collected and answered with the nearest known ones.
    app.allow_extras();
}

std::vector<std::string> optionNames(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const auto& name : option->get_lnames())
            names.push_back("--" + name);
    return names;
}

[[noreturn]] void unknownOption(const std::string& arg, const CLI::App& app)
{
    const std::string name = arg.substr(0, arg.find('='));
    throw RenderError("unknown option " + name + didYouMean(name, optionNames(app)) + " (see --help)");
}

double seconds(const std::string& option, const std::string& text, double max)
{
    double s = 0;
    if (!parseSeconds(text, s) || s > max)
        throw RenderError(option + " expects a time from 0 to " + std::to_string(static_cast<int>(max)) +
                          " s, such as 4, 2.5s or 2500ms; got '" + text + "'");
    return s;
}

int wholeNumber(const std::string& option, const std::string& text, int max, const std::string& what)
{
    double v = 0;
    if (!parseNumber(text, v) || v < 1 || v > max || v != std::floor(v))
        throw RenderError(option + " expects a whole number of " + what + " from 1 to " + std::to_string(max) +
                          ", got '" + text + "'");
    return static_cast<int>(v);
}

std::pair<std::string, std::string> splitSetting(const std::string& option, const std::string& text)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw RenderError(option + " expects NAME=VALUE, got '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// "-6", "-6dB", "-23LUFS": the number, when its unit is one of `units` (or none).
double decibelsOption(const std::string& option, const std::string& text, const std::vector<std::string>& units)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    const std::string unit = nameKey(end);
    bool known = unit.empty();
    for (const auto& u : units)
        known = known || unit == u;
    if (end == text.c_str() || !std::isfinite(v) || !known || std::fabs(v) > 200)
        throw RenderError(option + " expects a level such as -6 or -6" + (units.size() > 1 ? "dB or -23LUFS" : "dB") +
                          ", got '" + text + "'");
    return v;
}

// The output for INPUT in --out-dir: its file name, with the extension of --format if given.
std::string outputIn(const std::string& dir, const std::string& input, const std::string& format)
{
    std::string name = input.substr(input.rfind('/') + 1);
    if (!format.empty()) {
        const auto dot = name.rfind('.');
        name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "." + formatExtension(format);
    }
    return (dir.back() == '/' ? dir : dir + "/") + name;
}

std::vector<Job> plan(const Typed& t, const Options& o)
{
    const auto& f = t.files;
    if (!t.outDir.empty()) {
        if (t.demo || !t.output.empty())
            throw RenderError("--out-dir takes INPUT files only, no --demo or -o");
        if (f.empty())
            throw RenderError("--out-dir needs INPUT files");
        std::vector<Job> jobs;
        for (const auto& input : f) {
            if (input == "-")
                throw RenderError("standard input has no name to write into --out-dir");
            jobs.push_back({input, outputIn(t.outDir, input, o.format)});
        }
        return jobs;
    }
    if (t.demo) {
        if (!t.output.empty() && f.empty())
            return {{"", t.output}};
        if (t.output.empty() && f.size() == 1)
            return {{"", f[0]}};
        if (t.output.empty() && f.empty())
            throw RenderError("--demo needs OUTPUT: the file to write the demo render into");
        throw RenderError("--demo renders the demo signal: give only OUTPUT");
    }
    if (!t.output.empty()) {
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
    if (f.size() > 2)
        throw RenderError("too many files: give INPUT and OUTPUT, or several INPUTs with --out-dir DIR");
    return {{f[0], f[1]}};
}

}  // namespace

bool parseSeconds(const std::string& text, double& seconds)
{
    struct Unit {
        const char* suffix;
        double scale;
    };
    const Unit units[] = {{"ms", 0.001}, {"s", 1.0}, {"", 1.0}};
    for (const Unit& u : units) {
        const std::string suffix = u.suffix;
        if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        double v = 0;
        if (!parseNumber(text.substr(0, text.size() - suffix.size()), v) || v < 0)
            return false;
        seconds = v * u.scale;
        return true;
    }
    return false;
}

std::string usageText()
{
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
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const std::string what = e.what();
        const auto colon = what.find(": At Most 1 required");
        if (colon != std::string::npos)
            throw RenderError(what.substr(0, colon) + " takes one value: give it once (see --help)");
        throw RenderError(what + " (see --help)");
    }
    for (const auto& arg : app.remaining())
        if (arg != "--")
            unknownOption(arg, app);
    if (o.help || o.version)
        return o;

    if (app.count("--program")) {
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
        const bool loudness = nameKey(t.normalize).ends_with("lufs");
        o.normalize = Normalize{loudness ? Normalize::kLoudness : Normalize::kPeak,
                                decibelsOption("--normalize", t.normalize, {"db", "dbfs", "lufs"})};
        if (o.normalize->level > 0 && !loudness)
            throw RenderError("--normalize sets a peak at or below 0 dBFS, got '" + t.normalize + "'");
    }
    if (!o.plot.empty())
        checkPlotName(o.plot);
    if (t.tail != "auto")
        o.tailSeconds = seconds("--tail", t.tail, kMaxTailSeconds);
    o.maxTailSeconds = seconds("--max-tail", t.maxTail, kMaxTailSeconds);
    o.blockFrames = wholeNumber("--block", t.block, kMaxBlockFrames, "frames");

    if (o.json && !o.list)
        throw RenderError("--json goes with --list");
    if (o.list) {
        if (!t.files.empty() || !t.output.empty() || t.demo)
            throw RenderError("--list takes no files");
        return o;
    }
    o.jobs = plan(t, o);
    o.outDir = t.outDir;
    o.parallelJobs = wholeNumber("-j", t.jobs, kMaxJobs, "renders at once");
    if (!o.plot.empty() && o.jobs.size() > 1)
        throw RenderError("--plot draws one render: give one INPUT");
    return o;
}
