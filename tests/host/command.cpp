/*
 * Runs shell commands through popen with standard error joined to the output, reading until end of
 * file and taking the exit status from pclose; quotes words for the shell; makes mkdtemp folders
 * that are removed with their contents.
 */
#include "tests/host/command.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testhost {

CommandResult runCommand(const std::string& commandLine)
{
    CommandResult result;
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

std::string shellQuoted(const std::string& word)
{
    std::string quoted = "'";
    // A single quote ends the quoted run, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwell-test-XXXXXX").string();
    // On failure folder stays empty, which callers check through path().
    if (mkdtemp(pattern.data()))
        folder = pattern;
}

TempFolder::~TempFolder()
{
    if (!folder.empty())
        std::filesystem::remove_all(folder);
}

}  // namespace testhost
