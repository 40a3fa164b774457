/*
 * Declares tarnwell's command line with CLI11 and turns what is typed into StandaloneOptions.
 * describe() binds the flags directly into the options and the values that still need checking
 * into Typed. Parsing runs in this order: refuseFlagValues, then parse(), whose library errors are
 * reworded, then unknownArgument for any word left over, and finally the checks on the typed
 * values. standaloneUsage() builds the same app, so --help lists exactly what is parsed. Every
 * refusal is a one-line RenderError.
 */
#include "standalone/options.h"

#include <CLI/CLI.hpp>

#include "settings/command_line.h"
#include "tarnwell_identity.h"
#include "words/names.h"
#include "words/render_error.h"

// Defined outside the anonymous namespace because the header declares it extern.
const char kAllPrograms[] = "all";

namespace {

// In the GNU form, from which help2man makes the manual page's synopsis.
const char kUsage[] = "Usage: tarnwell [options]\n"
                      "   or: tarnwell --list [options]\n" TARNWELL_NAME
                      ", the stereo reverb, as a JACK application: plays its inputs in_1 and in_2\n"
                      "through the reverb to out_1 and out_2, takes MIDI at midi_in, and shows its panel.\n"
                      "The settings are kept in $XDG_CONFIG_HOME/tarnwell/state from one run to the next.\n";

// After the options, each under a heading of which help2man makes a section
// of the manual page (packaging/stage_linux.cmake).
const char kFooter[] = "Programs while playing:\n"
                       "  MIDI Program Change 0 to 9 at midi_in chooses a program (other numbers are\n"
                       "  ignored). In the panel's window the Right, Up, Page Down and + keys go to\n"
                       "  the next program, Left, Down, Page Up and - to the one before, and the keys 0\n"
                       "  to 9 choose one; the window's title names it. The programs keep what is\n"
                       "  changed in them from one run to the next: --factory NAME starts one from its\n"
                       "  factory values and name again, --factory all every one.\n"
                       "\n"
                       "Ending:\n"
                       "  The window's close button, SIGINT (Ctrl+C), SIGTERM and SIGHUP save the\n"
                       "  settings and quit with status 0. The JACK server stopping, or the X display\n"
                       "  going away under the panel, saves them and quits with status 1 and a line\n"
                       "  saying so. Under a session manager (NSM_URL) only the session's save writes.\n";

// Replaces CLI11's usage line and footer with the fixed texts above.
class UsageFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override { return kUsage; }
    std::string make_footer(const CLI::App*) const override { return kFooter; }
    // "-h, --help": help2man reads the names apart only with a space between them.
    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        std::string names = CLI::Formatter::make_option_name(option, positional);
        // After a replacement the comma is still at the same place, so the search resumes two
        // characters on; "-h,--help" becomes "-h, --help".
        for (auto comma = names.find(','); comma != std::string::npos; comma = names.find(',', comma + 2))
            names.replace(comma, 1, ", ");
        return names;
    }
};

// Values that are checked before they move into StandaloneOptions: empty words, the engine's word
// and NAME=VALUE pairs.
struct Typed {
    std::string program, factory, engine;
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
                   "(100ms, -6dB, Off) or the 0-to-1 value (0.25value), read as\n" TARNWELL_PROGRAM
                   "-render reads it; one --param for each")
        ->allow_extra_args(false)
        ->option_text("NAME=VALUE");
    app.add_option("--factory", t.factory,
                   "start that program (by number or name), or all of them, from its\n"
                   "factory values and name instead of the kept ones")
        ->type_name("N|NAME|all");
    app.add_option("--engine", t.engine,
                   "refined: the sound as designed at every JACK rate, the reverb\n"
                   "running at 44100 Hz behind a resampler (the default for new\n"
                   "settings); original: computed for 44100 Hz at every rate, as in\n"
                   "earlier releases; kept with the settings")
        ->type_name("refined|original");
    app.add_option("--name", o.clientName, "the JACK client's name (default Tarnwell); a name taken is refused")
        ->type_name("CLIENT");
    app.add_flag("--connect", o.connect, "connect the inputs and outputs to the first physical ports");
    app.add_flag("--no-panel", o.noPanel, "run without the panel's window");
    app.add_option("--state", o.stateFile, "keep the settings in FILE instead")->type_name("FILE");
    app.add_flag("--list", o.list, "print the programs (as kept) and the parameters, then stop");
}

// get_lnames() gives long names without their dashes; didYouMean compares against "--name".
std::vector<std::string> optionNames(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const auto& name : option->get_lnames())
            names.push_back("--" + name);
    return names;
}

// A flag takes no value: "--connect=yes" is refused rather than read as on or off.
void refuseFlagValues(const CLI::App& app, int argc, char** argv)
{
    // Words after "--" are not options, so checking stops there.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            return;
        const auto eq = arg.find('=');
        // Only the "--name=value" form is looked at; "--connect yes" is left to the library.
        if (arg.rfind("--", 0) != 0 || eq == std::string::npos)
            continue;
        const CLI::Option* option = app.get_option_no_throw(arg.substr(0, eq));
        // A maximum of zero expected values marks a flag, so "--connect=yes" throws "--connect
        // takes no value, got '--connect=yes'".
        if (option && option->get_expected_max() == 0)
            throw RenderError(arg.substr(0, eq) + " takes no value, got '" + arg + "' (see --help)");
    }
}

