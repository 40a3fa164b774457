/*
 * Writes moduleinfo.json as hand-built JSON text from what a factory reports: its factory record
 * first, then one PClassInfo2 record per counted class. Helpers copy each fixed-size char field up
 * to its NUL, escape it as a JSON string, turn flag bits into booleans and split the bar-separated
 * sub-categories into an array. uidText renders a 16-byte class ID as 32 hex digits.
 */
#include "vst3/module_info.h"

#include <cstdint>
#include <cstdio>

namespace vst3 {

namespace {

// A JSON string; the factory's texts are plain, but quotes, backslashes and
// control characters are escaped all the same.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A fixed-size text field of the factory's records, up to its NUL.
template <std::size_t n> std::string field(const char (&text)[n])
{
    std::size_t length = 0;
    // Stops at n when the field holds no NUL, so a full field is never read past its end.
    while (length < n && text[length])
        ++length;
    return std::string(text, length);
}

std::string flag(const char* name, bool on, bool last = false)
{
    // The last flag of an object takes no trailing comma, which keeps the JSON valid.
    return std::string("      ") + quoted(name) + ": " + (on ? "true" : "false") + (last ? "\n" : ",\n");
}

// "Fx|Reverb" as [ "Fx", "Reverb" ].
std::string subCategories(const std::string& text)
{
    std::string list = "[";
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t bar = text.find('|', start);
        const std::size_t end = bar == std::string::npos ? text.size() : bar;
        // A list longer than "[" already holds an item, so a comma goes first. For "Fx|Reverb":
        // bar is 2, giving "Fx" and start 3; no bar follows, end is 9, giving "Reverb". The result
        // is [ "Fx", "Reverb" ]. An empty text gives [].
        list += (list.size() > 1 ? ", " : " ") + quoted(text.substr(start, end - start));
        start = end + 1;
    }
    return list + (list.size() > 1 ? " ]" : "]");
}

}  // namespace

std::string uidText(const char* bytes)
{
    const auto byte = [bytes](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    const auto bigEndian = [&](int at) {
        return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    };
#if defined(_WIN32)
    // On Windows the first word is read little-endian, so bytes 01 02 03 04 give 0x04030201. The
    // second word is two little-endian halves. The last eight bytes are big-endian everywhere.
    const std::uint32_t l1 = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    const std::uint32_t l2 = (byte(4) | byte(5) << 8) << 16 | byte(6) | byte(7) << 8;
#else
    const std::uint32_t l1 = bigEndian(0), l2 = bigEndian(4);
#endif
    // 32 hex digits plus the NUL.
    char text[33];
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X", static_cast<unsigned>(l1), static_cast<unsigned>(l2),
                  static_cast<unsigned>(bigEndian(8)), static_cast<unsigned>(bigEndian(12)));
    return text;
}

std::string moduleInfoJson(IPluginFactory2* factory, const std::string& name, const std::string& version)
{
    PFactoryInfo info{};
    // The result is not checked: a zeroed record gives empty strings and false flags.
    factory->getFactoryInfo(&info);
    std::string json = "{\n  \"Name\": " + quoted(name) + ",\n  \"Version\": " + quoted(version) +
                       ",\n  \"Factory Info\": {\n    \"Vendor\": " + quoted(field(info.vendor)) +
                       ",\n    \"URL\": " + quoted(field(info.url)) +
                       ",\n    \"E-Mail\": " + quoted(field(info.email)) + ",\n    \"Flags\": {\n" +
                       flag("Unicode", info.flags & PFactoryInfo::kUnicode) +
                       flag("Classes Discardable", info.flags & PFactoryInfo::kClassesDiscardable) +
                       flag("Component Non Discardable", info.flags & PFactoryInfo::kComponentNonDiscardable, true) +
                       "    }\n  },\n  \"Compatibility\": [],\n  \"Classes\": [";

    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
        PClassInfo2 c{};
        factory->getClassInfo2(i, &c);
        json += std::string(i == 0 ? "\n" : ",\n") + "    {\n      \"CID\": " + quoted(uidText(c.cid)) +
                ",\n      \"Category\": " + quoted(field(c.category)) + ",\n      \"Name\": " + quoted(field(c.name)) +
                ",\n      \"Vendor\": " + quoted(field(c.vendor)) +
                ",\n      \"Version\": " + quoted(field(c.version)) +
                ",\n      \"SDKVersion\": " + quoted(field(c.sdkVersion)) +
                ",\n      \"Sub Categories\": " + subCategories(field(c.subCategories)) +
                ",\n      \"Class Flags\": " + std::to_string(c.classFlags) +
                ",\n      \"Cardinality\": " + std::to_string(c.cardinality) + ",\n      \"Snapshots\": []\n    }";
    }
    // With no classes the array closes on its own line as [].
    return json + (count > 0 ? "\n  ]\n}\n" : "]\n}\n");
}

}  // namespace vst3
