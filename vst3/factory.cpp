#include "vst3/factory.h"

#include "tarnwell_identity.h"
#include "vst3/classes.h"
#include "vst3/object.h"
#include "vst3/text.h"

namespace vst3 {

namespace {

constexpr const char* kSdkVersion = "VST 3.7.14";

struct ClassEntry {
    const Uid& cid;
    const char* category;
    const char* name;
    uint32 classFlags;
    const char* subCategories;
    FUnknown* (*create)();
};

// The processor and the controller are separate classes that a host joins
// through their connection points. They share the process (the panel reads
// the processor's meters), so the processor is not marked distributable.
const ClassEntry kClasses[] = {
    {kProcessorCid, "Audio Module Class", TARNWELL_NAME, 0, "Fx|Reverb", createProcessor},
    {kControllerCid, "Component Controller Class", TARNWELL_NAME, 0, "", createController},
};
constexpr int32 kClassCount = static_cast<int32>(sizeof(kClasses) / sizeof(kClasses[0]));

bool validIndex(int32 index)
{
    return index >= 0 && index < kClassCount;
}

class Factory final : public Object<Factory, IPluginFactory3> {
public:
    // The factory lives as long as the module: counting references keeps
    // hosts' habits harmless, but nothing deletes it.
    static void destroy(Factory*) { }

    tresult VST3_API getFactoryInfo(PFactoryInfo* info) override
    {
        if (!info)
            return kInvalidArgument;
        *info = {};
        copyText(info->vendor, TARNWELL_VENDOR);
        copyText(info->url, TARNWELL_URL);
        copyText(info->email, "");
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }

    int32 VST3_API countClasses() override { return kClassCount; }

    tresult VST3_API getClassInfo(int32 index, PClassInfo* info) override
    {
        if (!info || !validIndex(index))
            return kInvalidArgument;
        const ClassEntry& entry = kClasses[index];
        fillClassInfo(entry, *info);
        copyText(info->name, entry.name);
        return kResultOk;
    }

    // What the three kinds of class info have in common.
    template <class Info> static void fillClassInfo(const ClassEntry& entry, Info& info)
    {
        info = {};
        std::memcpy(info.cid, entry.cid.bytes, sizeof(info.cid));
        info.cardinality = kManyInstances;
        copyText(info.category, entry.category);
    }

    tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) override
    {
        if (!info || !validIndex(index))
            return kInvalidArgument;
        const ClassEntry& entry = kClasses[index];
        fillClassInfo(entry, *info);
        copyText(info->name, entry.name);
        info->classFlags = entry.classFlags;
        copyText(info->subCategories, entry.subCategories);
        copyText(info->vendor, TARNWELL_VENDOR);
        copyText(info->version, TARNWELL_VERSION);
        copyText(info->sdkVersion, kSdkVersion);
        return kResultOk;
    }

    tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) override
    {
        if (!info || !validIndex(index))
            return kInvalidArgument;
        const ClassEntry& entry = kClasses[index];
        fillClassInfo(entry, *info);
        toUtf16(info->name, entry.name);
        info->classFlags = entry.classFlags;
        copyText(info->subCategories, entry.subCategories);
        toUtf16(info->vendor, TARNWELL_VENDOR);
        toUtf16(info->version, TARNWELL_VERSION);
        toUtf16(info->sdkVersion, kSdkVersion);
        return kResultOk;
    }

    tresult VST3_API createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        *obj = nullptr;
        for (const ClassEntry& entry : kClasses) {
            if (!entry.cid.matches(cid))
                continue;
            FUnknown* instance = entry.create();
            if (!instance)
                return kOutOfMemory;
            // The host's reference is the one queryInterface adds; ours goes.
            tresult result = instance->queryInterface(iid, obj);
            instance->release();
            return result == kResultOk ? kResultOk : kNoInterface;
        }
        return kNoInterface;
    }

    // The run loop comes to the panel through its frame; nothing else here
    // needs the host's context.
    tresult VST3_API setHostContext(FUnknown*) override { return kResultOk; }
};

}  // namespace

IPluginFactory* pluginFactory()
{
    static Factory factory;
    factory.addRef();
    return &factory;
}

}  // namespace vst3
