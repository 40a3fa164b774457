// Saves the states kept from a release: every case of state_cases.h set up in
// this build's CLAP, VST 3 and LV2 plug-ins through the test hosts, as hosts
// set them up, and saved as hosts save them.
//
//   golden_states DIR     writes DIR/clap/*.state, DIR/vst3/*.component and
//                         *.controller, DIR/lv2/*.preset.lv2/
//
// Run once per release, into tests/states/VERSION, and commit what it wrote.
// Neither CLAP nor VST 3 lets a host rename a program (only VST 2 does): the
// renamed case's state is renamed by this build's engine, as VST 2 renames,
// loaded into the plug-in and saved by it again.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clap/abi/state.h"
#include "engine/engine.h"
#include "hosts/clap/instance.h"
#include "hosts/clap/stream.h"
#include "lv2/ports.h"
#include "tests/lv2/lv2_world.h"
#include "tests/states/clap_setup.h"
#include "tests/states/state_cases.h"
#include "tests/states/vst3_setup.h"
#include "tests/vst3/instance.h"
#include "vst3/parameter_ids.h"

namespace fs = std::filesystem;
using states::StateCase;

namespace {

bool write(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A state with the current program renamed (the VST 3 component's loses its
// bypass record, which the renamed case leaves off).
std::vector<std::uint8_t> renamed(const std::vector<std::uint8_t>& state, const std::string& name)
{
    Engine engine;
    if (!engine.loadState(state.data(), state.size()))
        return {};
    engine.renameProgram(name.c_str());
    return engine.saveState();
}

std::vector<std::uint8_t> clapState(const claptest::ClapLibrary& library, claptest::TestHost& host, const StateCase& c)
{
    claptest::Instance instance(library, host);
    if (!states::setUpClap(instance, c))
        return {};
    std::vector<std::uint8_t> bytes = instance.saveState();
    if (!c.rename.empty()) {
        claptest::InStream in(renamed(bytes, c.rename));
        if (!instance.extension<clap_plugin_state>(kClapExtState)->load(instance.plugin(), in.stream()))
            return {};
        bytes = instance.saveState();
    }
    return bytes;
}

struct Vst3Files {
    std::vector<std::uint8_t> component, controller;
};

Vst3Files vst3State(vst3test::Module& module, const StateCase& c)
{
    vst3test::Instance plugin(module);
    if (!states::setUpVst3(plugin, c))
        return {};
    vst3test::MemoryStream component;
    plugin.component->getState(&component);
    if (!c.rename.empty()) {
        vst3test::MemoryStream in(renamed(component.data, c.rename));
        if (plugin.component->setState(&in) != vst3::kResultOk)
            return {};
        component.data.clear();
        component.rewind();
        plugin.component->getState(&component);
    }
    // The controller takes the component's state, as hosts hand it over.
    vst3test::MemoryStream handed(component.data);
    plugin.controller->setComponentState(&handed);
    vst3test::MemoryStream controller;
    plugin.controller->getState(&controller);
    return {component.data, controller.data};
}

// The LV2 plug-in's control ports as a host keeps them and saves them, by
// symbol, with lilv (what jalv and Ardour's LV2 support use).
class Lv2Saver {
public:
    Lv2Saver()
    {
        if (presets.plugin())
            instance = lilv_plugin_instantiate(presets.plugin(), 44100.0, presets.features());
    }
    ~Lv2Saver()
    {
        if (instance)
            lilv_instance_free(instance);
    }
    bool ok() const { return instance != nullptr; }

    bool save(const StateCase& c, const fs::path& dir)
    {
        const LilvPlugin* plugin = presets.plugin();
        std::vector<float> defaults(lilv_plugin_get_num_ports(plugin));
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        for (int index = 0; index < kNumParams; ++index)
            controls[index] = defaults[index];
        if (c.program >= 0) {
            LilvState* state = presets.factoryPreset(c.program);
            if (!state)
                return false;
            lilv_state_restore(state, instance, setValue, this, 0, nullptr);
            lilv_state_free(state);
        }
        for (const auto& [index, value] : c.edits)
            controls[index] = unitsOf(index, value);
        controls[kNumParams] = static_cast<float>(valueOfEngineKind(c.engine));
        LilvState* state = lilv_state_new_from_instance(plugin, instance, presets.map(), nullptr, nullptr, nullptr,
                                                        nullptr, getValue, this, 0, nullptr);
        if (!c.rename.empty())
            lilv_state_set_label(state, c.rename.c_str());
        // As hosts save a user's preset: a bundle of its own with a manifest.
        const std::string uri = "urn:tarnwell:saved:" + c.name;
        const fs::path bundle = dir / (c.name + ".preset.lv2");
        const int failed = lilv_state_save(presets.world(), presets.map(), presets.unmap(), state, uri.c_str(),
                                           bundle.c_str(), (c.name + ".ttl").c_str());
        lilv_state_free(state);
        return failed == 0;
    }

private:
    // The control inputs a host keeps: the parameters, then the engine.
    static int symbolIndex(const char* symbol)
    {
        for (int index = 0; index < kNumParams; ++index)
            if (std::string(kParameters[index].symbol) == symbol)
                return index;
        return std::string(kEngineKindSymbol) == symbol ? kNumParams : -1;
    }
    static void setValue(const char* symbol, void* self, const void* value, std::uint32_t size, std::uint32_t type)
    {
        auto* saver = static_cast<Lv2Saver*>(self);
        const int index = symbolIndex(symbol);
        if (index >= 0 && size == sizeof(float) && type == saver->presets.urid(LV2_ATOM__Float))
            saver->controls[index] = *static_cast<const float*>(value);
    }
    static const void* getValue(const char* symbol, void* self, std::uint32_t* size, std::uint32_t* type)
    {
        auto* saver = static_cast<Lv2Saver*>(self);
        const int index = symbolIndex(symbol);
        if (index < 0)
            return nullptr;
        *size = sizeof(float);
        *type = saver->presets.urid(LV2_ATOM__Float);
        return &saver->controls[index];
    }

    lv2test::Lv2World presets;
    LilvInstance* instance = nullptr;
    float controls[kNumParams + 1] = {};
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: golden_states DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    for (const char* format : {"clap", "vst3", "lv2"})
        fs::create_directories(dir / format);
    bool ok = true;

    claptest::ClapLibrary library(claptest::pluginPath());
    claptest::TestHost host;
    for (const StateCase& c : states::stateCases(false)) {
        const std::vector<std::uint8_t> bytes = clapState(library, host, c);
        ok = !bytes.empty() && write(dir / "clap" / (c.name + ".state"), bytes) && ok;
    }

    vst3test::Module module(TARNWELL_VST3_BINARY);
    for (const StateCase& c : states::stateCases(true)) {
        const Vst3Files files = vst3State(module, c);
        ok = !files.component.empty() && write(dir / "vst3" / (c.name + ".component"), files.component) &&
             write(dir / "vst3" / (c.name + ".controller"), files.controller) && ok;
    }

    Lv2Saver lv2;
    ok = lv2.ok() && ok;
    for (const StateCase& c : states::stateCases(false)) {
        ok = lv2.ok() && lv2.save(c, dir / "lv2") && ok;
    }
    if (!ok)
        std::fprintf(stderr, "golden_states: a state could not be made or written\n");
    return ok ? 0 : 1;
}
