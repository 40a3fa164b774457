/*
 * Keeps whether the panel shows as one word in a file; writing truncates the file and writes the
 * word on a line of its own.
 */
#include "standalone/panel_setting.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

constexpr char kShown[] = "shown";
constexpr char kHidden[] = "hidden";

}  // namespace

bool readPanelShown(const std::string& path)
{
    std::ifstream in(path);
    std::string word;
    // An unreadable file, an empty file or any word other than "shown" reads as hidden.
    return static_cast<bool>(in >> word) && word == kShown;
}

bool writePanelShown(const std::string& path, bool shown, std::string& why)
{
    std::ofstream out(path, std::ios::trunc);
    out << (shown ? kShown : kHidden) << '\n';
    // close() flushes, so a failed write shows in the stream's state.
    out.close();
    if (!out) {
        why = "could not save the panel's place to " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