// What the library refuses, said in the words of --help: "--param needs NAME=VALUE".
std::vector<std::string> parse(CLI::App& app, int argc, char** argv)
{
    try {
        return parseCommandLine(app, argc, argv);
    } catch (const RenderError& e) {
        const std::string what = e.what();
        // The message is taken to begin with the option's name before a colon; only a "required
        // ... missing" message for a known option is reworded, and every other error is rethrown
        // as it came.
        const auto colon = what.find(':');
        const CLI::Option* option =
            colon == std::string::npos ? nullptr : app.get_option_no_throw(what.substr(0, colon));
        if (option && what.find("required", colon) != std::string::npos &&
            what.find("missing", colon) != std::string::npos) {
            const std::string text = option->get_option_text();
            // Only --param has option text (NAME=VALUE); the others fall back to their type name,
            // as in "--program needs N|NAME (see --help)".
            throw RenderError(what.substr(0, colon) + " needs " + (text.empty() ? option->get_type_name() : text) +
                              " (see --help)");
        }
        throw;
    }
}

// An argument no option took: a mistyped option, a setting without its --param, or a stray word.
void unknownArgument(const std::string& arg, const CLI::App& app, int argc, char** argv, StandaloneOptions& o)
{
    if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
        // "--wet=30%" gives the name "--wet".
        const std::string name = arg.substr(0, arg.find('='));
        const std::string near = didYouMean(name, optionNames(app));
        // A name close to a real option is refused, together with didYouMean's suggestion.
        if (!near.empty())
            throw RenderError("unknown option " + name + near + " (see --help)");
        // Perhaps a parameter typed as an option: only the engine's names can tell.
        o.unknownOption = name;
        // "--wet=30%" keeps "30%" as the value.
        if (name.size() < arg.size())
            o.unknownValue = arg.substr(name.size() + 1);
        // Otherwise the value is the word after the first matching argv entry, unless that word
        // starts with '-': "--wet 30%" gives "30%".
        for (int i = 1; i + 1 < argc && o.unknownValue.empty(); ++i)
            if (argv[i] == arg && argv[i + 1][0] != '-')
                o.unknownValue = argv[i + 1];
        // The option is not refused here; the caller returns the options with unknownOption set
        // and skips the remaining checks.
        return;
    }
    // An unknown short option such as "-x" is never matched against the parameters.
    if (arg.rfind("-", 0) == 0 && arg.size() > 1)
        throw RenderError("unknown option " + arg + " (see --help)");
    // "wet=30" on its own is a setting that is missing its --param.
    if (arg.find('=') != std::string::npos)
        throw RenderError("'" + arg + "' is no option: give --param before each NAME=VALUE, one --param for each");
    throw RenderError("unknown argument '" + arg + "': tarnwell takes options only (see --help)");
}

std::pair<std::string, std::string> splitSetting(const std::string& text)
{
    const auto eq = text.find('=');
    // "=5" is refused because it has no name; "wet=" passes with an empty value.
    if (eq == std::string::npos || eq == 0)
        throw RenderError("--param expects NAME=VALUE, got '" + text + "' (see --help)");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

}  // namespace

StandaloneOptions parseStandaloneOptions(int argc, char** argv)
{
    StandaloneOptions o;
    Typed t;
    CLI::App app("", TARNWELL_PROGRAM);
    describe(app, o, t);
    refuseFlagValues(app, argc, argv);
    const std::vector<std::string> rest = parse(app, argc, argv);
    if (!rest.empty()) {
        // Only the first leftover argument is looked at.
        unknownArgument(rest.front(), app, argc, argv, o);
        return o;
    }
    // --help and --version return before any value is checked, so they work even beside a bad
    // value.
    if (o.help || o.version)
        return o;
    if (app.count("--program")) {
        // The value can be empty only when it is given empty, as in --program "" or --program=.
        if (t.program.empty())
            throw RenderError("--program needs a name or number (see --help)");
        o.program = t.program;
    }
    if (app.count("--factory")) {
        if (t.factory.empty())
            throw RenderError("--factory needs a program's name or number, or all (see --help)");
        o.factory = t.factory;
    }
    if (app.count("--engine")) {
        EngineKind kind;
        if (!engineKindOfWord(t.engine.c_str(), kind))
            throw RenderError("--engine takes refined or original, not '" + t.engine + "'");
        o.engine = kind;
    }
    for (const auto& p : t.params)
        o.params.push_back(splitSetting(p));
    // Records an explicit --name even when it equals the default.
    o.nameGiven = app.count("--name") > 0;
    // clientName starts as TARNWELL_NAME, so it is empty only when --name "" was typed.
    if (o.clientName.empty())
        throw RenderError("--name needs a client name (see --help)");
    // An empty stateFile means the default location, so an explicit empty one is refused.
    if (app.count("--state") && o.stateFile.empty())
        throw RenderError("--state needs a file name (see --help)");
    return o;
}

std::string standaloneUsage()
{
    // The bound values are thrown away; only the declarations matter for the help text.
    StandaloneOptions o;
    Typed t;
    CLI::App app("", TARNWELL_PROGRAM);
    describe(app, o, t);
    return app.help();
}
