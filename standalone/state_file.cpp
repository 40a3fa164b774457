#include "standalone/state_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine.h"

namespace {

// A state is a few kilobytes; anything much larger is not one.
constexpr std::size_t kMaxStateBytes = 1 << 20;

std::string errorText(int error)
{
    return std::strerror(error);
}

// Makes the folder and its parents, as mkdir -p.
bool makeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    struct stat st { };
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const auto slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash)))
        return false;
    return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The one name a save writes under before it renames the file into place, so
// that what a save killed midway leaves is known for ours at the next start.
std::string temporaryPath(const std::string& path)
{
    return path + ".saving";
}

// Whether the open file is still the one of that name.
bool stillNamed(int fd, const std::string& path)
{
    struct stat opened { };
    struct stat named { };
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// The temporary file, open and locked: two saves of one state (two tarnwells
// sharing it) take turns, and the clean-up at start passes a save under way by.
// While this save waited, the one before may have renamed the file into place:
// it is the state then, and the save makes a new one.
int openTemporary(const std::string& temporary)
{
    for (;;) {
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A file system without locks: saves cannot take turns there.
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || stillNamed(fd, temporary))
            return fd;
        close(fd);
    }
}

}  // namespace

std::string defaultStatePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home && home[0] ? home : ".") + "/.config";
    }
    return folder + "/tarnwell/state";
}

StateLoad readStateFile(const std::string& path, Engine& engine, std::string& why)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return StateLoad::missing;
        why = errorText(errno);
        return StateLoad::damaged;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    ssize_t n = 0;
    while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > kMaxStateBytes)
            break;
    }
    const int readError = n < 0 ? errno : 0;
    close(fd);
    if (readError != 0) {
        why = errorText(readError);
        return StateLoad::damaged;
    }
    if (!engine.loadState(bytes.data(), bytes.size())) {
        why = "not a Tarnwell state this version reads";
        return StateLoad::damaged;
    }
    return StateLoad::loaded;
}

std::string setAside(const std::string& path, std::string& why)
{
    for (int i = 1; i < 1000; ++i) {
        const std::string name = path + ".damaged" + (i == 1 ? "" : "-" + std::to_string(i));
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
            return name;
        if (errno != EEXIST) {
            why = errorText(errno);
            return "";
        }
    }
    why = "too many set-aside copies already";
    return "";
}

bool writeStateFile(const std::string& path, const Engine& engine, std::string& why)
{
    const std::vector<std::uint8_t> bytes = engine.saveState();
    const std::string folder = folderOf(path);
    if (!makeFolders(folder)) {
        why = "cannot make the folder " + folder + ": " + errorText(errno);
        return false;
    }
    const std::string temporary = temporaryPath(path);
    const int fd = openTemporary(temporary);
    if (fd < 0) {
        why = errorText(errno);
        return false;
    }
    // Whole on disk before it takes the old file's name; closed (and so
    // unlocked) only once renamed.
    const bool written =
        ftruncate(fd, 0) == 0 && writeAll(fd, bytes.data(), bytes.size()) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        why = errorText(errno);
        unlink(temporary.c_str());
        close(fd);
        return false;
    }
    close(fd);
    // The rename itself made lasting.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void removeUnfinishedSave(const std::string& path)
{
    const std::string temporary = temporaryPath(path);
    const int fd = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st { };
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && stillNamed(fd, temporary))
        unlink(temporary.c_str());
    close(fd);
}

bool checkStatePlace(const std::string& path, std::string& why)
{
    struct stat st { };
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = std::string(S_ISDIR(st.st_mode)                          ? "a folder"
                              : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                              : S_ISFIFO(st.st_mode)                       ? "a pipe"
                                                                           : "no regular file") +
                  ", not a file to keep the settings in";
            return false;
        }
        // A save writes beside the file and renames it over.
        if (access(path.c_str(), R_OK) != 0 || access(folderOf(path).c_str(), W_OK | X_OK) != 0) {
            why = "cannot be read and replaced here (" + errorText(errno) + ")";
            return false;
        }
        return true;
    }
    // The folders missing are made at the first save: the nearest one there must take them.
    std::string folder = path;
    do {
        if ((errno != ENOENT && errno != ENOTDIR) || folder == "/" || folder == ".") {
            why = errorText(errno);
            return false;
        }
        folder = folderOf(folder);
    } while (stat(folder.c_str(), &st) != 0);
    if (!S_ISDIR(st.st_mode)) {
        why = folder + " is not a folder";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        why = "cannot write in " + folder + " (" + errorText(errno) + ")";
        return false;
    }
    return true;
}

StateLock::Result StateLock::take(const std::string& path, std::string& why)
{
    const std::string folder = folderOf(path);
    if (!makeFolders(folder)) {
        why = "cannot make the folder " + folder + ": " + errorText(errno);
        return failed;
    }
    const std::string name = path + ".lock";
    for (;;) {
        const int opened = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (opened < 0) {
            why = errorText(errno);
            return failed;
        }
        if (flock(opened, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(opened);
            if (error == EWOULDBLOCK)
                return held;
            why = errorText(error);
            return failed;
        }
        // The one before may have removed it between the open and the lock: a new one then.
        if (stillNamed(opened, name)) {
            fd = opened;
            lockPath = name;
            return taken;
        }
        close(opened);
    }
}

StateLock::~StateLock()
{
    if (fd < 0)
        return;
    unlink(lockPath.c_str());
    close(fd);
}
