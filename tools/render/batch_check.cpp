/*
 * Checks every file a run will touch before anything is rendered. In a batch, each output's format
 * must be known, and no output may be one of the run's inputs or another job's output. --plot must
 * be neither an input nor an output, in single renders too. Files are compared as FileId: by
 * device and inode when both exist, otherwise by a path whose folder has been resolved through
 * realpath. makeOutDir then creates --out-dir when it is missing.
 */
#include "tools/render/batch_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tools/render/audio_sink.h"
#include "tools/render/output_path.h"
#include "tools/render/progress.h"
#include "words/render_error.h"

namespace {

// A file as the system knows it: by device and inode when it exists, else by
// the plain absolute path it would get.
struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
};

std::string absolutePath(const std::string& path)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

FileId identify(const std::string& path)
{
    FileId id;
    // Following links first means that a link to an input shares that input's device and inode,
    // and so matches it.
    const std::string target = followLinks(path);
    struct stat st { };
    if (stat(target.c_str(), &st) == 0) {
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    }
    // The folder through its links, so that two spellings of one folder agree.
    const std::string folder = folderOf(target);
    std::vector<char> real(PATH_MAX + 1, 0);
    // For a file that does not exist yet, its folder is resolved through realpath and the rest of
    // the name is appended; if the folder cannot be resolved either, a lexically normalised
    // absolute path is used.
    if (realpath(folder.empty() ? "." : folder.c_str(), real.data()))
        id.path = std::string(real.data()) + "/" + target.substr(folder.size());
    else
        id.path = absolutePath(target);
    return id;
}

bool same(const FileId& a, const FileId& b)
{
    // An existing file never equals a missing one; two missing files match only when their paths
    // are equal.
    if (a.exists && b.exists)
        return a.dev == b.dev && a.ino == b.ino;
    return !a.exists && !b.exists && a.path == b.path;
}

bool isFile(const std::string& name)
{
    // An empty name and "-" stand for no file and for standard input or output, so they take part
    // in no comparison.
    return !name.empty() && name != "-";
}

}  // namespace

void checkOutputs(const Options& o)
{
    // A batch needs two jobs or more; the per-output checks below run only then.
    const bool batch = o.jobs.size() > 1;
    std::vector<FileId> inputs(o.jobs.size()), outputs(o.jobs.size());
    for (size_t i = 0; i < o.jobs.size(); ++i) {
        if (isFile(o.jobs[i].input))
            inputs[i] = identify(o.jobs[i].input);
        if (isFile(o.jobs[i].output))
            outputs[i] = identify(o.jobs[i].output);
    }
    // A single render refuses its own input as output itself, with the usual line.
    for (size_t i = 0; batch && i < o.jobs.size(); ++i) {
        if (!isFile(o.jobs[i].output))
            continue;
        try {
            checkOutputFormat(o.jobs[i].output, o.format);
        } catch (const RenderError& e) {
            throw RenderError(std::string(e.what()) + " (the output for '" + o.jobs[i].input +
                              "'); nothing was written");
        }
        for (size_t k = 0; k < o.jobs.size(); ++k) {
            // Only inputs that exist are compared, and i == k gets its own message, since the
            // clash is then within one job.
            if (!isFile(o.jobs[k].input) || !inputs[k].exists || !same(outputs[i], inputs[k]))
                continue;
            const std::string whose = "the output for '" + o.jobs[i].input + "'";
            throw RenderError(i == k
                                  ? "'" + o.jobs[i].output + "' (" + whose +
                                        ") is that input itself; nothing was written: use another --out-dir or --format"
                                  : "'" + o.jobs[i].output + "' (" + whose + ") is the input '" + o.jobs[k].input +
                                        "' of this batch; nothing was written: use another --out-dir or --format");
        }
        // Comparing only with earlier jobs reports each clashing pair once.
        for (size_t k = 0; k < i; ++k)
            if (isFile(o.jobs[k].output) && same(outputs[i], outputs[k]))
                throw RenderError("'" + o.jobs[k].input + "' and '" + o.jobs[i].input + "' would both be written to '" +
                                  o.jobs[i].output + "'; nothing was written: rename one, or render them apart");
    }
    if (o.plot.empty())
        return;
    const FileId plot = identify(o.plot);
    for (size_t i = 0; i < o.jobs.size(); ++i) {
        if (isFile(o.jobs[i].output) && same(plot, outputs[i]))
            throw RenderError("--plot '" + o.plot + "' is the output file '" + o.jobs[i].output +
                              "': give the plot a name of its own");
        if (isFile(o.jobs[i].input) && inputs[i].exists && same(plot, inputs[i]))
            throw RenderError("--plot '" + o.plot + "' is the input file '" + o.jobs[i].input +
                              "': give the plot a name of its own");
    }
}

void makeOutDir(const Options& o)
{
    if (o.outDir.empty())
        return;
    struct stat st { };
    // An existing path is accepted only if it is a folder; create_directories also makes any
    // missing parent folders.
    if (stat(o.outDir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            throw RenderError("--out-dir '" + o.outDir + "' is not a folder");
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(o.outDir, error);
    if (error)
        throw RenderError("cannot make the folder '" + o.outDir + "' for --out-dir: " + error.message());
    if (!o.quiet)
        say(stderr, "note: made the folder '" + o.outDir + "'");
}
