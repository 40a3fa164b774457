// Tarnwell.lv2 as a host finds it through lilv: a world with the build's
// bundle loaded, the plug-in, urid:map and unmap, and presets read as hosts
// read them, the factory's and those saved in bundles of their own.
#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace lv2test {

class Lv2World {
public:
    Lv2World();
    ~Lv2World();
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    LilvWorld* world() const { return lilvWorld; }
    // Null when the bundle holds no Tarnwell.
    const LilvPlugin* plugin() const { return tarnwell; }
    LV2_URID_Map* map() { return &mapFeature; }
    LV2_URID_Unmap* unmap() { return &unmapFeature; }
    LV2_URID urid(const char* uri) { return mapUri(this, uri); }
    // What the plug-in requires of a host: urid:map.
    const LV2_Feature* const* features() const { return featureList; }

    // A saved preset's bundle, found as hosts find it: through its manifest.
    void loadBundle(const std::string& path);
    // The preset's state, or null when lilv cannot read it; the caller frees it.
    LilvState* preset(const std::string& uri);
    LilvState* factoryPreset(int program);

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid);

    LilvWorld* lilvWorld = nullptr;
    const LilvPlugin* tarnwell = nullptr;
    std::vector<std::string> uris;
    LV2_URID_Map mapFeature = {this, mapUri};
    LV2_URID_Unmap unmapFeature = {this, unmapUrid};
    const LV2_Feature mapping = {LV2_URID__map, &mapFeature};
    const LV2_Feature* featureList[2] = {&mapping, nullptr};
};

}  // namespace lv2test
