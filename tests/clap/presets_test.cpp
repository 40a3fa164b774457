// The ten programs where CLAP hosts look for factory presets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clap/abi/params.h"
#include "clap/abi/presets.h"
#include "engine/program.h"
#include "hosts/clap/instance.h"
#include "tests/clap/host_fixture.h"

namespace claptest {
namespace {

using ClapPresets = HostFixture;

// An indexer and metadata receiver that keep what they are told.
struct Indexer {
    // Each declared location is stored whole, and its name is also copied into locationNames.
    std::vector<clap_preset_discovery_location> locations;
    std::vector<std::string> locationNames;
    struct Preset {
        std::string name, key, pluginAbi, pluginId;
        std::uint32_t flags = 0;
    };
    std::vector<Preset> presets;
    int errors = 0;

    // The initializers follow the structure's fields in order: version, name, three null strings,
    // the data pointer, then the callbacks. The callbacks find this Indexer through the data
    // pointer, so a copied Indexer would still report to the original.
    clap_preset_discovery_indexer record{
        kClapVersion,
        "test indexer",
        nullptr,
        nullptr,
        nullptr,
        this,
        [](const clap_preset_discovery_indexer*, const clap_preset_discovery_filetype*) { return true; },
        [](const clap_preset_discovery_indexer* indexer, const clap_preset_discovery_location* location) {
            // indexer_data is this object, set in the record above.
            auto& self = *static_cast<Indexer*>(indexer->indexer_data);
            self.locations.push_back(*location);
            self.locationNames.emplace_back(location->name ? location->name : "");
            return true;
        },
        [](const clap_preset_discovery_indexer*, const clap_preset_discovery_soundpack*) { return true; },
        [](const clap_preset_discovery_indexer*, const char*) -> const void* { return nullptr; }};

