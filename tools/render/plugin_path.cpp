/*
 * Finds the plug-in file a render loads. A path given by the user is checked for existence, with a
 * bare name made relative to the current folder. Without one, a fixed list of places is tried in
 * order, each resolved against the running program's folder or $HOME, and the first existing file
 * wins. The same list, laid out in two columns, is what defaultPluginPlaces reports.
 */
#include "tools/render/plugin_path.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "words/render_error.h"

namespace {

// Relative to the program's folder, or to $HOME for a place starting with "~/".
struct Place {
    const char* path;
    const char* said;
};
// The order here is the search order, and the first existing file wins.
const Place kPlaces[] = {
    {"Tarnwell.so", "beside this program (a build folder)"},
    {"../lib/vst/Tarnwell.so", "from this program's folder (/usr/lib/vst for /usr/bin)"},
    {"~/.vst/Tarnwell.so", "a user's own install"},
};

std::string programFolder()
{
    // readlink writes no terminator and returns the length, so the string is cut to that length;
    // on failure it becomes empty and the folder falls back to ".".
    std::string self(PATH_MAX + 1, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), PATH_MAX);
    self.resize(n > 0 ? static_cast<size_t>(n) : 0);
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

std::string resolve(const Place& place)
{
    const std::string path = place.path;
    if (path.rfind("~/", 0) != 0)
        return programFolder() + "/" + path;
    const char* home = std::getenv("HOME");
    // "~/.vst/Tarnwell.so" drops only the tilde, giving $HOME + "/.vst/Tarnwell.so"; with no HOME
    // the result is empty.
    return home ? std::string(home) + path.substr(1) : std::string();
}

}  // namespace

const std::vector<std::string>& defaultPluginPlaces()
{
    // Built once: the longest path, "../lib/vst/Tarnwell.so" at 22 characters, sets the column at
    // 24, so "Tarnwell.so" gets 13 spaces.
    static const std::vector<std::string> places = [] {
        // What each place is, in a column two spaces past the longest path.
        size_t column = 0;
        for (const Place& p : kPlaces)
            column = std::max(column, std::strlen(p.path) + 2);
        std::vector<std::string> said;
        for (const Place& p : kPlaces)
            said.push_back(std::string(p.path) + std::string(column - std::strlen(p.path), ' ') + p.said);
        return said;
    }();
    return places;
}

std::string pluginPath(const std::string& given)
{
    if (!given.empty()) {
        // dlopen looks a bare name up in the system's library folders, never here.
        const std::string path = given.find('/') == std::string::npos ? "./" + given : given;
        // F_OK tests only that the file exists; whether it loads is left to dlopen.
        if (access(path.c_str(), F_OK) != 0)
            throw RenderError("cannot load plug-in '" + given + "': there is no such file");
        return path;
    }
    std::string looked;
    for (const Place& p : kPlaces) {
        const std::string path = resolve(p);
        if (!path.empty() && access(path.c_str(), F_OK) == 0)
            return path;
        // A place whose $HOME is unset is listed by its written form, since it has no resolved
        // path.
        looked += (looked.empty() ? "" : ", ") + (path.empty() ? std::string(p.path) : path);
    }
    throw RenderError("no Tarnwell.so found: looked for " + looked +
                      "; install Tarnwell, or name a VST 2 plug-in with --plugin PATH");
}
