// The bundle's description as lilv reads it: the plug-in's version is the
// product's, so that hosts that find two installs take the newer one.
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include "tarnwell_identity.h"
#include "tests/lv2/lv2_world.h"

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
    lv2test::Lv2World lv2;
    ASSERT_NE(lv2.plugin(), nullptr);
    EXPECT_EQ(versionPart(lv2.world(), lv2.plugin(), LILV_NS_LV2 "minorVersion"), TARNWELL_VERSION_MINOR);
    EXPECT_EQ(versionPart(lv2.world(), lv2.plugin(), LILV_NS_LV2 "microVersion"), TARNWELL_VERSION_PATCH);
}

}  // namespace
