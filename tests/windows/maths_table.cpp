// Every transcendental result the plug-in computes from its settings, over a
// dense sweep of the arguments it can give them: the filters' coefficients for
// every cutoff the curves give on a fine grid of parameter values (and a
// geometric sweep from 20 Hz to 22 kHz) at the usual sample rates, the
// high-pass damping for every resonance on that grid, every point of the
// curve tables, the decibel conversions on fine grids, and the engine's curve
// inverses and level texts. Built for Linux and for Windows: one build writes
// the results' bits, the other compares its own with them and names each
// argument that differs.
//
//   tarnwell-maths-table OUTPUT [REFERENCE]
//
// The arguments are made with + and * only, so both builds sweep the same ones.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "dsp/csd.h"
#include "dsp/filter_2_pole_low_pass.h"
#include "dsp/filter_multimode.h"
#include "dsp/table.h"
#include "engine/parameters.h"

namespace {

constexpr double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
constexpr int kValueSteps = 65536;  // parameter values n / 65536

struct Entry {
    const char* what;
    double argument;
    double context;  // the sample rate, resonance or table size, or 0; a text's index
    std::uint64_t bits;
    bool text;
};

class Sweep {
public:
    void number(const char* what, double argument, double context, double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        entries.push_back({what, argument, context, bits, false});
    }
    // A text, by an FNV-1a hash of its characters; the entry keeps the text.
    void text(const char* what, double argument, const char* value)
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char* c = value; *c; ++c) {
            hash ^= static_cast<unsigned char>(*c);
            hash *= 1099511628211ull;
        }
        texts.emplace_back(value);
        entries.push_back({what, argument, static_cast<double>(texts.size() - 1), hash, true});
    }
    std::vector<std::string> texts;
    std::vector<Entry> entries;
};

float valueAt(int n)
{
    return static_cast<float>(n) / kValueSteps;
}

// 20 Hz to 22 kHz, a thousandth apart: 7,008 cutoffs.
std::vector<float> geometricCutoffs()
{
    std::vector<float> cutoffs;
    for (double hertz = 20.0; hertz <= 22000.0; hertz *= 1.001)
        cutoffs.push_back(static_cast<float>(hertz));
    return cutoffs;
}

void filters(Sweep& sweep)
{
    std::vector<float> lowPass = geometricCutoffs(), highPass = geometricCutoffs();
    for (int n = 0; n <= kValueSteps; ++n) {
        lowPass.push_back(lowPassCutoffOf(valueAt(n)));
        highPass.push_back(highPassCutoffOf(valueAt(n)));
    }
    for (double rate : kRates) {
        csd_set_attr(CSD_ATTR_SAMPLING_RATE, static_cast<float>(rate));
        for (float cutoff : lowPass) {
            filter_2_pole_low_pass p;
            filter_2_pole_low_pass_init(&p);
            filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_CUTOFF, cutoff);
            sweep.number("low-pass a1 (cos, exp)", cutoff, rate, p.a1);
            sweep.number("low-pass a2 (exp)", cutoff, rate, p.a2);
        }
        for (float cutoff : highPass) {
            filter_multimode m;
            filter_multimode_init(&m);
            filter_multimode_set_attr(&m, FILTER_ATTR_CUTOFF, cutoff);
            sweep.number("high-pass freq (sin)", cutoff, rate, m.freq);
        }
    }
    // The module library's other resonances, at 44.1 kHz.
    csd_set_attr(CSD_ATTR_SAMPLING_RATE, 44100.0f);
    for (float resonance : {0.001f, 0.1f, 0.5f, 2.0f, 10.0f}) {
        for (float cutoff : geometricCutoffs()) {
            filter_2_pole_low_pass p;
            filter_2_pole_low_pass_init(&p);
            filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_RESONANCE, resonance);
            filter_2_pole_low_pass_set_attr(&p, FILTER_ATTR_CUTOFF, cutoff);
            sweep.number("low-pass a1, other resonance (cos, exp)", cutoff, resonance, p.a1);
            sweep.number("low-pass a2, other resonance (exp)", cutoff, resonance, p.a2);
        }
    }
    // The damping from the resonance, at a cutoff low enough that it is not capped.
    for (int n = 0; n <= kValueSteps; ++n) {
        filter_multimode m;
        filter_multimode_init(&m);
        filter_multimode_set_attr(&m, FILTER_ATTR_CUTOFF, 100.0f);
        const float resonance = resonanceOf(valueAt(n));
        filter_multimode_set_attr(&m, FILTER_ATTR_RESONANCE, resonance);
        sweep.number("high-pass damp (pow)", resonance, 0.0, m.damp);
    }
}

