// Runs a host program as a shell command line and keeps what it printed.
#pragma once

#include <string>

namespace testhost {

struct CommandResult {
    int status = -1;     // the exit status; -1 when it did not exit by itself
    std::string output;  // standard output and standard error
};

CommandResult runCommand(const std::string& commandLine);

// A word quoted for the shell.
std::string shellQuoted(const std::string& word);

// A fresh folder for one test's files, removed with it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + "/" + name; }

private:
    std::string folder;
};

}  // namespace testhost
