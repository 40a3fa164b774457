/*
 * Builds a lilv world with the build's bundle loaded and looks up the plug-in by its URI. Presets
 * are loaded as world resources and turned into states with this world's URI map. The map hands
 * out IDs in first-seen order starting at 1, and unmap turns them back by index.
 */
#include "tests/lv2/lv2_world.h"

#include "lv2/ports.h"

namespace lv2test {

Lv2World::Lv2World() : lilvWorld(lilv_world_new())
{
    loadBundle(TARNWELL_LV2_PATH "/Tarnwell.lv2");
    LilvNode* uri = lilv_new_uri(lilvWorld, kPluginUri);
    tarnwell = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lilvWorld), uri);
    lilv_node_free(uri);
}

Lv2World::~Lv2World()
{
    lilv_world_free(lilvWorld);
}

void Lv2World::loadBundle(const std::string& path)
{
    // The trailing slash marks the bundle URI as a directory.
    LilvNode* bundle = lilv_new_file_uri(lilvWorld, nullptr, (path + "/").c_str());
    lilv_world_load_bundle(lilvWorld, bundle);
    lilv_node_free(bundle);
}

LilvState* Lv2World::preset(const std::string& uri)
{
    LilvNode* node = lilv_new_uri(lilvWorld, uri.c_str());
    lilv_world_load_resource(lilvWorld, node);
    LilvState* state = lilv_state_new_from_world(lilvWorld, &mapFeature, node);
    lilv_node_free(node);
    return state;
}

LilvState* Lv2World::factoryPreset(int program)
{
    return preset(std::string(kPluginUri) + "#program" + std::to_string(program));
}

LV2_URID Lv2World::mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& uris = static_cast<Lv2World*>(handle)->uris;
    // A linear search: the third distinct URI maps to 3, and mapping it again returns 3; 0 is
    // never given out.
    for (std::size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

const char* Lv2World::unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    auto& uris = static_cast<Lv2World*>(handle)->uris;
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

}  // namespace lv2test
