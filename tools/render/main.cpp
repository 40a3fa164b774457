// tarnwell-render: renders audio through a VST 2 plug-in offline, as a host would.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tarnwell_identity.h"

#include "tools/render/batch_check.h"
#include "tools/render/listing.h"
#include "tools/render/midi_file.h"
#include "tools/render/options.h"
#include "tools/render/plot.h"
#include "tools/render/plugin.h"
#include "tools/render/plugin_path.h"
#include "tools/render/progress.h"
#include "tools/render/render_job.h"
#include "tools/render/temp_file.h"
#include "words/names.h"
#include "words/param_value.h"
#include "words/render_error.h"

namespace {

const double kListRate = 44100.0;

// "unknown option --wet (did you mean --param WetLevel=0.5 or --param "Wet Sw=0.5"?)":
// an option no known one is near may be a parameter of the plug-in. A value the
// parameter would refuse is not suggested ("--param RoomSize=VALUE").
std::string unknownOption(const Options& o)
{
    std::string near;
    try {
        Plugin plugin(pluginPath(o.plugin), kListRate, o.blockFrames);
        const std::vector<std::string> names = plugin.paramNames();
        const std::vector<std::string> meant = closestNames(o.unknownOption.substr(2), names);
        for (size_t i = 0; i < meant.size(); ++i) {
            std::string value = o.unknownValue.empty() ? "VALUE" : o.unknownValue;
            try {
                parameterValue(plugin, findName(meant[i], names), value);
            } catch (const RenderError&) {
                value = "VALUE";
            }
            const std::string setting = meant[i] + "=" + value;
            near += (i == 0                  ? " (did you mean "
                     : i + 1 == meant.size() ? " or "
                                             : ", ") +
                    std::string("--param ") +
                    (setting.find(' ') == std::string::npos ? setting : "\"" + setting + "\"");
        }
    } catch (const RenderError&) {
        // Without the plug-in there are no names to offer.
    }
    return "unknown option " + o.unknownOption + (near.empty() ? "" : near + "?)") + " (see --help)";
}

int run(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tarnwell-render %s\n", TARNWELL_VERSION);
        return 0;
    }
    if (!options.unknownOption.empty())
        throw RenderError(unknownOption(options));
    if (options.list) {
        Plugin plugin(pluginPath(options.plugin), kListRate, options.blockFrames);
        if (options.program)
            plugin.setProgram(plugin.findProgram(*options.program));
        for (const auto& [name, value] : options.params) {
            const int index = plugin.findParameter(name);
            plugin.setParameter(index, parameterValue(plugin, index, value));
        }
        printList(plugin, options.json);
        return 0;
    }
    // Nothing is written before the whole run is known to write only where it may.
    checkOutputs(options);
    // A bare number is a peak; one who may have meant a loudness is told how to write it, once for the run.
    if (options.normalize && !options.normalize->loudnessLike.empty() && !options.quiet) {
        const std::string& level = options.normalize->loudnessLike;
        say(stderr, "note: --normalize " + level + " is a sample peak of " + level + " dBFS; a loudness is written " +
                        level + "LUFS");
    }
    const std::vector<TimedMidi> midi = options.midi.empty() ? std::vector<TimedMidi>() : readMidiFile(options.midi);
    makeOutDir(options);
    if (options.jobs.size() == 1) {
        renderJob(options, options.jobs[0], midi);
        return 0;
    }
    // A batch: each job on its own; one that fails is reported and the others go on.
    BatchProgress progress(options.jobs.size(), !options.quiet);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
        for (size_t i; (i = next++) < options.jobs.size();) {
            try {
                renderJob(options, options.jobs[i], midi);
            } catch (const std::exception& e) {
                say(stderr, std::string("tarnwell-render: ") + e.what());
                failed = true;
            }
            progress.done();
        }
    };
    std::vector<std::thread> workers;
    for (int j = 1; j < std::min<int>(options.parallelJobs, static_cast<int>(options.jobs.size())); ++j)
        workers.emplace_back(worker);
    worker();
    for (auto& w : workers)
        w.join();
    return failed ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    installTempFileCleanup();
    int status = 2;
    try {
        status = run(argc, argv);
    } catch (const RenderError& e) {
        std::fprintf(stderr, "tarnwell-render: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tarnwell-render: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwell-render: %s\n", e.what());
    }
    releasePlotFonts();
    return status;
}
