// The settings kept between runs: the engine's saved state in a file of its
// own. Saving writes a new file beside the old one and renames it over, so
// that a crash or a full disk while saving leaves the last good state whole.
#pragma once

#include <string>

class Engine;

// $XDG_CONFIG_HOME/tarnwell/state, or ~/.config/tarnwell/state where
// XDG_CONFIG_HOME is unset or not absolute.
std::string defaultStatePath();

enum class StateLoad { loaded, missing, damaged };

// Reads the file into the engine. A missing file leaves the engine as it was;
// so does a damaged or unreadable one, and `why` then says what is wrong.
StateLoad readStateFile(const std::string& path, Engine& engine, std::string& why);

// Renames a damaged file to PATH.damaged (PATH.damaged-2, ... where that is
// taken: nothing is ever overwritten). The new name, or empty with `why`.
std::string setAside(const std::string& path, std::string& why);

// Saves the engine's state; false, with `why`, when the file could not be
// written (the old file is then as it was). It writes PATH.saving first.
bool writeStateFile(const std::string& path, const Engine& engine, std::string& why);

// Removes the PATH.saving a save killed midway left, unless a save under way
// (another tarnwell's on the same state) holds it.
void removeUnfinishedSave(const std::string& path);

// Whether the settings can be kept at PATH: an existing regular file (or a link
// to one) in a folder this user may write in, or a name to create one under.
// False, with `why`, for a folder, a device, a pipe or a place that is not
// writable, so that it is said before anything runs.
bool checkStatePlace(const std::string& path, std::string& why);

// Held while one tarnwell plays on a state: PATH.lock, locked, removed when
// released. A second tarnwell on the same state finds it held.
class StateLock {
public:
    enum Result { taken, held, failed };
    // Makes the state's folder if need be; `why` says what failed.
    Result take(const std::string& path, std::string& why);
    ~StateLock();

private:
    std::string lockPath;
    int fd = -1;
};
