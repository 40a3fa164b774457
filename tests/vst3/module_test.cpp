// Tarnwell.vst3 as a host first meets it: the bundle's layout, the module's
// exports, the factory and its two classes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tarnwell_version.h"
#if !defined(_WIN32)
#include "tests/host/command.h"
#endif
#include "tests/vst3/vst3_host.h"
#include "vst3/vst3_audio.h"
#include "vst3/vst3_edit.h"

using namespace vst3;

namespace {

// The binary's name and folder inside the bundle on each system.
#if defined(_WIN32)
constexpr const char* kBinaryName = "Tarnwell.vst3";
constexpr const char* kMachineFolder = "x86_64-win";
#else
constexpr const char* kBinaryName = "Tarnwell.so";
constexpr const char* kMachineFolder = "x86_64-linux";
#endif

// The binary must sit at bundle/Contents/machine folder/binary name; each parent_path step climbs
// one folder.
TEST(Vst3Module, LivesInItsBundleUnderTheBundlesName)
{
    std::filesystem::path binary(TARNWELL_VST3_BINARY);
    EXPECT_EQ(binary.filename(), kBinaryName);
    EXPECT_EQ(binary.parent_path().filename(), kMachineFolder);
    EXPECT_EQ(binary.parent_path().parent_path().filename(), "Contents");
    EXPECT_EQ(binary.parent_path().parent_path().parent_path().filename(), "Tarnwell.vst3");
}

// The Windows DLL's export table is read by tests/windows/check_dll.cmake.
#if !defined(_WIN32)
TEST(Vst3Module, ExportsTheThreeModuleFunctionsAndNothingElse)
{
    // nm -D --defined-only lists the dynamic symbols the binary defines, one per line with the
    // name as the last field; a nonzero status fails and shows nm's output.
    auto listing = testhost::runCommand("nm -D --defined-only " + testhost::shellQuoted(TARNWELL_VST3_BINARY));
    ASSERT_EQ(listing.status, 0) << listing.output;
    std::vector<std::string> names;
    std::size_t start = 0;
    // Splits the output on newlines; a last line without a newline ends at the end of the output.
    while (start < listing.output.size()) {
        std::size_t end = listing.output.find('\n', start);
        if (end == std::string::npos)
            end = listing.output.size();
        std::string line = listing.output.substr(start, end - start);
        // Takes the text after the last space; a line with no space gives npos + 1, which wraps to
        // 0 and keeps the whole line.
        std::string name = line.substr(line.rfind(' ') + 1);
        // AddressSanitizer's markers of exported globals are not ours.
        if (!name.empty() && name.rfind("__odr_asan", 0) != 0)
            names.push_back(name);
        start = end + 1;
    }
    // Sorted so the result does not depend on nm's order; any extra export makes the vectors
    // unequal.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}
#endif

TEST(Vst3Module, FactoryNamesTheMaker)
{
    vst3test::Module module(TARNWELL_VST3_BINARY);
    // ASSERT ends the test before factory() is used on a module that failed to load, printing the
    // module's error.
    ASSERT_TRUE(module.ok()) << module.error();
    PFactoryInfo info;
    ASSERT_EQ(module.factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Quillmoor, Inc.");
    // The flags must equal kUnicode exactly, with no other bit set.
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    // A null out-pointer must be refused rather than written through.
    EXPECT_EQ(module.factory()->getFactoryInfo(nullptr), kInvalidArgument);
}

// FUnknown and each factory version must return the very same object; each query adds a reference,
// which is released at once.
TEST(Vst3Module, FactoryAnswersForEachOfItsVersions)
{
    vst3test::Module module(TARNWELL_VST3_BINARY);
    ASSERT_TRUE(module.ok()) << module.error();
    for (const Uid* iid : {&FUnknown::kIid, &IPluginFactory::kIid, &IPluginFactory2::kIid, &IPluginFactory3::kIid}) {
        void* obj = nullptr;
        ASSERT_EQ(module.factory()->queryInterface(iid->bytes, &obj), kResultOk);
        EXPECT_EQ(obj, module.factory());
        static_cast<FUnknown*>(obj)->release();
    }
    // obj starts non-null, so the check below shows that the factory clears it when it refuses.
    void* obj = &module;
    EXPECT_EQ(module.factory()->queryInterface(IComponent::kIid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

struct ExpectedClass {
    const char* cid;
    const char* category;
    const char* subCategories;
};

// Row i is what class index i must report in each of the three info forms.
const ExpectedClass kExpected[] = {
    {"516D74775461726E77656C6C50726F63", "Audio Module Class", "Fx|Reverb"},
    {"516D74775461726E77656C6C4374726C", "Component Controller Class", ""},
};

TEST(Vst3Module, ClassesAreTheProcessorAndItsController)
{
    vst3test::Module module(TARNWELL_VST3_BINARY);
    ASSERT_TRUE(module.ok()) << module.error();
    auto* factory = module.factory();
    void* obj = nullptr;
    // The factory3 reference is held through both loops and released at the end.
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::kIid.bytes, &obj), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(obj);
    // Exactly two classes, so indexes 0 and 1 are valid, and -1 and 2, checked below, are the
    // nearest invalid ones.
    ASSERT_EQ(factory->countClasses(), 2);
    for (int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        PClassInfo info;
        ASSERT_EQ(factory->getClassInfo(i, &info), kResultOk);
        EXPECT_EQ(vst3test::uidText(info.cid), kExpected[i].cid);
        EXPECT_STREQ(info.category, kExpected[i].category);
        EXPECT_STREQ(info.name, "Tarnwell");
        EXPECT_EQ(info.cardinality, kManyInstances);

        PClassInfo2 info2;
        ASSERT_EQ(factory3->getClassInfo2(i, &info2), kResultOk);
        // The class id must match across the plain, the 2 and the Unicode forms of the info.
        EXPECT_EQ(std::memcmp(info2.cid, info.cid, 16), 0);
        EXPECT_STREQ(info2.category, kExpected[i].category);
        EXPECT_STREQ(info2.name, "Tarnwell");
        EXPECT_STREQ(info2.subCategories, kExpected[i].subCategories);
        EXPECT_STREQ(info2.vendor, "Quillmoor, Inc.");
        EXPECT_STREQ(info2.version, TARNWELL_VERSION);
        EXPECT_STREQ(info2.sdkVersion, "VST 3.7.14");

        PClassInfoW infoW;
        ASSERT_EQ(factory3->getClassInfoUnicode(i, &infoW), kResultOk);
        EXPECT_EQ(std::memcmp(infoW.cid, info.cid, 16), 0);
        // utf8 turns the UTF-16 fields into narrow text for the comparison.
        EXPECT_EQ(vst3test::utf8(infoW.name), "Tarnwell");
        EXPECT_EQ(vst3test::utf8(infoW.vendor), "Quillmoor, Inc.");
        EXPECT_EQ(vst3test::utf8(infoW.version), TARNWELL_VERSION);
        // subCategories stays narrow text even in the Unicode form.
        EXPECT_STREQ(infoW.subCategories, kExpected[i].subCategories);
    }
    for (int32 bad : {-1, 2}) {
        PClassInfo info;
        PClassInfo2 info2;
        PClassInfoW infoW;
        EXPECT_EQ(factory->getClassInfo(bad, &info), kInvalidArgument);
        EXPECT_EQ(factory3->getClassInfo2(bad, &info2), kInvalidArgument);
        EXPECT_EQ(factory3->getClassInfoUnicode(bad, &infoW), kInvalidArgument);
    }
    factory3->release();
}

TEST(Vst3Module, UnknownClassesAndNullArgumentsMakeNothing)
{
    vst3test::Module module(TARNWELL_VST3_BINARY);
    ASSERT_TRUE(module.ok()) << module.error();
    // The bytes after the first three are zero; no class has this id.
    const char unknown[16] = {1, 2, 3};
    // Preset to non-null, so the test also checks that a refusal clears it.
    void* obj = &module;
    EXPECT_EQ(module.factory()->createInstance(unknown, IComponent::kIid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // A null class id gets the same answer as an unknown one.
    EXPECT_EQ(module.factory()->createInstance(nullptr, IComponent::kIid.bytes, &obj), kNoInterface);
    // A null out-pointer is an invalid argument even when the class id is unknown.
    EXPECT_EQ(module.factory()->createInstance(unknown, IComponent::kIid.bytes, nullptr), kInvalidArgument);
}

// Hosts read the bundle's moduleinfo.json instead of loading the module to scan
// it: it must say what the module's factory says, class by class.
TEST(Vst3Module, ModuleInfoInTheBundleIsWhatTheFactoryReports)
{
    const std::filesystem::path file =
        std::filesystem::path(TARNWELL_VST3_BUNDLE) / "Contents" / "Resources" / "moduleinfo.json";
    // Binary mode keeps line endings as stored, so the comparison is byte for byte.
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::ostringstream text;
    text << in.rdbuf();

    vst3test::Module module(TARNWELL_VST3_BINARY);
    ASSERT_TRUE(module.ok()) << module.error();
    void* obj = nullptr;
    ASSERT_EQ(module.factory()->queryInterface(IPluginFactory3::kIid.bytes, &obj), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(obj);
    // moduleInfoJson builds the expected text from the factory's own answers, and the file must
    // equal it exactly.
    EXPECT_EQ(text.str(), moduleInfoJson(factory3, "Tarnwell", TARNWELL_VERSION));
    factory3->release();

    // The fields hosts look for, as they spell them.
    for (const std::string field :
         {"\"Name\": \"Tarnwell\"", "\"Version\": \"" TARNWELL_VERSION "\"", "\"Vendor\": \"Quillmoor, Inc.\"",
          "\"Unicode\": true", "\"CID\": \"516D74775461726E77656C6C50726F63\"",
          "\"CID\": \"516D74775461726E77656C6C4374726C\"", "\"Category\": \"Audio Module Class\"",
          "\"Sub Categories\": [ \"Fx\", \"Reverb\" ]", "\"Cardinality\": 2147483647",
          "\"SDKVersion\": \"VST 3.7.14\""})
        EXPECT_NE(text.str().find(field), std::string::npos) << field << "\n" << text.str();
}

}  // namespace
