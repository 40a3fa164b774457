// The bundle's description as lilv reads it: the plug-in's version is the
// product's, so that hosts that find two installs take the newer one.
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include "lv2/ports.h"

namespace {

int versionPart(LilvWorld* world, const LilvPlugin* plugin, const char* predicate)
{
    LilvNode* property = lilv_new_uri(world, predicate);
    LilvNodes* values = lilv_plugin_get_value(plugin, property);
    lilv_node_free(property);
    const int part = values && lilv_nodes_size(values) == 1 ? lilv_node_as_int(lilv_nodes_get_first(values)) : -1;
    lilv_nodes_free(values);
    return part;
}

TEST(LilvDescription, VersionIsTheProducts)
{
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, TARNWELL_LV2_PATH "/Tarnwell.lv2/");
    lilv_world_load_bundle(world, bundle);
    LilvNode* uri = lilv_new_uri(world, kPluginUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(versionPart(world, plugin, LILV_NS_LV2 "minorVersion"), TARNWELL_VERSION_MINOR);
    EXPECT_EQ(versionPart(world, plugin, LILV_NS_LV2 "microVersion"), TARNWELL_VERSION_PATCH);
    lilv_node_free(uri);
    lilv_node_free(bundle);
    lilv_world_free(world);
}

}  // namespace
