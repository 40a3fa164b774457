/*
 * Builds the ten factory programs at compile time and copies one into an editable program record.
 * Each program starts from every parameter's table default and then takes the values its settings
 * name by stable symbol, so a misspelt symbol stops the build instead of shipping a wrong program.
 * A new record holds program 0.
 */
#include "engine/program.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

// One change a factory program makes to the defaults: a parameter's symbol and its 0-to-1 value.
struct Setting {
    const char* symbol;
    float value;
};

consteval int indexOfSymbol(std::string_view symbol)
{
    for (int index = 0; index < kNumParams; ++index)
        if (symbol == kParameters[index].symbol)
            return index;
    // A throw reached while a consteval call is evaluated makes the call non-constant, which the
    // compiler rejects.
    throw "no parameter has this symbol";  // fails the build
}

// A program: every parameter at its default but those the settings name.
consteval FactoryProgram program(const char* name, std::initializer_list<Setting> settings)
{
    FactoryProgram made{name, {}};
    for (int index = 0; index < kNumParams; ++index)
        made.values[index] = kParameters[index].defaultValue;
    // A later setting for the same symbol overrides an earlier one; an empty list leaves the
    // defaults, as "Metal Room" is.
    for (const Setting& setting : settings)
        made.values[indexOfSymbol(setting.symbol)] = setting.value;
    return made;
}

}  // namespace

// constinit makes the table constant-initialised, so any instance, even one built during static
// initialisation, reads it filled.
constinit const FactoryProgram kFactoryPrograms[kNumPrograms] = {
    program("Metal Room", {}),
    program(
        "Dark & Long",
        {{"predelay", 0.25f}, {"predelay_sw", 1.0f}, {"room_size", 1.0f}, {"lp_filter", 1.0f}, {"hp_filter", 0.0f}}),
    program("Extra Crispy",
            {{"room_size", 0.5f}, {"lp_filter", 0.0f}, {"hp_filter", 1.0f}, {"bit_rot", 0.5f}, {"bit_rot_sw", 1.0f}}),
    program("Mr. Smoothy", {{"room_size", 0.65f}, {"lp_filter", 0.15f}, {"hp_filter", 0.15f}}),
    program("Freeze Me",
            {{"lp_filter", 1.0f}, {"hp_filter", 0.25f}, {"hp_reson", 0.75f}, {"bit_rot", 0.75f}, {"bit_rot_sw", 1.0f}}),
    program(
        "Full Monty",
        {{"predelay", 0.2f}, {"predelay_sw", 1.0f}, {"room_size", 0.75f}, {"lp_filter", 0.25f}, {"hp_filter", 0.0f}}),
    program("Rotten To The Core", {{"predelay", 1.0f},
                                   {"predelay_sw", 1.0f},
                                   {"room_size", 0.75f},
                                   {"lp_filter", 0.6f},
                                   {"hp_filter", 0.4f},
                                   {"hp_reson", 0.75f},
                                   {"bit_rot", 0.55f},
                                   {"bit_rot_sw", 1.0f},
                                   {"dry_sw", 0.0f}}),
    program("Ambience", {{"room_size", 0.5f}, {"lp_filter", 0.4f}, {"hp_filter", 0.3f}, {"wet_level", 0.5f}}),
    program("Vocal Air", {{"room_size", 0.5f}, {"lp_filter", 0.4f}, {"hp_filter", 0.6f}, {"wet_level", 0.25f}}),
    program("Sprinklers", {{"room_size", 0.0f},
                           {"lp_filter", 0.75f},
                           {"hp_filter", 1.0f},
                           {"hp_reson", 0.5f},
                           {"bit_rot", 0.25f},
                           {"bit_rot_sw", 1.0f}}),
};

TarnwellProgram::TarnwellProgram()
{
    loadFactoryProgram(*this, kFactoryPrograms[0]);
}

void loadFactoryProgram(TarnwellProgram& program, const FactoryProgram& factory)
{
    for (int index = 0; index < kNumParams; ++index)
        program.values[index] = factory.values[index];
    // Each factory name shown is well under 23 characters, which the record's field needs along
    // with its end.
    std::strcpy(program.name, factory.name);
}
