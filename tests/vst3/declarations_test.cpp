// Our VST 3 declarations against the format's facts: each method in its vtable
// slot, identifiers in this platform's byte order, and the texts that cross.
// Sizes and offsets are checked where the structs are declared.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/vst3/vst3_host.h"
#include "vst3/text.h"
#include "vst3/vst3_view.h"

using namespace vst3;

namespace {

// A virtual method's slot, from the Itanium ABI's pointer to member: one more
// than the method's byte offset in the vtable.
template <class C, class R, class... A> long slotOf(R (VST3_API C::*method)(A...))
{
    // The two words of an Itanium pointer to member function: ptr holds the function's address, or
    // for a virtual method one plus its vtable byte offset; adjust is the this-adjustment, not
    // needed here.
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adjust;
    } representation;
    // Stops the build wherever a pointer to member is not these two words, so the memcpy below
    // never reads a different layout.
    static_assert(sizeof(method) == sizeof(representation));
    // Copying the bytes is the portable way to look inside a pointer to member, since it cannot be
    // cast to an integer.
    std::memcpy(&representation, &method, sizeof representation);
    // Function addresses are aligned, so a plain address has its low bit clear and a set bit marks
    // the offset form of a virtual method. A -1 never equals an expected slot, so a method that
    // stopped being virtual fails the test.
    if ((representation.ptr & 1) == 0)
        return -1;  // not virtual
    // Removing the one and dividing by the pointer size turns the byte offset into an index: with
    // 8-byte pointers, slot 3 is offset 24, stored as 25, and (25 - 1) / 8 gives 3.
    return static_cast<long>((representation.ptr - 1) / sizeof(void*));
}

// One row of the table: the printable method name for the failure message, the slot measured by
// slotOf, and the slot the format requires.
struct Slot {
    const char* method;
    long slot;
    long expected;
};

// Stringizes both names, so SLOT(IComponent, setIoMode, 6) labels its row "IComponent::setIoMode"
// and measures &IComponent::setIoMode.
#define SLOT(iface, method, n)                                                                                         \
    Slot                                                                                                               \
    {                                                                                                                  \
#iface "::" #method, slotOf(&iface::method), n                                                                 \
    }

