// A file written under a temporary name in its final folder and renamed into
// place only on success, so a failed or interrupted run leaves no partial file;
// one killed outright leaves it to the next run into that folder, which removes it.
#pragma once

#include <string>

class TempFile {
public:
    // Creates the temporary file beside `target`, the file to be written
    // (`shown` is the name the user gave, for messages). Throws RenderError if
    // it cannot, naming the folder when the folder is the cause.
    TempFile(const std::string& shown, const std::string& target, bool overwrite);
    ~TempFile();  // removes the temporary file unless committed
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    // Hands the descriptor over to a writer that closes it.
    int releaseFd();
    // Renames the temporary file to the target; without `overwrite` it refuses
    // a target that has appeared meanwhile rather than replace it.
    void commit();

private:
    std::string shown_, target_, temp_;
    bool overwrite_;
    int fd_ = -1;
    int lockFd_ = -1;  // holds the lock that tells other runs this file is being written
    int slot_ = -1;
    bool committed_ = false;
};

// Removes every uncommitted temporary file when the process is interrupted.
void installTempFileCleanup();
