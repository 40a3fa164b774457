/*
 * Runs the command-line library's parse, passing unclaimed arguments back in order and rethrowing
 * its refusals as one-line RenderErrors.
 */
#include "settings/command_line.h"

#include "words/render_error.h"

std::vector<std::string> parseCommandLine(CLI::App& app, int argc, char** argv)
{
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const std::string what = e.what();
        // An option given more than once fails with this text; the part before it is kept and
        // reworded.
        const auto colon = what.find(": At Most 1 required");
        if (colon != std::string::npos)
            throw RenderError(what.substr(0, colon) + " takes one value: give it once (see --help)");
        throw RenderError(what + " (see --help)");
    }
    return app.remaining();
}
