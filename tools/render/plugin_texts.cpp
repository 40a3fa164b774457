/*
 * Turns the user's program or parameter words into an index for any implementation of PluginTexts.
 * All digits means an index, checked against the count; anything else is matched against every
 * printable name, and a miss raises an error with a suggestion. Both public finders share one
 * routine, given the kind, the count and the member that names each item.
 */
#include "tools/render/plugin_texts.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tools/render/display_text.h"
#include "tools/render/names.h"
#include "tools/render/render_error.h"

namespace {

bool isIndex(const std::string& s)
{
    // Eight digits at most keeps std::stoi within int range; a sign or other character sends the
    // text to name matching instead.
    return !s.empty() && s.size() < 9 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

int PluginTexts::findProgram(const std::string& numberOrName)
{
    return findNumbered(numberOrName, "program", numPrograms(), &PluginTexts::programName);
}

int PluginTexts::findParameter(const std::string& nameOrIndex)
{
    return findNumbered(nameOrIndex, "parameter", numParams(), &PluginTexts::paramName);
}

int PluginTexts::findNumbered(const std::string& numberOrName, const std::string& kind, int count,
                              std::string (PluginTexts::*nameOf)(int))
{
    if (isIndex(numberOrName)) {
        const int index = std::stoi(numberOrName);
        // Only the upper bound needs checking, because digits alone cannot make a negative number.
        if (index >= count)
            throw RenderError("no " + kind + " " + numberOrName + ": the plug-in has " + kind + "s 0 to " +
                              std::to_string(count - 1));
        return index;
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(printableText((this->*nameOf)(i)));
    const int index = findName(numberOrName, names);
    if (index < 0)
        throw RenderError("no " + kind + " named '" + numberOrName + "'" + didYouMean(numberOrName, names) +
                          " (see --list)");
    return index;
}
