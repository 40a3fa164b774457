// Writes the bundle's description from the effect's own tables: manifest.ttl,
// tarnwell.ttl (the plug-in and its ports), presets.ttl (the factory programs)
// and, when the panel is built, tarnwell_ui.ttl. Run at build time:
//   tarnwell-lv2-ttl OUTPUT_DIR DSP_BINARY [UI_BINARY]
// Fails when a printed preset or default would not give back the program's
// value through the plug-in's port conversion.
//
// Numbers are printed in the C locale: the program never calls setlocale.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/parameters.h"
#include "engine/program.h"
#include "lv2/ports.h"

namespace {

// Every generated file starts with these prefixes, so each file parses on its own.
const char kPrefixes[] = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                         "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                         "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                         "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                         "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                         "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                         "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                         "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                         "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                         "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                         "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                         "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                         "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Bit patterns are compared rather than using ==, so a round trip must give back the very same
// float, including the sign of zero.
bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The fewest decimals that read back as exactly this float; always with a
// point, so that Turtle takes it for a decimal number.
std::string number(float value)
{
    char text[64];
    // Tries one decimal first, then more, until strtof reads the text back to the same bits. 0.25f
    // fails at one decimal and is printed as 0.25, while 1.0f stays 1.0. If no count up to 45
    // matches, the 45-decimal text is kept.
    for (int decimals = 1; decimals <= 45; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        if (sameBits(std::strtof(text, nullptr), value))
            break;
    }
    return text;
}

std::string quoted(const std::string& text)
{
    // Each double quote or backslash is preceded by a backslash, and every other character is
    // copied unchanged.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The doap project node is a fragment of the plug-in URI, and the plug-in points to it with
// lv2:project.
const std::string kProjectUri = std::string(kPluginUri) + "#project";

std::string presetUri(int program)
{
    // Presets are named by program index, so program 3 becomes the plug-in URI followed by
    // #program3. manifest.ttl and presets.ttl must build the same URI for it.
    return std::string(kPluginUri) + "#program" + std::to_string(program);
}

// The port value printed for a parameter value, checked to give the value back.
std::string portValue(int index, float value, const std::string& what)
{
    // The port value is printed with the fewest decimals, and that text is then converted back the
    // way the plug-in's port conversion does.
    const std::string printed = number(unitsOf(index, value));
    const float back = valueOfUnits(index, std::strtof(printed.c_str(), nullptr));
    // Any difference in bits stops the build with status 1. The error names what was printed (the
    // default or the preset's name), the symbol, the value, the text and what came back.
    if (!sameBits(back, value)) {
        std::cerr << "tarnwell-lv2-ttl: " << what << ": " << kParameters[index].symbol << " " << value << " is printed "
                  << printed << ", which gives back " << back << "\n";
        std::exit(1);
    }
    return printed;
}

std::string displayOf(int index, float value)
{
    char text[kDisplayTextSize];
    displayTextOf(index, value, text);
    return text;
}

void writeControlPort(std::ostream& out, int index)
{
    const ParameterInfo& info = kParameters[index];
    const UnitsKind& kind = unitsKindOf(index);
    // The port index is the parameter index, because parameters come first in the port layout.
    out << "[\n    a lv2:InputPort , lv2:ControlPort ;\n"
        << "    lv2:index " << index << " ;\n"
        << "    lv2:symbol " << quoted(info.symbol) << " ;\n"
        << "    lv2:name " << quoted(info.name) << " ;\n"
        << "    lv2:default " << portValue(index, defaultValue(index), "default") << " ;\n"
        << "    lv2:minimum " << number(lowestUnits(index)) << " ;\n"
        << "    lv2:maximum " << number(highestUnits(index));
    // Each optional property is appended after " ;", so the statement stays open until the closing
    // bracket.
    if (kind.unit)
        out << " ;\n    units:unit units:" << kind.unit;
    if (kind.logarithmic)
        out << " ;\n    lv2:portProperty pprop:logarithmic";
    if (kind.toggled)
        out << " ;\n    lv2:portProperty lv2:toggled";
    if (kind.enumeration) {
        // The choices are named as the effect's display names them.
        out << " ;\n    lv2:portProperty lv2:integer , lv2:enumeration ;\n    lv2:scalePoint ";
        // There are exactly two scale points, for parameter values 0 and 1, each labeled with its
        // display text and given its port value.
        for (float value : {0.0f, 1.0f}) {
            out << (value == 0.0f ? "" : " , ") << "[ rdfs:label " << quoted(displayOf(index, value)) << " ; rdf:value "
                << number(unitsOf(index, value)) << " ]";
        }
    }
    out << "\n]";
}

void writeOtherPort(std::ostream& out, std::uint32_t index)
{
    // kOtherPorts starts at the first audio input, so the index is offset by kAudioInL.
    const OtherPort& port = kOtherPorts[index - kAudioInL];
    out << "[\n    a ";
    // The <= comparisons rely on PortIndex's order: two audio inputs, two audio outputs, MIDI,
    // then the read-outs as output controls. The engine-kind port is the only input control among
    // them.
    if (index <= kAudioInR)
        out << "lv2:InputPort , lv2:AudioPort";
    else if (index <= kAudioOutR)
        out << "lv2:OutputPort , lv2:AudioPort";
    else if (index == kMidiIn)
        out << "lv2:InputPort , atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n"
               "    atom:supports midi:MidiEvent";
    else if (index == kEngineKindPort)
        out << "lv2:InputPort , lv2:ControlPort";
    else
        out << "lv2:OutputPort , lv2:ControlPort";
    out << " ;\n    lv2:index " << index << " ;\n    lv2:symbol " << quoted(port.symbol) << " ;\n    lv2:name "
        << quoted(port.name);
    // Only MIDI activity is toggled. The engine-kind port gets a default and one scale point per
    // kind, with the kind's word as label and its index as value. The peak read-outs get the range
    // 0 to 1, and audio and MIDI ports get no range.
    if (index == kMidiActivity)
        out << " ;\n    lv2:minimum 0.0 ;\n    lv2:maximum 1.0 ;\n    lv2:portProperty lv2:toggled";
    else if (index == kEngineKindPort) {
        // Appending ".0" makes a whole number read as a decimal, like the scale-point values
        // below.
        out << " ;\n    lv2:default " << valueOfEngineKind(kNewEngineKind)
            << ".0 ;\n    lv2:minimum 0.0 ;\n    lv2:maximum 1.0 ;\n"
               "    lv2:portProperty lv2:integer , lv2:enumeration , pprop:notAutomatic ;\n    lv2:scalePoint ";
        for (int k = 0; k < kNumEngineKinds; ++k)
            out << (k == 0 ? "" : " , ") << "[ rdfs:label " << quoted(kEngineKindWords[k]) << " ; rdf:value " << k
                << ".0 ]";
    } else if (index > kMidiIn)
        out << " ;\n    lv2:minimum 0.0 ;\n    lv2:maximum 1.0";
    out << "\n]";
}

std::string pluginTtl(bool withUi)
{
    // Writes the project, then the plug-in with its features, then its UI when one is built, then
    // every port in index order.
    std::ostringstream out;
    out << kPrefixes << "<" << kProjectUri << ">\n"
        << "    a doap:Project ;\n"
        << "    doap:name " << quoted(TARNWELL_NAME) << " ;\n"
        << "    doap:maintainer [ a foaf:Organization ; foaf:name " << quoted(TARNWELL_VENDOR) << " ] .\n\n"
        << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin , lv2:ReverbPlugin ;\n"
        << "    lv2:project <" << kProjectUri << "> ;\n"
        << "    doap:name " << quoted(TARNWELL_NAME) << " ;\n"
        << "    lv2:minorVersion " << TARNWELL_VERSION_MINOR << " ;\n"
        << "    lv2:microVersion " << TARNWELL_VERSION_PATCH << " ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n";
    // withUi is true only when a UI binary was given, so a build without the panel names no UI.
    if (withUi)
        out << "    ui:ui <" << kUiUri << "> ;\n";
    out << "    lv2:port ";
    // Parameter ports always take a trailing comma because the other ports follow them; the last
    // port closes the statement with a period.
    for (int index = 0; index < kNumParams; ++index) {
        writeControlPort(out, index);
        out << " , ";
    }
    for (std::uint32_t index = kAudioInL; index < kNumPorts; ++index) {
        writeOtherPort(out, index);
        out << (index + 1 < kNumPorts ? " , " : " .\n");
    }
    return out.str();
}

std::string presetsTtl()
{
    std::ostringstream out;
    out << kPrefixes;
    // Each factory program becomes one preset. Every value goes through portValue, so a value that
    // would not survive printing fails the build.
    for (int program = 0; program < kNumPrograms; ++program) {
        const FactoryProgram& factory = kFactoryPrograms[program];
        out << "<" << presetUri(program) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri
            << "> ;\n    rdfs:label " << quoted(factory.name) << " ;\n    lv2:port ";
        for (int index = 0; index < kNumParams; ++index) {
            out << "[ lv2:symbol " << quoted(kParameters[index].symbol) << " ; pset:value "
                << portValue(index, factory.values[index], factory.name) << " ]"
                << (index + 1 < kNumParams ? " ,\n        " : " .\n\n");
        }
    }
    return out.str();
}

std::string uiTtl()
{
    std::ostringstream out;
    out << kPrefixes << "<" << kUiUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:parent , ui:idleInterface ;\n"
        << "    lv2:optionalFeature ui:resize , opts:options , urid:map ;\n"
        << "    opts:supportedOption ui:scaleFactor ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    ui:portNotification ";
    // The seven read-out ports, from input peak L through MIDI activity, are notified to the UI as
    // floats; the engine-kind port after them is not.
    const std::uint32_t readoutsEnd = kInputPeakL + kNumReadouts;
    for (std::uint32_t index = kInputPeakL; index < readoutsEnd; ++index) {
        out << "[ ui:plugin <" << kPluginUri << "> ; lv2:symbol " << quoted(kOtherPorts[index - kAudioInL].symbol)
            << " ; ui:protocol ui:floatProtocol ]" << (index + 1 < readoutsEnd ? " , " : " .\n");
    }
    return out.str();
}

std::string manifestTtl(const std::string& dspBinary, const std::string& uiBinary)
{
    std::ostringstream out;
    // manifest.ttl names only the plug-in, its presets and its UI with their binaries, and points
    // to the other files through rdfs:seeAlso.
    out << kPrefixes << "<" << kPluginUri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << dspBinary
        << "> ;\n    rdfs:seeAlso <tarnwell.ttl> .\n\n";
    for (int program = 0; program < kNumPrograms; ++program) {
        out << "<" << presetUri(program) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri
            << "> ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    }
    // An empty uiBinary means no panel was built, so neither the UI entry nor tarnwell_ui.ttl is
    // written.
    if (!uiBinary.empty()) {
        out << "<" << kUiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << uiBinary
            << "> ;\n    rdfs:seeAlso <tarnwell_ui.ttl> .\n";
    }
    return out.str();
}

void write(const std::string& path, const std::string& text)
{
    // A file that cannot be opened or written leaves the stream failed, so the flush check catches
    // both cases and the program stops with status 1.
    std::ofstream file(path);
    file << text;
    if (!file.flush()) {
        std::cerr << "tarnwell-lv2-ttl: cannot write " << path << "\n";
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // A wrong argument count gives status 2, separate from the status 1 of a write or round-trip
    // failure.
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: tarnwell-lv2-ttl OUTPUT_DIR DSP_BINARY [UI_BINARY]\n";
        return 2;
    }
    const std::string dir = argv[1];
    // A missing third argument becomes the empty string, which the code below treats as "no
    // panel".
    const std::string uiBinary = argc == 4 ? argv[3] : "";
    // Each write exits on failure, so a failed file stops the run before the later files are
    // written.
    write(dir + "/manifest.ttl", manifestTtl(argv[2], uiBinary));
    write(dir + "/tarnwell.ttl", pluginTtl(!uiBinary.empty()));
    write(dir + "/presets.ttl", presetsTtl());
    if (!uiBinary.empty())
        write(dir + "/tarnwell_ui.ttl", uiTtl());
    return 0;
}
