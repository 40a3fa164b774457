#include "tools/render/listing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/render/display_text.h"

namespace {

// Right-aligned in `width` columns, counting characters rather than bytes ("-∞").
std::string alignRight(const std::string& text, int width) {
    return std::string(static_cast<size_t>(std::max(0, width - textWidth(text))), ' ') + text;
}

std::string alignLeft(const std::string& text, int width) {
    return text + std::string(static_cast<size_t>(std::max(0, width - textWidth(text))), ' ');
}

void printJson(Plugin& plugin) {
    nlohmann::ordered_json list;
    list["plugin"] = printableText(plugin.effectName());
    list["programs"] = nlohmann::ordered_json::array();
    for (int i = 0; i < plugin.numPrograms(); ++i) list["programs"].push_back(printableText(plugin.programName(i)));
    list["program"] = printableText(plugin.currentProgramName());
    list["parameters"] = nlohmann::ordered_json::array();
    for (int i = 0; i < plugin.numParams(); ++i) {
        list["parameters"].push_back({
            {"index", i},
            {"name", printableText(plugin.paramName(i))},
            {"display", cleanDisplay(plugin.paramDisplay(i))},
            {"text", printableText(plugin.paramDisplay(i))},
            {"label", printableText(plugin.paramLabel(i))},
            {"value", plugin.getParameter(i)},
        });
    }
    std::printf("%s\n", list.dump(2).c_str());
}

void printTable(Plugin& plugin) {
    std::printf("%s: %d programs, %d parameters\n\nPrograms\n", printableText(plugin.effectName()).c_str(),
                plugin.numPrograms(), plugin.numParams());
    for (int i = 0; i < plugin.numPrograms(); ++i)
        std::printf("  %2d  %s\n", i, printableText(plugin.programName(i)).c_str());
    std::printf("\nParameters (current program: %s)\n", printableText(plugin.currentProgramName()).c_str());
    std::printf("  %2s  %s %s %s %s\n", "#", alignLeft("name", 10).c_str(), alignRight("display", 9).c_str(),
                alignLeft("label", 6).c_str(), "value");
    for (int i = 0; i < plugin.numParams(); ++i) {
        char value[32];
        std::snprintf(value, sizeof value, "%.4g", plugin.getParameter(i));
        std::printf("  %2d  %s %s %s %s\n", i, alignLeft(printableText(plugin.paramName(i)), 10).c_str(),
                    alignRight(cleanDisplay(plugin.paramDisplay(i)), 9).c_str(),
                    alignLeft(printableText(plugin.paramLabel(i)), 6).c_str(), value);
    }
}

}  // namespace

void printList(Plugin& plugin, bool json) {
    if (json) printJson(plugin);
    else printTable(plugin);
}
