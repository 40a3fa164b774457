/*
 * Prints the plug-in's name, its program names and, for each parameter, its name, display, label
 * and 0 to 1 value, either as indented JSON or as an aligned text table; printList picks one. Both
 * forms read the plug-in directly, so they show whatever program and parameter values were set
 * before the call.
 */
#include "tools/render/listing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "words/display_text.h"

namespace {

// Right-aligned in `width` columns, counting characters rather than bytes ("-∞").
std::string alignRight(const std::string& text, int width)
{
    // A text already at least `width` wide gets no padding and is not cut.
    return std::string(static_cast<size_t>(std::max(0, width - textWidth(text))), ' ') + text;
}

std::string alignLeft(const std::string& text, int width)
{
    return text + std::string(static_cast<size_t>(std::max(0, width - textWidth(text))), ' ');
}

// The float as the double of fewest digits that reads back to it: JSON numbers are
// doubles, and 0.2f as a double prints as 0.20000000298023224.
double shortest(float v)
{
    char text[32];
    // The last byte is kept for the terminator. to_chars gives the shortest text that reads back
    // to the same float, so 0.2f becomes "0.2", which strtod turns into the double 0.2.
    const auto end = std::to_chars(text, text + sizeof text - 1, v).ptr;
    *end = 0;
    return std::strtod(text, nullptr);
}

void printJson(Plugin& plugin)
{
    // ordered_json keeps keys in insertion order, so the output lists plugin, programs, program
    // and parameters in the order written here.
    nlohmann::ordered_json list;
    list["plugin"] = printableText(plugin.effectName());
    list["programs"] = nlohmann::ordered_json::array();
    for (int i = 0; i < plugin.numPrograms(); ++i)
        list["programs"].push_back(printableText(plugin.programName(i)));
    list["program"] = printableText(plugin.currentProgramName());
    list["parameters"] = nlohmann::ordered_json::array();
    for (int i = 0; i < plugin.numParams(); ++i) {
        list["parameters"].push_back({
            {"index", i},
            {"name", printableText(plugin.paramName(i))},
            {"display", cleanDisplay(plugin.paramDisplay(i))},
            {"text", printableText(plugin.paramDisplay(i))},
            {"label", printableText(plugin.paramLabel(i))},
            {"value", shortest(plugin.getParameter(i))},
        });
    }
    std::printf("%s\n", list.dump(2).c_str());
}

void printTable(Plugin& plugin)
{
    std::printf("%s: %d programs, %d parameters\n\nPrograms\n", printableText(plugin.effectName()).c_str(),
                plugin.numPrograms(), plugin.numParams());
    for (int i = 0; i < plugin.numPrograms(); ++i)
        std::printf("  %2d  %s\n", i, printableText(plugin.programName(i)).c_str());
    std::printf("\nParameters (current program: %s)\n", printableText(plugin.currentProgramName()).c_str());
    // The header uses the same widths (10, 9, 6) as the rows, so the columns line up.
    std::printf("  %2s  %s %s %s %s\n", "#", alignLeft("name", 10).c_str(), alignRight("display", 9).c_str(),
                alignLeft("label", 6).c_str(), "value");
    for (int i = 0; i < plugin.numParams(); ++i) {
        char value[32];
        // Four significant digits keep the value column short; the JSON form carries the full
        // value.
        std::snprintf(value, sizeof value, "%.4g", plugin.getParameter(i));
        std::printf("  %2d  %s %s %s %s\n", i, alignLeft(printableText(plugin.paramName(i)), 10).c_str(),
                    alignRight(cleanDisplay(plugin.paramDisplay(i)), 9).c_str(),
                    alignLeft(printableText(plugin.paramLabel(i)), 6).c_str(), value);
    }
}

}  // namespace

void printList(Plugin& plugin, bool json)
{
    if (json)
        printJson(plugin);
    else
        printTable(plugin);
}
