/*
 * Turns command-line words into program and parameter indices and values for the engine. The
 * constructor copies the engine's current program names once. findProgram and findParameter hand
 * the text and those names to findNumbered, with kWhereListed as the place they are listed.
 * parameterValue reads a value through the shown parameter. parameterMeant builds the suggestion
 * that follows an unknown option.
 */
#include "standalone/engine_texts.h"

#include <vector>

#include "tarnwell_identity.h"
#include "words/display_text.h"
#include "words/names.h"
#include "words/param_value.h"
#include "words/render_error.h"

namespace {

// The command that lists programs and parameters; every findNumbered call here names it.
constexpr char kWhereListed[] = TARNWELL_PROGRAM " --list";

std::vector<std::string> parameterNames()
{
    // Built in kParameters' table order, so a position in this vector is the index that findName
    // and parameterValue take.
    std::vector<std::string> names;
    for (const ParameterInfo& p : kParameters)
        names.push_back(p.name);
    return names;
}

// "-1", "+3": a number, though none that names a program.
bool signedNumber(const std::string& text)
{
    // A lone sign such as "-" is refused by the size test, and "-1a" by the digit scan starting
    // after the sign.
    return text.size() > 1 && (text[0] == '-' || text[0] == '+') &&
           text.find_first_not_of("0123456789", 1) == std::string::npos;
}

}  // namespace

EngineTexts::EngineTexts(const Engine& engine)
{
    // One name per program, in program order, so a position in programNames is a program number.
    for (int i = 0; i < kNumPrograms; ++i) {
        char name[kProgramNameSize];
        engine.programName(i, name);
        programNames.push_back(printableText(name));
    }
}

int EngineTexts::findProgram(const std::string& numberOrName)
{
    // Signed numbers are refused before any name is matched. For example, "-1" gives "no program
    // -1: the plug-in has programs 0 to N", where N is kNumPrograms - 1.
    if (signedNumber(numberOrName))
        throw RenderError("no program " + numberOrName + ": the plug-in has programs 0 to " +
                          std::to_string(kNumPrograms - 1));
    return findNumbered(numberOrName, "program", programNames, kWhereListed);
}

int EngineTexts::findParameter(const std::string& nameOrIndex)
{
    return findNumbered(nameOrIndex, "parameter", parameterNames(), kWhereListed);
}

float EngineTexts::parameterValue(int index, const std::string& text)
{
    return ::parameterValue(shownParameter(index), text);
}

std::string EngineTexts::parameterMeant(const std::string& option, const std::string& value)
{
    const std::vector<std::string> names = parameterNames();
    // Leading dashes are dropped before matching, so "--wet" is matched as "wet".
    const std::vector<std::string> meant = closestNames(option.substr(option.find_first_not_of('-')), names);
    std::string said;
    for (size_t i = 0; i < meant.size(); ++i) {
        // A value the parameter would refuse is not offered.
        std::string shown = value.empty() ? "VALUE" : value;
        try {
            // A trial read: the value is thrown away, and only whether it throws matters.
            parameterValue(findName(meant[i], names), shown);
        } catch (const RenderError&) {
            shown = "VALUE";
        }
        const std::string setting = meant[i] + "=" + shown;
        // With two matches this gives " (did you mean --param A=1 or --param B=VALUE", and a
        // setting that contains a space is quoted.
        said += (i == 0                  ? " (did you mean "
                 : i + 1 == meant.size() ? " or "
                                         : ", ") +
                std::string("--param ") + (setting.find(' ') == std::string::npos ? setting : "\"" + setting + "\"");
    }
    // The closing "?)" is added only when at least one name was offered; otherwise the result
    // stays empty.
    return said.empty() ? said : said + "?)";
}
