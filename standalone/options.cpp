#include "standalone/options.h"

#include <CLI/CLI.hpp>

#include "settings/command_line.h"
#include "settings/render_error.h"

namespace {

// In the GNU form, from which help2man makes the manual page's synopsis.
const char kUsage[] = "Usage: tarnwell [options]\n"
                      "Tarnwell, the stereo reverb, as a JACK application: plays its inputs in_1 and in_2\n"
                      "through the reverb to out_1 and out_2, takes MIDI at midi_in, and shows its panel.\n"
                      "The settings are kept in $XDG_CONFIG_HOME/tarnwell/state from one run to the next.\n";

class UsageFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override { return kUsage; }
};

struct Typed {
    std::string program;
    std::vector<std::string> params;
};

void describe(CLI::App& app, StandaloneOptions& o, Typed& t)
{
    app.formatter(std::make_shared<UsageFormatter>());
    app.set_help_flag();  // --help is ours, so that it ends parsing like --version
    app.add_flag("-h,--help", o.help, "print this text");
    app.add_flag("-V,--version", o.version, "print the version");
    app.add_option("-p,--program", t.program, "program by number (from 0) or name, instead of the last one used")
        ->type_name("N|NAME");
    app.add_option("--param", t.params,
                   "a parameter, set after the program; VALUE as the panel shows it\n"
                   "(100ms, -6dB, Off) or the 0-to-1 value (0.25value), read as\n"
                   "tarnwell-render reads it; one --param for each")
        ->allow_extra_args(false)
        ->option_text("NAME=VALUE");
    app.add_option("--name", o.clientName, "the JACK client's name (default Tarnwell)")->type_name("CLIENT");
    app.add_flag("--connect", o.connect, "connect the inputs and outputs to the first physical ports");
    app.add_flag("--no-panel", o.noPanel, "run without the panel's window");
    app.add_option("--state", o.stateFile, "keep the settings in FILE instead")->type_name("FILE");
}

std::pair<std::string, std::string> splitSetting(const std::string& text)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw RenderError("--param expects NAME=VALUE, got '" + text + "' (see --help)");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

}  // namespace

StandaloneOptions parseStandaloneOptions(int argc, char** argv)
{
    StandaloneOptions o;
    Typed t;
    CLI::App app("", "tarnwell");
    describe(app, o, t);
    for (const auto& arg : parseCommandLine(app, argc, argv))
        throw RenderError("unknown option or argument '" + arg + "' (see --help)");
    if (o.help || o.version)
        return o;
    if (app.count("--program")) {
        if (t.program.empty())
            throw RenderError("--program needs a name or number (see --help)");
        o.program = t.program;
    }
    for (const auto& p : t.params)
        o.params.push_back(splitSetting(p));
    if (o.clientName.empty())
        throw RenderError("--name needs a client name (see --help)");
    if (app.count("--state") && o.stateFile.empty())
        throw RenderError("--state needs a file name (see --help)");
    return o;
}

std::string standaloneUsage()
{
    StandaloneOptions o;
    Typed t;
    CLI::App app("", "tarnwell");
    describe(app, o, t);
    return app.help();
}