// Slots count from the start of the whole vtable, inherited methods included: FUnknown fills 0 to
// 2, so most interfaces start at 3, while IComponent and IEditController start at 5 after the two
// slots of IPluginBase, and IPluginFactory2 and IPluginFactory3 continue their base's numbering at
// 7 and 8. A method added, removed or moved in a declaration shifts every later slot of that
// interface and fails here.
TEST(Vst3Declarations, EveryMethodSitsInItsSlot)
{
    const Slot slots[] = {
        SLOT(FUnknown, queryInterface, 0),
        SLOT(FUnknown, addRef, 1),
        SLOT(FUnknown, release, 2),
        SLOT(IBStream, read, 3),
        SLOT(IBStream, write, 4),
        SLOT(IBStream, seek, 5),
        SLOT(IBStream, tell, 6),
        SLOT(IPluginBase, initialize, 3),
        SLOT(IPluginBase, terminate, 4),
        SLOT(IPluginFactory, getFactoryInfo, 3),
        SLOT(IPluginFactory, countClasses, 4),
        SLOT(IPluginFactory, getClassInfo, 5),
        SLOT(IPluginFactory, createInstance, 6),
        SLOT(IPluginFactory2, getClassInfo2, 7),
        SLOT(IPluginFactory3, getClassInfoUnicode, 8),
        SLOT(IPluginFactory3, setHostContext, 9),
        SLOT(IHostApplication, getName, 3),
        SLOT(IHostApplication, createInstance, 4),
        SLOT(IPlugInterfaceSupport, isPlugInterfaceSupported, 3),
        SLOT(IComponent, getControllerClassId, 5),
        SLOT(IComponent, setIoMode, 6),
        SLOT(IComponent, getBusCount, 7),
        SLOT(IComponent, getBusInfo, 8),
        SLOT(IComponent, getRoutingInfo, 9),
        SLOT(IComponent, activateBus, 10),
        SLOT(IComponent, setActive, 11),
        SLOT(IComponent, setState, 12),
        SLOT(IComponent, getState, 13),
        SLOT(IAudioProcessor, setBusArrangements, 3),
        SLOT(IAudioProcessor, getBusArrangement, 4),
        SLOT(IAudioProcessor, canProcessSampleSize, 5),
        SLOT(IAudioProcessor, getLatencySamples, 6),
        SLOT(IAudioProcessor, setupProcessing, 7),
        SLOT(IAudioProcessor, setProcessing, 8),
        SLOT(IAudioProcessor, process, 9),
        SLOT(IAudioProcessor, getTailSamples, 10),
        SLOT(IProcessContextRequirements, getProcessContextRequirements, 3),
        SLOT(IParamValueQueue, getParameterId, 3),
        SLOT(IParamValueQueue, getPointCount, 4),
        SLOT(IParamValueQueue, getPoint, 5),
        SLOT(IParamValueQueue, addPoint, 6),
        SLOT(IParameterChanges, getParameterCount, 3),
        SLOT(IParameterChanges, getParameterData, 4),
        SLOT(IParameterChanges, addParameterData, 5),
        SLOT(IEventList, getEventCount, 3),
        SLOT(IEventList, getEvent, 4),
        SLOT(IEventList, addEvent, 5),
        SLOT(IEditController, setComponentState, 5),
        SLOT(IEditController, setState, 6),
        SLOT(IEditController, getState, 7),
        SLOT(IEditController, getParameterCount, 8),
        SLOT(IEditController, getParameterInfo, 9),
        SLOT(IEditController, getParamStringByValue, 10),
        SLOT(IEditController, getParamValueByString, 11),
        SLOT(IEditController, normalizedParamToPlain, 12),
        SLOT(IEditController, plainParamToNormalized, 13),
        SLOT(IEditController, getParamNormalized, 14),
        SLOT(IEditController, setParamNormalized, 15),
        SLOT(IEditController, setComponentHandler, 16),
        SLOT(IEditController, createView, 17),
        SLOT(IMidiMapping, getMidiControllerAssignment, 3),
        SLOT(IUnitInfo, getUnitCount, 3),
        SLOT(IUnitInfo, getUnitInfo, 4),
        SLOT(IUnitInfo, getProgramListCount, 5),
        SLOT(IUnitInfo, getProgramListInfo, 6),
        SLOT(IUnitInfo, getProgramName, 7),
        SLOT(IUnitInfo, getProgramInfo, 8),
        SLOT(IUnitInfo, hasProgramPitchNames, 9),
        SLOT(IUnitInfo, getProgramPitchName, 10),
        SLOT(IUnitInfo, getSelectedUnit, 11),
        SLOT(IUnitInfo, selectUnit, 12),
        SLOT(IUnitInfo, getUnitByBus, 13),
        SLOT(IUnitInfo, setUnitProgramData, 14),
        SLOT(IConnectionPoint, connect, 3),
        SLOT(IConnectionPoint, disconnect, 4),
        SLOT(IConnectionPoint, notify, 5),
        SLOT(IMessage, getMessageID, 3),
        SLOT(IMessage, setMessageID, 4),
        SLOT(IMessage, getAttributes, 5),
        SLOT(IAttributeList, setInt, 3),
        SLOT(IAttributeList, getInt, 4),
        SLOT(IAttributeList, setFloat, 5),
        SLOT(IAttributeList, getFloat, 6),
        SLOT(IAttributeList, setString, 7),
        SLOT(IAttributeList, getString, 8),
        SLOT(IAttributeList, setBinary, 9),
        SLOT(IAttributeList, getBinary, 10),
        SLOT(IComponentHandler, beginEdit, 3),
        SLOT(IComponentHandler, performEdit, 4),
        SLOT(IComponentHandler, endEdit, 5),
        SLOT(IComponentHandler, restartComponent, 6),
        SLOT(IUnitHandler, notifyUnitSelection, 3),
        SLOT(IUnitHandler, notifyProgramListChange, 4),
        SLOT(IPlugView, isPlatformTypeSupported, 3),
        SLOT(IPlugView, attached, 4),
        SLOT(IPlugView, removed, 5),
        SLOT(IPlugView, onWheel, 6),
        SLOT(IPlugView, onKeyDown, 7),
        SLOT(IPlugView, onKeyUp, 8),
        SLOT(IPlugView, getSize, 9),
        SLOT(IPlugView, onSize, 10),
        SLOT(IPlugView, onFocus, 11),
        SLOT(IPlugView, setFrame, 12),
        SLOT(IPlugView, canResize, 13),
        SLOT(IPlugView, checkSizeConstraint, 14),
        SLOT(IPlugFrame, resizeView, 3),
        SLOT(IPlugViewContentScaleSupport, setContentScaleFactor, 3),
        SLOT(IRunLoop, registerEventHandler, 3),
        SLOT(IRunLoop, unregisterEventHandler, 4),
        SLOT(IRunLoop, registerTimer, 5),
        SLOT(IRunLoop, unregisterTimer, 6),
        SLOT(IEventHandler, onFDIsSet, 3),
        SLOT(ITimerHandler, onTimer, 3),
    };
    // EXPECT rather than ASSERT, so one run reports every misplaced method, each named by its row.
    for (const Slot& s : slots)
        EXPECT_EQ(s.slot, s.expected) << s.method;
}