void tables(Sweep& sweep)
{
    struct Fill {
        const char* what;
        int type;
        float lo, hi;
    };
    constexpr Fill fills[] = {
        {"table exponential 500 to 5000 (pow, log)", TABLE_CURVE_EXPONENTIAL, 500.0f, 5000.0f},
        {"table exponential 100 to 2000 (pow, log)", TABLE_CURVE_EXPONENTIAL, 100.0f, 2000.0f},
        {"table exponential 20 to 20000 (pow, log)", TABLE_CURVE_EXPONENTIAL, 20.0f, 20000.0f},
        {"table log fader (log10)", TABLE_CURVE_LOG_FADER, 0.01f, 1.0f},
        {"table log fader 2 (log10)", TABLE_CURVE_LOG_FADER, 0.0f, 2.0f},
        {"table decibel 1 x 60 (log10)", TABLE_CURVE_DECIBEL, 1.0f, 60.0f},
        {"table decibel 2 x 48 (log10)", TABLE_CURVE_DECIBEL, 2.0f, 48.0f},
        {"table half sine (sin)", TABLE_CURVE_HALF_SINE, 0.0f, 1.0f},
        {"table quarter sine (sin)", TABLE_CURVE_QUARTER_SINE, 0.0f, 1.0f},
        {"table quarter cosine (cos)", TABLE_CURVE_QUARTER_COSINE, 0.0f, 1.0f},
    };
    for (int size : {1024, 16385}) {
        std::vector<float> points(size + 1);
        table t{size, points.data()};
        for (const Fill& fill : fills) {
            table_fill(&t, fill.type, fill.lo, fill.hi);
            for (int i = 0; i < size; ++i)
                sweep.number(fill.what, i, size, points[i]);
        }
    }
}

void decibels(Sweep& sweep)
{
    for (double gain = 1e-6; gain < 16.0; gain *= 1.0001) {
        const float g = static_cast<float>(gain);
        sweep.number("amplitude to decibels (log10)", g, 0.0, csd_utilities_amplitude2decibels(g));
    }
    for (int n = -120000; n <= 24000; ++n) {
        const float db = static_cast<float>(n * 0.001);
        sweep.number("decibels to amplitude (pow)", db, 0.0, csd_utilities_decibels2amplitude(db));
    }
}

void engine(Sweep& sweep)
{
    char text[kDisplayTextSize];
    for (int n = 0; n <= kValueSteps; ++n) {
        const float value = valueAt(n);
        sweep.number("level in dB (log10)", value, 0.0, unitsOf(kInLevel, value));
        displayTextOf(kInLevel, value, text);
        sweep.text("level text (log10, pow)", value, text);
    }
    for (int n = -6000; n <= 600; ++n) {
        const float db = static_cast<float>(n * 0.01);
        sweep.number("level of dB (pow)", db, 0.0, valueOfUnits(kInLevel, db));
    }
    for (int n = 1000; n <= 10000; ++n) {
        const float hertz = static_cast<float>(n * 0.5);
        sweep.number("low-pass value of Hz (log)", hertz, 0.0, valueOfUnits(kLPFilter, hertz));
    }
    for (int n = 400; n <= 8000; ++n) {
        const float hertz = static_cast<float>(n * 0.25);
        sweep.number("high-pass value of Hz (log)", hertz, 0.0, valueOfUnits(kHPFilter, hertz));
    }
}

bool write(const std::string& path, const std::vector<Entry>& entries)
{
    std::ofstream out(path, std::ios::binary);
    for (const Entry& e : entries)
        out.write(reinterpret_cast<const char*>(&e.bits), sizeof e.bits);
    return static_cast<bool>(out);
}

std::string shown(std::uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (%a)", v, v);
    return text;
}

// The number of entries that differ from the reference, each group counted and
// its first few named.
int compare(const Sweep& sweep, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<Entry>& entries = sweep.entries;
    std::vector<std::uint64_t> reference(entries.size());
    in.read(reinterpret_cast<char*>(reference.data()), static_cast<std::streamsize>(reference.size() * 8));
    if (!in || in.peek() != std::char_traits<char>::eof()) {
        std::cerr << path << ": not a table of " << entries.size() << " results\n";
        return -1;
    }
    std::map<std::string, int> differing;
    int total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.bits == reference[i])
            continue;
        ++total;
        if (differing[e.what]++ >= 3)
            continue;
        std::cout << e.what << " at " << e.argument;
        if (e.text)
            std::cout << ": \"" << sweep.texts[static_cast<size_t>(e.context)] << "\" here\n";
        else
            std::cout << (e.context != 0.0 ? " / " + std::to_string(e.context) : "") << ": " << shown(e.bits)
                      << ", reference " << shown(reference[i]) << "\n";
    }
    for (const auto& [what, count] : differing)
        std::cout << what << ": " << count << " differ\n";
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: tarnwell-maths-table OUTPUT [REFERENCE]\n";
        return 2;
    }
    Sweep sweep;
    filters(sweep);
    tables(sweep);
    decibels(sweep);
    engine(sweep);
    if (!write(argv[1], sweep.entries)) {
        std::cerr << argv[1] << ": cannot write\n";
        return 1;
    }
    std::cout << sweep.entries.size() << " results\n";
    if (argc == 2)
        return 0;
    const int differing = compare(sweep, argv[2]);
    if (differing != 0) {
        std::cout << (differing < 0 ? 0 : differing) << " of " << sweep.entries.size() << " results differ\n";
        return 1;
    }
    std::cout << "all equal\n";
    return 0;
}
