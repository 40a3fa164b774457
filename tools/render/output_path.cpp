/*
 * Decides which path a render is written to. outputTarget follows OUTPUT's symbolic links through
 * followLinks, which uses folderOf to resolve relative link targets. It then refuses a folder, the
 * input itself, or an existing file without overwrite, in that order, so naming the input is
 * reported even with --overwrite. "-" skips every file check and is refused only when standard
 * output is a terminal.
 */
#include "tools/render/output_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "words/render_error.h"

namespace {

// As many links as the kernel follows before it gives up (ELOOP).
const int kMaxLinks = 40;

}  // namespace

std::string followLinks(const std::string& output)
{
    std::string path = output;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat st { };
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // A link whose lstat size is 0 still gets a 4096-byte buffer.
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, 0);
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
        if (n < 0)
            throw RenderError("cannot write '" + output + "': " + std::strerror(errno));
        // readlink writes no terminating zero, so the string is built from its returned length n.
        const std::string target(buffer.data(), static_cast<size_t>(n));
        // A relative target counts from the link's own folder: link out/a.wav pointing to b.wav
        // leads to out/b.wav.
        path = target.front() == '/' ? target : folderOf(path) + target;
    }
    throw RenderError("cannot write '" + output + "': too many symbolic links");
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string outputTarget(const std::string& output, const std::string& input, bool overwrite)
{
    if (output == "-") {
        if (isatty(STDOUT_FILENO))
            throw RenderError("standard output is a terminal: redirect it, or name an OUTPUT file");
        return output;
    }
    const std::string target = followLinks(output);
    struct stat out { };
    // Nothing exists there yet, so the target is a new file and may be written.
    if (stat(target.c_str(), &out) != 0)
        return target;
    if (S_ISDIR(out.st_mode))
        throw RenderError("cannot write '" + output + "': it is a folder");
    struct stat in { };
    if (!input.empty() && stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw RenderError("'" + output + "' is the input file; give another OUTPUT");
    if (!overwrite)
        throw RenderError("'" + output + "' exists; add --overwrite (-y) to replace it");
    return target;
}
