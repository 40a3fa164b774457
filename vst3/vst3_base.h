// Our own declarations of the VST 3 binary interface, written from the
// format's published facts: the basic types, result codes, interface
// identifiers, the reference-counted base, streams and the plug-in factory.
// Interfaces are structs of pure virtual functions only, no data and no
// virtual destructor, so that their vtables have exactly the format's slots.
//
// Above each function stands the thread the format has it called on: [main]
// the host's user-interface thread; [audio] the audio thread, realtime; [any]
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vst3 {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16_t;
using TBool = uint8;
using tresult = int32;
using TUID = char[16];
using FIDString = const char*;
using CString = const char*;
using String128 = TChar[128];

static_assert(sizeof(TBool) == 1 && sizeof(tresult) == 4 && sizeof(TUID) == 16 && sizeof(String128) == 256);

#if defined(_WIN32)
#define VST3_API __stdcall
#else
#define VST3_API
#endif

// Result codes: COM's on Windows, small positive numbers elsewhere. Success is
// exactly 0.
#if defined(_WIN32)
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002);
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFF);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000E);
#else
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte identifier made of four 32-bit words. Windows keeps COM's GUID
// order (the first word and the two halves of the second little-endian);
// everywhere else each word is big-endian. A module whose identifiers are in
// the other platform's order gives hosts no factory.
struct Uid {
    char bytes[16];

    bool operator==(const Uid& other) const { return std::memcmp(bytes, other.bytes, 16) == 0; }
    bool matches(const char* other) const { return other && std::memcmp(bytes, other, 16) == 0; }
};

constexpr Uid makeUid(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    Uid uid{};
    auto put = [&uid](int at, uint32 word, int bytes, bool bigEndian) {
        for (int i = 0; i < bytes; ++i) {
            int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            uid.bytes[at + i] = static_cast<char>((word >> shift) & 0xFF);
        }
    };
#if defined(_WIN32)
    put(0, l1, 4, false);
    put(4, l2 >> 16, 2, false);
    put(6, l2 & 0xFFFF, 2, false);
#else
    put(0, l1, 4, true);
    put(4, l2, 4, true);
#endif
    put(8, l3, 4, true);
    put(12, l4, 4, true);
    return uid;
}

// The base of every interface.
struct FUnknown {
    static constexpr Uid kIid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    // [any]
    virtual tresult VST3_API queryInterface(const TUID iid, void** obj) = 0;
    // [any]
    virtual uint32 VST3_API addRef() = 0;
    // [any]
    virtual uint32 VST3_API release() = 0;
};

// A host's byte stream (state, presets).
enum : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

struct IBStream : FUnknown {
    static constexpr Uid kIid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    // [the caller's: a state call]
    virtual tresult VST3_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    // [the caller's: a state call]
    virtual tresult VST3_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    // [the caller's: a state call]
    virtual tresult VST3_API seek(int64 pos, int32 mode, int64* result) = 0;
    // [the caller's: a state call]
    virtual tresult VST3_API tell(int64* pos) = 0;
};

struct IPluginBase : FUnknown {
    static constexpr Uid kIid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    // [main]
    virtual tresult VST3_API initialize(FUnknown* context) = 0;
    // [main]
    virtual tresult VST3_API terminate() = 0;
};

// The factory and what it says of itself and its classes.
struct PFactoryInfo {
    enum : int32 { kNoFlags = 0, kClassesDiscardable = 1, kComponentNonDiscardable = 8, kUnicode = 16 };
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
              offsetof(PFactoryInfo, flags) == 448);

inline constexpr int32 kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
    char cid[16];
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
              offsetof(PClassInfo, name) == 52);

struct PClassInfo2 {
    enum : uint32 { kDistributable = 1, kSimpleModeSupported = 2 };
    char cid[16];
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
              offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
              offsetof(PClassInfo2, sdkVersion) == 376);

struct PClassInfoW {
    char cid[16];
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);

struct IPluginFactory : FUnknown {
    static constexpr Uid kIid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    // [main]
    virtual tresult VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    // [main]
    virtual int32 VST3_API countClasses() = 0;
    // [main]
    virtual tresult VST3_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // [main]
    virtual tresult VST3_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

struct IPluginFactory2 : IPluginFactory {
    static constexpr Uid kIid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    // [main]
    virtual tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

struct IPluginFactory3 : IPluginFactory2 {
    static constexpr Uid kIid = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    // [main]
    virtual tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    // [main]
    virtual tresult VST3_API setHostContext(FUnknown* context) = 0;
};

// The host's own object handed to initialize.
struct IHostApplication : FUnknown {
    static constexpr Uid kIid = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    // [main]
    virtual tresult VST3_API getName(String128 name) = 0;
    // [main]
    virtual tresult VST3_API createInstance(TUID cid, TUID iid, void** obj) = 0;
};

struct IPlugInterfaceSupport : FUnknown {
    static constexpr Uid kIid = makeUid(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);
    // [main]
    virtual tresult VST3_API isPlugInterfaceSupported(const TUID iid) = 0;
};

}  // namespace vst3