// Linux keeps each word big-endian; Windows keeps COM's GUID order, the first
// word and the halves of the second little-endian. The zero words of FUnknown
// read alike in both, and the text of the four words is the same.
TEST(Vst3Declarations, IdentifiersHaveTheSystemsByteOrder)
{
#if defined(_WIN32)
    // The same sixteen bytes as the other branch, but with bytes 0 to 3 reversed and the pairs 4-5
    // and 6-7 each swapped; bytes 8 to 15 are identical in both.
    const unsigned char component[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                         0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#else
    const unsigned char component[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                         0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#endif
    // Compares the raw storage of the declared identifier, so a declaration stored in the other
    // system's order fails here.
    EXPECT_EQ(std::memcmp(IComponent::kIid.bytes, component, 16), 0);
    // Only bytes 8 and 15 are nonzero, and the swaps touch only bytes 0 to 7, so one array holds
    // on both systems.
    const unsigned char unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(FUnknown::kIid.bytes, unknown, 16), 0);
    // Checked as text rather than bytes, so one expected string covers both systems without an
    // #if.
    EXPECT_EQ(vst3test::uidText(IEditController::kIid.bytes), "DCD7BBE37742448DA874AACC979C759E");
}

// COM's codes on Windows, small numbers elsewhere; success is 0 on both.
TEST(Vst3Declarations, ResultCodesAreTheSystems)
{
    // These two values are the same on every system, so they sit outside the #if.
    EXPECT_EQ(kResultOk, 0);
    EXPECT_EQ(kResultFalse, 1);
#if defined(_WIN32)
    // The Windows codes are negative as signed 32-bit values; casting to uint32 lets them be
    // compared with the unsigned hex constants.
    EXPECT_EQ(static_cast<uint32>(kNoInterface), 0x80004002u);
    EXPECT_EQ(static_cast<uint32>(kInvalidArgument), 0x80070057u);
    EXPECT_EQ(static_cast<uint32>(kNotImplemented), 0x80004001u);
#else
    EXPECT_EQ(kNoInterface, -1);
    EXPECT_EQ(kInvalidArgument, 2);
    EXPECT_EQ(kNotImplemented, 3);
#endif
}

// copyText(field, size, text) must write at most size bytes including the terminator, and must not
// split a multi-byte UTF-8 character. With size 5, "Tarnwell" keeps 4 bytes, giving "Tarn". With
// size 4, the infinity text has room for 3 bytes: the dash fits, but the 3-byte sign does not,
// leaving "-". A null text gives an empty string.
TEST(Vst3Text, FieldsAreCutAtCharacterBoundaries)
{
    // Each case: the source text (possibly null), the field size passed to copyText, and the
    // string expected in the field.
    struct Case {
        const char* text;
        std::size_t size;
        const char* expected;
    } cases[] = {
        {"Tarnwell", 64, "Tarnwell"},
        {"Tarnwell", 5, "Tarn"},
        {"-\xE2\x88\x9E", 4, "-"},  // "-∞" needs 5 bytes with its end
        {"-\xE2\x88\x9E", 5, "-\xE2\x88\x9E"},
        {nullptr, 4, ""},
    };
    for (const Case& c : cases) {
        char field[64];
        // The field is filled with 'x' first, so a missing terminator or a stray byte past the cut
        // shows up in the string comparison.
        std::memset(field, 'x', sizeof field);
        copyText(field, c.size, c.text);
        // Streams the size so that a failure names its case.
        EXPECT_STREQ(field, c.expected) << c.size;
    }
}

// The two conversions must invert each other for ASCII, a 3-byte character and a 4-byte one that
// becomes a UTF-16 surrogate pair. They must also report failure rather than produce broken or cut
// text.
TEST(Vst3Text, Utf8AndUtf16RoundTrip)
{
    for (const char* text : {"", "Hold", "-\xE2\x88\x9E", "Dark & Long", "\xF0\x9F\x8E\xB5 note"}) {
        TChar wide[128];
        // 128 units are enough for every text here, so this loop tests only the round trip, not
        // truncation.
        toUtf16(wide, 128, text);
        char back[64];
        // ASSERT ends the case when conversion fails, so back is never compared unset.
        ASSERT_TRUE(toUtf8(back, sizeof back, wide, 128)) << text;
        EXPECT_STREQ(back, text);
    }
    // Three units hold two characters and the terminator, so "abcdef" comes back as "ab".
    TChar wide[3];
    toUtf16(wide, 3, "abcdef");
    EXPECT_EQ(std::u16string(wide), u"ab");
    // A high surrogate followed by an ordinary character is not valid UTF-16, and toUtf8 must
    // refuse it.
    const TChar lone[] = {0xD800, 'a', 0};
    char out[16];
    EXPECT_FALSE(toUtf8(out, sizeof out, lone, 3));
    // Two bytes cannot hold "abc" and its terminator, so toUtf8 reports false here instead of
    // returning a cut string.
    EXPECT_FALSE(toUtf8(out, 2, u"abc", 3));
}

}  // namespace
