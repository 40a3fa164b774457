#include "tools/render/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <set>

#include "tools/render/output_path.h"
#include "tools/render/progress.h"
#include "words/render_error.h"

namespace {

// The temporary names alive right now, for the signal handler (which may only
// use async-signal-safe calls, hence fixed storage and lock-free flags). Jobs
// on several threads claim slots at once.
const int kMaxLive = 64;
char gLive[kMaxLive][4096];
std::atomic<bool> gLiveUsed[kMaxLive];
static_assert(std::atomic<bool>::is_always_lock_free);

int track(const std::string& temp)
{
    if (temp.size() >= sizeof gLive[0])
        return -1;
    for (int i = 0; i < kMaxLive; ++i) {
        bool expected = false;
        if (gLiveUsed[i].load() || !gLiveUsed[i].compare_exchange_strong(expected, true))
            continue;
        // Claimed but not yet filled: the handler may see a stale name, which unlink ignores.
        std::memcpy(gLive[i], temp.c_str(), temp.size() + 1);
        return i;
    }
    return -1;
}

void onSignal(int sig)
{
    for (int i = 0; i < kMaxLive; ++i)
        if (gLiveUsed[i].load())
            unlink(gLive[i]);
    signal(sig, SIG_DFL);
    raise(sig);
}

// Why a new file cannot be made in the folder, with the folder named where it is the cause.
std::string cannotCreate(const std::string& shown, const std::string& folder, int error)
{
    const std::string name = folder.empty()      ? std::string(".")
                             : folder.size() > 1 ? folder.substr(0, folder.size() - 1)
                                                 : folder;
    const std::string head = "cannot write '" + shown + "': ";
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return head + "the folder '" + name + "' is not writable (" + std::strerror(error) + ")";
    case ENOENT: {
        // Some folders exist and still make no files (/proc): the same error as a missing one.
        struct stat st { };
        if (stat((folder.empty() ? "." : folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return head + "the folder '" + name + "' exists but cannot be written: it takes no new files";
        return head + "the folder '" + name + "' does not exist";
    }
    case ENOTDIR:
        return head + "'" + name + "' is not a folder";
    default:
        return head + std::strerror(error);
    }
}

// ".NAME.partial-XXXXXX": the temporary names this tool makes.
const char kPartial[] = ".partial-";
const size_t kUniqueLength = 6;

bool isPartialName(const std::string& name)
{
    const auto at = name.rfind(kPartial);
    return name.size() > 1 && name[0] == '.' && at != std::string::npos && at > 1 &&
           name.size() == at + sizeof kPartial - 1 + kUniqueLength;
}

// Removes the temporary files in `folder` that no render is writing: a writer holds
// a lock on its file for as long as it lives, which the system lets go of however
// the writer ends, also on SIGKILL. Each folder is looked through once in a run.
void removeAbandoned(const std::string& folder)
{
    static std::mutex lock;
    static std::set<std::string> seen;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!seen.insert(folder).second)
            return;
    }
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::string removed;
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string path = folder + entry->d_name;
        if (!isPartialName(entry->d_name))
            continue;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened { };
        struct stat named { };
        // Still the file of that name, a plain file, and no one's: then it is left over.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev &&
            unlink(path.c_str()) == 0) {
            removed += (count++ == 0 ? "'" : ", '") + path + "'";
        }
        close(fd);
    }
    closedir(dir);
    if (count > 0)
        say(stderr, "note: removed " + std::to_string(count) + " unfinished file" + (count == 1 ? "" : "s") +
                        " left by an earlier render that was killed: " + removed);
}

}  // namespace

void installTempFileCleanup()
{
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    signal(SIGHUP, onSignal);
}

TempFile::TempFile(const std::string& shown, const std::string& target, bool overwrite)
    : shown_(shown), target_(target), overwrite_(overwrite)
{
    const std::string folder = folderOf(target);
    const std::string base = target.substr(folder.size());
    struct stat st { };
    if (base.empty() || (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        throw RenderError("cannot write '" + shown + "': it is a folder");
    removeAbandoned(folder);
    // Locked from the start, so that another run's clean-up passes it by; one that
    // took it in the moment before the lock has removed it, and another is made.
    for (;;) {
        std::string pattern = folder + "." + base + kPartial + "XXXXXX";
        fd_ = mkstemp(pattern.data());
        if (fd_ < 0)
            throw RenderError(cannotCreate(shown, folder, errno));
        // A folder whose file system has no locks keeps its files unlocked, and no run removes them.
        struct stat made { };
        if (flock(fd_, LOCK_EX) != 0 || (fstat(fd_, &made) == 0 && made.st_nlink > 0)) {
            temp_ = pattern;
            break;
        }
        close(fd_);
    }
    // The lock lives as long as any descriptor of the file is open: this one is kept
    // until the file is renamed or removed, whoever closes the writer's.
    lockFd_ = dup(fd_);
    // mkstemp makes the file private; give it the permissions of the file it
    // replaces, or those a new file would get.
    if (stat(target.c_str(), &st) == 0) {
        fchmod(fd_, st.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
    slot_ = track(temp_);
}

TempFile::~TempFile()
{
    if (fd_ >= 0)
        close(fd_);
    if (!committed_)
        unlink(temp_.c_str());
    if (lockFd_ >= 0)
        close(lockFd_);
    if (slot_ >= 0)
        gLiveUsed[slot_].store(false);
}

int TempFile::releaseFd()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void TempFile::commit()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    const unsigned flags = overwrite_ ? 0 : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), flags) != 0) {
        if (errno == EEXIST)
            throw RenderError("'" + shown_ + "' appeared while rendering; add --overwrite (-y) to replace it");
        throw RenderError("cannot write '" + shown_ + "': " + std::strerror(errno));
    }
    committed_ = true;
}
