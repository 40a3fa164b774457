/*
 * Prints --list: a line with the counts and where the values came from, each program numbered with
 * its name, and then a table of the current program's parameters with their name, shown text,
 * label and 0-to-1 value. Columns are padded by textWidth rather than by bytes, so multi-byte
 * names still line up.
 */
#include "standalone/program_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "tarnwell_identity.h"
#include "words/display_text.h"

namespace {

std::string alignRight(const std::string& text, int width)
{
    // Text wider than the column gets no padding and is not cut.
    return std::string(static_cast<size_t>(std::max(0, width - textWidth(text))), ' ') + text;
}

std::string alignLeft(const std::string& text, int width)
{
    return text + std::string(static_cast<size_t>(std::max(0, width - textWidth(text))), ' ');
}

std::string programName(const Engine& engine, int index)
{
    char name[kProgramNameSize];
    engine.programName(index, name);
    // Names come from the kept state and pass through printableText before they are printed.
    return printableText(name);
}

}  // namespace

void printProgramList(const Engine& engine, const std::string& source)
{
    std::printf(TARNWELL_NAME ": %d programs, %d parameters (%s)\n\nPrograms\n", kNumPrograms, kNumParams,
                source.c_str());
    for (int i = 0; i < kNumPrograms; ++i)
        std::printf("  %2d  %s\n", i, programName(engine, i).c_str());
    std::printf("\nParameters (current program: %s)\n", programName(engine, engine.currentProgram()).c_str());
    std::printf("  %2s  %s %s %s %s\n", "#", alignLeft("name", 10).c_str(), alignRight("display", 9).c_str(),
                alignLeft("label", 6).c_str(), "value");
    for (int i = 0; i < kNumParams; ++i) {
        char shown[kDisplayTextSize];
        engine.displayText(i, shown);
        // As the renderer lists silence, from the plug-in's text.
        if (std::strcmp(shown, kMinusInfinity) == 0)
            std::strcpy(shown, kVstMinusInfinity);
        char value[32];
        // %.4g keeps the value short: 0.123456 prints as "0.1235" and 0.25 as "0.25".
        std::snprintf(value, sizeof value, "%.4g", engine.getParameter(i));
        std::printf("  %2d  %s %s %s %s\n", i, alignLeft(kParameters[i].name, 10).c_str(),
                    alignRight(cleanDisplay(shown), 9).c_str(),
                    alignLeft(kParameters[i].label ? kParameters[i].label : "", 6).c_str(), value);
    }
}
