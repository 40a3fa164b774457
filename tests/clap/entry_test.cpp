// Tarnwell.clap as a host first meets it: the one exported symbol, the entry,
// the factories and the descriptor.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "clap/abi/presets.h"
#include "hosts/clap/clap_library.h"
#include "hosts/clap/instance.h"
#include "tarnwell_identity.h"
#if !defined(_WIN32)
#include "tests/host/command.h"
#endif

namespace claptest {
namespace {

// The Windows DLL's export table is read by tests/windows/check_dll.cmake.
#if !defined(_WIN32)
TEST(ClapEntry, ExportsOnlyTheEntry)
{
    // nm lists the dynamic symbols the binary defines, one per line, with the name after the last
    // space.
    auto result = testhost::runCommand("nm -D --defined-only " + testhost::shellQuoted(pluginPath()));
    ASSERT_EQ(result.status, 0) << result.output;
    std::set<std::string> names;
    std::size_t start = 0;
    while (start < result.output.size()) {
        std::size_t end = result.output.find('\n', start);
        if (end == std::string::npos)
            end = result.output.size();
        const std::string line = result.output.substr(start, end - start);
        if (!line.empty())
            names.insert(line.substr(line.rfind(' ') + 1));
        start = end + 1;
    }
    // Exactly one name may remain; any further exported symbol fails the comparison.
    EXPECT_EQ(names, std::set<std::string>{"clap_entry"});
}
#endif

TEST(ClapEntry, InitDeinitPairsRepeatAndFactoriesFollowThem)
{
    ClapLibrary library(pluginPath());
    ASSERT_TRUE(library.ok()) << library.error();
    const clap_plugin_entry* entry = library.entry();
    EXPECT_EQ(entry->version.major, 1u);

    // A second init while initialised succeeds; its deinit leaves the first standing.
    ASSERT_TRUE(entry->init(pluginPath()));
    entry->deinit();
    EXPECT_NE(entry->get_factory(kClapPluginFactoryId), nullptr);

    // After the last deinit only init may follow; then all works again.
    entry->deinit();
    EXPECT_EQ(entry->get_factory(kClapPluginFactoryId), nullptr);
    // This init is later paired by the deinit in ClapLibrary's destructor, since its initialised
    // flag is still set.
    ASSERT_TRUE(entry->init(pluginPath()));
    EXPECT_NE(entry->get_factory(kClapPluginFactoryId), nullptr);
}

TEST(ClapEntry, UnknownFactoriesAreNull)
{
    ClapLibrary library(pluginPath());
    ASSERT_TRUE(library.ok()) << library.error();
    // A truncated ID, a later version of the plug-in factory and other known factory IDs must all
    // give null.
    for (const char* id : {"", "clap.plugin-factory/2", "clap.plugin-factor", "clap.preset-discovery-factory/1",
                           "clap.plugin-invalidation-factory/1"})
        EXPECT_EQ(library.factory(id), nullptr) << id;
    // A null ID must be handled too, not compared as a string.
    EXPECT_EQ(library.factory(nullptr), nullptr);
}

TEST(ClapFactory, HoldsTarnwellsOneDescriptor)
{
    ClapLibrary library(pluginPath());
    ASSERT_TRUE(library.ok()) << library.error();
    const clap_plugin_factory* factory = library.pluginFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    // Index 1 is one past the only descriptor and UINT32_MAX is the largest index; both must give
    // null rather than read beyond the list.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    EXPECT_EQ(factory->get_plugin_descriptor(factory, UINT32_MAX), nullptr);

    const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_TRUE(clapVersionIsCompatible(descriptor->version));
    EXPECT_STREQ(descriptor->id, "com.quillmoor.tarnwell");
    EXPECT_STREQ(descriptor->name, "Tarnwell");
    EXPECT_STREQ(descriptor->vendor, "Quillmoor, Inc.");
    EXPECT_STREQ(descriptor->version_text, TARNWELL_VERSION);
    std::set<std::string> features;
    // features is a null-terminated array of strings, walked up to its null pointer.
    for (const char* const* feature = descriptor->features; *feature; ++feature)
        features.insert(*feature);
    // The set must match exactly, so a missing or extra feature fails alike.
    EXPECT_EQ(features, (std::set<std::string>{"audio-effect", "reverb", "stereo"}));
}

TEST(ClapFactory, UnknownPluginsAndHostsMakeNothing)
{
    ClapLibrary library(pluginPath());
    ASSERT_TRUE(library.ok()) << library.error();
    const clap_plugin_factory* factory = library.pluginFactory();
    ASSERT_NE(factory, nullptr);
    TestHost host;
    // IDs off by one character either way, and the plug-in's name given in place of its ID.
    for (const char* id : {"", "com.quillmoor.tarnwel", "com.quillmoor.tarnwell2", "Tarnwell"})
        EXPECT_EQ(factory->create_plugin(factory, host.host(), id), nullptr) << id;
    EXPECT_EQ(factory->create_plugin(factory, host.host(), nullptr), nullptr);
    // A null host must be refused even with the right ID.
    EXPECT_EQ(factory->create_plugin(factory, nullptr, "com.quillmoor.tarnwell"), nullptr);
    // The test host's struct is copied with its version lowered to 0.18.0, which must be refused.
    clap_host oldHost = *host.host();
    oldHost.version = {0, 18, 0};
    EXPECT_EQ(factory->create_plugin(factory, &oldHost, "com.quillmoor.tarnwell"), nullptr);
    // Every refusal comes before the plug-in asks the host for any extension.
    EXPECT_EQ(host.count(HostCall::getExtension), 0);
}

}  // namespace
}  // namespace claptest
