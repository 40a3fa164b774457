// tarnwell-vst3-moduleinfo FILE: writes the bundle's moduleinfo.json from what
// the module's own factory answers, at build time.
#include <cstdio>
#include <string>

#include "tarnwell_version.h"
#include "vst3/factory.h"
#include "vst3/module_info.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnwell-vst3-moduleinfo FILE\n");
        return 2;
    }
    // The factory comes with a reference for this caller, dropped at the end.
    vst3::IPluginFactory* factory = vst3::pluginFactory();
    void* obj = nullptr;
    // moduleInfoJson takes IPluginFactory2; IPluginFactory3 extends it, so this one query gives
    // the class records.
    if (factory->queryInterface(vst3::IPluginFactory3::kIid.bytes, &obj) != vst3::kResultOk) {
        std::fprintf(stderr, "tarnwell-vst3-moduleinfo: the factory has no class records to tell\n");
        return 1;
    }
    auto* factory3 = static_cast<vst3::IPluginFactory3*>(obj);
    const std::string json = vst3::moduleInfoJson(factory3, "Tarnwell", TARNWELL_VERSION);
    factory3->release();
    factory->release();
    std::FILE* file = std::fopen(argv[1], "wb");
    // A failing fclose counts as a write failure too. Write errors return 1; a wrong usage returns
    // 2.
    if (!file || std::fwrite(json.data(), 1, json.size(), file) != json.size() || std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