    // Recovers the Indexer whose this pointer the receiver was built with.
    static Indexer& of(const clap_preset_discovery_metadata_receiver* receiver)
    {
        return *static_cast<Indexer*>(receiver->receiver_data);
    }
    // Only errors, preset starts, plugin ids and flags are recorded; the other metadata calls are
    // accepted and dropped.
    clap_preset_discovery_metadata_receiver receiver{
        this,
        [](const clap_preset_discovery_metadata_receiver* r, std::int32_t, const char*) { ++of(r).errors; },
        [](const clap_preset_discovery_metadata_receiver* r, const char* name, const char* key) {
            // A null name or key is stored as "(null)", so it fails the checks without crashing
            // the test.
            of(r).presets.push_back({name ? name : "(null)", key ? key : "(null)", "", "", 0});
            return true;
        },
        [](const clap_preset_discovery_metadata_receiver* r, const clap_universal_plugin_id* id) {
            // This uses the last preset begun, so a plugin id sent before any preset has begun
            // would have no entry to write to.
            of(r).presets.back().pluginAbi = id->abi;
            of(r).presets.back().pluginId = id->id;
        },
        [](const clap_preset_discovery_metadata_receiver*, const char*) {},
        [](const clap_preset_discovery_metadata_receiver* r, std::uint32_t flags) {
            of(r).presets.back().flags = flags;
        },
        [](const clap_preset_discovery_metadata_receiver*, const char*) {},
        [](const clap_preset_discovery_metadata_receiver*, const char*) {},
        [](const clap_preset_discovery_metadata_receiver*, clap_timestamp, clap_timestamp) {},
        [](const clap_preset_discovery_metadata_receiver*, const char*) {},
        [](const clap_preset_discovery_metadata_receiver*, const char*, const char*) {}};
};

TEST_F(ClapPresets, DiscoveryListsTheTenProgramsInsideThePlugin)
{
    const auto* factory =
        static_cast<const clap_preset_discovery_factory*>(library.factory(kClapPresetDiscoveryFactoryId));
    ASSERT_NE(factory, nullptr);
    // The compatibility factory id must return the same factory pointer.
    EXPECT_EQ(library.factory(kClapPresetDiscoveryFactoryIdCompat), factory);
    ASSERT_EQ(factory->count(factory), 1u);
    // There is one provider, so index 1 is out of range.
    EXPECT_EQ(factory->get_descriptor(factory, 1), nullptr);
    const clap_preset_discovery_provider_descriptor* descriptor = factory->get_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_TRUE(clapVersionIsCompatible(descriptor->version));

    Indexer indexer;
    // A provider id the factory does not know gives null.
    EXPECT_EQ(factory->create(factory, &indexer.record, "com.example.other"), nullptr);
    // A missing indexer also gives null, even with the right id.
    EXPECT_EQ(factory->create(factory, nullptr, descriptor->id), nullptr);
    const clap_preset_discovery_provider* provider = factory->create(factory, &indexer.record, descriptor->id);
    ASSERT_NE(provider, nullptr);
    // Creating the provider declares nothing; locations are declared only in init.
    EXPECT_TRUE(indexer.locations.empty()) << "no indexer call before init";
    ASSERT_TRUE(provider->init(provider));
    ASSERT_EQ(indexer.locations.size(), 1u);
    const clap_preset_discovery_location& location = indexer.locations[0];
    EXPECT_EQ(location.kind, kClapPresetLocationPlugin);
    // A location inside the plug-in has no path.
    EXPECT_EQ(location.location, nullptr);
    EXPECT_EQ(location.flags, kClapPresetIsFactoryContent);
    EXPECT_FALSE(indexer.locationNames[0].empty());

    // The file kind is refused, because the presets exist only inside the plug-in.
    EXPECT_FALSE(provider->get_metadata(provider, kClapPresetLocationFile, "/tmp/x", &indexer.receiver));
    ASSERT_TRUE(provider->get_metadata(provider, location.kind, location.location, &indexer.receiver));
    ASSERT_EQ(indexer.presets.size(), 10u);
    for (int program = 0; program < kNumPrograms; ++program) {
        const Indexer::Preset& preset = indexer.presets[program];
        EXPECT_EQ(preset.name, kFactoryPrograms[program].name);
        // Each preset's key is its program index in decimal, as loading below expects.
        EXPECT_EQ(preset.key, std::to_string(program));
        EXPECT_EQ(preset.pluginAbi, "clap");
        EXPECT_EQ(preset.pluginId, "com.quillmoor.tarnwell");
        EXPECT_EQ(preset.flags, kClapPresetIsFactoryContent);
    }
    EXPECT_EQ(indexer.errors, 0);
    provider->destroy(provider);
}

TEST_F(ClapPresets, LoadingOneSetsItsValuesAndTellsTheHost)
{
    Instance instance(library, host);
    ASSERT_TRUE(instance.ok());
    const auto* load = instance.extension<clap_plugin_preset_load>(kClapExtPresetLoad);
    ASSERT_NE(load, nullptr);

    // Loads program 8 by its key, using the plugin kind with a null location.
    ASSERT_TRUE(load->from_location(instance.plugin(), kClapPresetLocationPlugin, nullptr, "8"));
    const std::vector<double> values = instance.paramValues();
    for (int index = 0; index < kNumParams; ++index)
        EXPECT_EQ(values[index], static_cast<double>(kFactoryPrograms[8].values[index])) << index;
    // The host hears of the one successful load, by its key.
    EXPECT_EQ(host.presetsLoaded(), std::vector<std::string>{"8"});
    // The host is then asked to rescan parameter values.
    EXPECT_EQ(host.lastParamsRescan(), kClapParamRescanValues);

    struct Bad {
        std::uint32_t kind;
        const char* location;
        const char* key;
    };
    // Key 10 is one past the ten programs. The other bad cases are an empty, null or negative key,
    // the file kind, and an unknown kind.
    for (const Bad& bad :
         {Bad{kClapPresetLocationPlugin, nullptr, "10"}, Bad{kClapPresetLocationPlugin, nullptr, ""},
          Bad{kClapPresetLocationPlugin, nullptr, nullptr}, Bad{kClapPresetLocationPlugin, nullptr, "-1"},
          Bad{kClapPresetLocationFile, "/tmp/preset", "1"}, Bad{7, nullptr, "1"}})
        EXPECT_FALSE(load->from_location(instance.plugin(), bad.kind, bad.location, bad.key));
    // Each of the six refusals reports a preset error to the host.
    EXPECT_EQ(host.count(HostCall::presetError), 6);
    // The refusals add no loads, so only key 8 is recorded.
    EXPECT_EQ(host.presetsLoaded().size(), 1u);
}

}  // namespace
}  // namespace claptest
