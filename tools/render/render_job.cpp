#include "tools/render/render_job.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/render/audio_sink.h"
#include "tools/render/audio_source.h"
#include "tools/render/demo_signal.h"
#include "tools/render/levels.h"
#include "tools/render/output_path.h"
#include "tools/render/output_stage.h"
#include "tools/render/plot.h"
#include "tools/render/plugin.h"
#include "tools/render/plugin_path.h"
#include "tools/render/progress.h"
#include "tools/render/render.h"
#include "tools/render/resample.h"
#include "words/display_text.h"
#include "words/names.h"
#include "words/param_value.h"
#include "words/render_error.h"

namespace {

const double kTunedRate = 44100.0;
const double kDemoRate = 44100.0;
// How long the output stays below -90 dBFS before the automatic tail ends:
// longer than the longest pre-delay, during which a wet-only output may be silent.
const double kQuietSeconds = 0.5;
// Where the suggestion for a peak beyond full scale puts it.
const double kHeadroomDb = 1.0;
// --normalize to a loudness: tries at a refined gain until the output as written is this
// near the level; a miss by more than kLoudnessReported is warned of.
const double kLoudnessTolerance = 0.05;
const double kLoudnessReported = 0.1;
const int kMaxLoudnessTries = 6;

// The switches through which MIDI acts on Tarnwell: notes hold the tank, the
// modulation wheel sets the size, notes gate the wet level.
const char* const kMidiSwitches[] = {"MHold Sw", "MSize Sw", "MLevelSw"};

// The note on the rate is said once in a run, also of a batch.
std::atomic<bool> gRateNoted{false};

std::string seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

// The index of the parameter with this name, or -1.
int parameterNamed(Plugin& plugin, const std::string& name)
{
    std::vector<std::string> names;
    for (int i = 0; i < plugin.numParams(); ++i)
        names.push_back(plugin.paramName(i));
    return findName(name, names);
}

// Whether the tank is held: the effect's Mode shows Hold (also when a MIDI note holds it).
bool held(Plugin& plugin)
{
    const int mode = parameterNamed(plugin, "Mode");
    return mode >= 0 && nameKey(plugin.paramDisplay(mode)) == "hold";
}

// "Mode=Hold", "PreDelay=100 ms": a parameter as the plug-in shows it now; the
// label goes only with a number ("Hold", not "Hold mode").
std::string shownSetting(Plugin& plugin, int index)
{
    const std::string shown = plugin.paramDisplay(index);
    const std::string label = printableText(plugin.paramLabel(index));
    double number = 0;
    const bool withLabel = !label.empty() && displayedNumber(shown, number);
    return printableText(plugin.paramName(index)) + "=" + cleanDisplay(shown) + (withLabel ? " " + label : "");
}

// The same for a value the parameter is not at now; it is put back.
std::string shownSetting(Plugin& plugin, int index, float value)
{
    const float saved = plugin.getParameter(index);
    plugin.setParameter(index, value);
    const std::string text = shownSetting(plugin, index);
    plugin.setParameter(index, saved);
    return text;
}

std::string secondsShort(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}

class JobRenderer {
public:
    JobRenderer(const Options& options, const Job& job, const std::vector<TimedMidi>& midi)
        : o_(options), job_(job), midi_(midi)
    {
    }

    void run()
    {
        const bool demo = job_.input.empty();
        source_ = demo ? makeDemoSignal(kDemoRate) : openInputFile(job_.input);
        renderSource_ = source_.get();
        rate_ = source_->sampleRate();
        format_ = chooseOutputFormat(job_.output, o_.format, o_.subtype, static_cast<int>(rate_));
        // Every refusal comes before the render, so that no time is spent on a file that cannot be written.
        const std::string target = outputTarget(job_.output, job_.input, o_.overwrite);
        const std::string plotTarget = o_.plot.empty() ? "" : outputTarget(o_.plot, job_.input, o_.overwrite);

        // The longest the output can be: its format must be able to hold that (issue 24: >4 GiB).
        {
            const double tailSeconds = o_.tailSeconds ? *o_.tailSeconds : o_.maxTailSeconds;
            const int64_t longest = source_->frames() + std::llround(tailSeconds * rate_) + 1;
            std::string longNote;
            format_ = formatForLength(format_, longest, job_.output, longNote);
            if (!longNote.empty())
                note(longNote);
        }
        if (o_.normalize && o_.normalize->measure == Normalize::kLoudness && rate_ < kLoudnessMinRate) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "cannot normalize '%s' to a loudness at %.0f Hz: loudness is measured "
                          "from %.0f Hz up (--normalize -1 sets a peak)",
                          job_.output.c_str(), rate_, kLoudnessMinRate);
            throw RenderError(text);
        }
        renderRate_ = o_.tunedRate ? kTunedRate : rate_;
        if (renderRate_ != rate_)
            tuneInput();
        pluginPath_ = pluginPath(o_.plugin);
        auto plugin = load();
        resolve(*plugin);
        checkMidiCanAct(*plugin);
        effectName_ = printableText(plugin->effectName());
        // Said of every plug-in alike: the renderer cannot tell which ones keep their tuning at other rates.
        if (renderRate_ != kTunedRate && !o_.quiet && !gRateNoted.exchange(true))
            note("note: " + (o_.jobs.size() > 1 ? "'" + job_.input + "'" : std::string("the input")) + " is at " +
                 std::to_string(static_cast<int>(rate_)) +
                 " Hz and the plug-in runs at that rate; an effect tuned for 44100 Hz that keeps its delays, room "
                 "and filters as they are at other rates, as Tarnwell does, then sounds " +
                 (rate_ > kTunedRate ? "shorter and brighter" : "longer and darker") +
                 " (--tuned-rate renders at 44100 Hz)" + (o_.jobs.size() > 1 ? "; said once for the batch" : ""));

        TailPolicy tail;
        if (o_.tailSeconds)
            tail.frames = std::llround(*o_.tailSeconds * renderRate_);
        tail.maxFrames = std::llround(o_.maxTailSeconds * renderRate_);
        tail.quietFrames = std::llround(kQuietSeconds * renderRate_);
        // Opened first: a format the file cannot take is refused before any rendering.
        auto sink = std::make_unique<AudioSink>(job_.output, target, o_.overwrite, format_, static_cast<int>(rate_));
        double gainDb = o_.gainDb;
        if (o_.normalize) {
            // The render is deterministic: measure once, then render at the gain that meets the level.
            gainDb = 0;
            const Levels first = measure(*plugin, tail, gainDb);
            gainDb = normalizingGain(first, gainDb);
            plugin = load();
        }
        // Written at that gain and measured as written; loudness gating moves with the level, so
        // a loudness that misses is met by another try at a refined gain.
        std::unique_ptr<PlotRecorder> recorder;
        std::unique_ptr<LevelMeter> meter;
        RenderResult result;
        Clipping clipping;
        for (int attempt = 1;; ++attempt) {
            if (!o_.plot.empty())
                recorder = std::make_unique<PlotRecorder>(rate_);
            meter = std::make_unique<LevelMeter>(rate_);
            const float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
            OutputStage out(gain, format_, *meter, sink.get(), recorder.get());
            tail.gain = gain;
            result = pass(*plugin, tail, out);
            clipping = out.clipping();
            if (!o_.normalize || o_.normalize->measure == Normalize::kPeak)
                break;
            const double missedBy = o_.normalize->level - meter->levels().loudness;
            if (std::fabs(missedBy) <= kLoudnessTolerance || attempt == kMaxLoudnessTries) {
                if (std::fabs(missedBy) > kLoudnessReported) {
                    char text[96];
                    std::snprintf(text, sizeof text, " reached %.1f LUFS, not %.1f LUFS, after %d tries",
                                  meter->levels().loudness, o_.normalize->level, attempt);
                    warn("warning: '" + job_.output + "'" + text);
                }
                break;
            }
            gainDb = normalizingGain(meter->levels(), gainDb);
            sink = std::make_unique<AudioSink>(job_.output, target, o_.overwrite, format_, static_cast<int>(rate_));
            renderSource_->rewind();
            plugin = load();
        }

        std::unique_ptr<TempFile> plot;
        if (recorder) {
            const std::string what = demo ? std::string("demo signal") : job_.input;
            plot = drawPlot(o_.plot, plotTarget, o_.overwrite, *recorder,
                            {atOutputRate(result.inputFrames), atOutputRate(decayFrom(result))},
                            effectName_ + " \xE2\x80\x94 " + programName_ + settings_ + " \xE2\x80\x94 " + what);
        }
        sink->commit();
        if (plot)
            plot->commit();
        report(result, meter->levels(), clipping, gainDb, *plugin);
    }

private:
    std::unique_ptr<Plugin> load() { return std::make_unique<Plugin>(pluginPath_, renderRate_, o_.blockFrames); }

    // Where the output's own decay starts: after the input, and after the last change
    // delivered (a hold let go, a level step), so that the fit sees one decay.
    int64_t decayFrom(const RenderResult& r) const
    {
        int64_t from = r.inputFrames;
        for (const auto& c : changes_)
            if (c.frame < r.frames)
                from = std::max(from, c.frame);
        return from;
    }

    // A MIDI file plays Tarnwell only through its MIDI switches: with all of them off
    // from start to end, the file changes nothing, which is said.
    void checkMidiCanAct(Plugin& plugin)
    {
        std::vector<int> switches;
        for (const char* name : kMidiSwitches)
            if (const int index = parameterNamed(plugin, name); index >= 0)
                switches.push_back(index);
        if (midi_.empty() || switches.empty())
            return;
        if (program_ >= 0)
            plugin.setProgram(program_);
        for (const auto& [index, value] : params_)
            plugin.setParameter(index, value);
        auto on = [&](int index) { return nameKey(plugin.paramDisplay(index)) != "off"; };
        bool acts = std::any_of(switches.begin(), switches.end(), on);
        for (const auto& c : changes_)
            if (std::find(switches.begin(), switches.end(), c.param) != switches.end())
                acts = acts || !nameKey(shownSetting(plugin, c.param, c.value)).ends_with("off");
        if (!acts)
            warn("warning: MIDI file '" + o_.midi + "' changes nothing: program \"" +
                 printableText(plugin.currentProgramName()) +
                 "\" has MIDI switched off; switch on what it should do with --param \"MHold Sw=On\" (notes hold "
                 "the tank), --param \"MSize Sw=On\" (the modulation wheel sets the size) or --param "
                 "\"MLevelSw=On\" (notes gate the wet level)");
    }

    // The whole input, kept at its own rate for the plot and resampled to the one rendered at.
    void tuneInput()
    {
        std::vector<float> left(static_cast<size_t>(o_.blockFrames)), right(left.size());
        while (const int n = source_->read(left.data(), right.data(), o_.blockFrames))
            for (int i = 0; i < n; ++i)
                original_.insert(original_.end(), {left[i], right[i]});
        const std::vector<float> tuned = resampleStereo(original_, rate_, renderRate_);
        std::vector<float> l(tuned.size() / 2), r(tuned.size() / 2);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = tuned[2 * i], r[i] = tuned[2 * i + 1];
        tunedSource_ = std::make_unique<BufferSource>(renderRate_, std::move(l), std::move(r));
        renderSource_ = tunedSource_.get();
    }

    int64_t atOutputRate(int64_t frames) const { return std::llround(frames * rate_ / renderRate_); }

    // Names and values are resolved before anything is written, so a typo costs no file.
    void resolve(Plugin& plugin)
    {
        program_ = o_.program ? plugin.findProgram(*o_.program) : -1;
        for (const auto& [name, value] : o_.params) {
            const int index = plugin.findParameter(name);
            params_.emplace_back(index, parameterValue(plugin, index, value));
        }
        // A frame count holds up to INT64_MAX frames; times beyond it (at this rate) are refused.
        const double latest = std::floor(static_cast<double>(INT64_MAX) / 2 / renderRate_);
        for (const auto& at : o_.at) {
            if (!(at.seconds <= latest)) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "--at %g s is beyond any frame at %.0f Hz: give a time from 0 to %.6g s", at.seconds,
                              renderRate_, latest);
                throw RenderError(text);
            }
            TimedChange c;
            c.frame = std::llround(at.seconds * renderRate_);
            c.param = plugin.findParameter(at.name);
            c.value = parameterValue(plugin, c.param, at.value);
            changes_.push_back(c);
            timed_ += (timed_.empty() ? "; at " : ", at ") + secondsShort(at.seconds) + " " +
                      shownSetting(plugin, c.param, c.value);
        }
        if (!midi_.empty())
            timed_ += "; MIDI from '" + o_.midi + "'";
        for (const auto& m : midi_) {
            TimedChange c;
            c.frame = std::llround(m.seconds * renderRate_);
            c.midi = m.bytes;
            changes_.push_back(c);
        }
        std::stable_sort(changes_.begin(), changes_.end(),
                         [](const TimedChange& a, const TimedChange& b) { return a.frame < b.frame; });
    }

    RenderResult pass(Plugin& plugin, const TailPolicy& tail, BlockSink& out)
    {
        plugin.switchOn();
        if (program_ >= 0)
            plugin.setProgram(program_);
        for (const auto& [index, value] : params_)
            plugin.setParameter(index, value);
        programName_ = printableText(plugin.currentProgramName());
        // What --param changed, as the plug-in shows it, so that the summary and the plot's
        // title say what was rendered ("Metal Room with Wet Sw=Off", not "Metal Room").
        settings_.clear();
        for (size_t i = 0; i < params_.size(); ++i)
            settings_ += (i == 0 ? " with " : ", ") + shownSetting(plugin, params_[i].first);
        settings_ += timed_;
        // With --tuned-rate the output is collected, resampled back, and only then passed on.
        Collector collected;
        HoldCheck checked(plugin, tunedSource_ ? static_cast<BlockSink&>(collected) : out, !holdWarned_);
        holdWarned_ = true;
        const int64_t expected = renderSource_->frames() + tail.frames.value_or(0);
        Progress progress(expected, renderRate_, !o_.quiet && o_.jobs.size() == 1);
        const RenderResult result =
            renderThrough(plugin, *renderSource_, changes_, tail, o_.blockFrames, checked, progress);
        plugin.switchOff();
        if (!tunedSource_)
            return result;
        const std::vector<float> back = resampleStereo(collected.interleaved, renderRate_, rate_);
        const size_t frames = back.size() / 2, block = static_cast<size_t>(o_.blockFrames);
        std::vector<float> inL(block), inR(block), outL(block), outR(block);
        for (size_t at = 0; at < frames; at += block) {
            const size_t n = std::min(block, frames - at);
            for (size_t i = 0; i < n; ++i) {
                const size_t f = at + i;
                const bool input = 2 * f < original_.size();
                inL[i] = input ? original_[2 * f] : 0.0f;
                inR[i] = input ? original_[2 * f + 1] : 0.0f;
                outL[i] = back[2 * f];
                outR[i] = back[2 * f + 1];
            }
            out.take({inL.data(), inR.data(), outL.data(), outR.data(), static_cast<int>(n)});
        }
        return result;
    }

    // Passes blocks on; after the first one, which ends before any change due later,
    // warns if the tank is held already: then nothing can enter it.
    struct HoldCheck : BlockSink {
        HoldCheck(Plugin& plugin, BlockSink& next, bool armed) : plugin(plugin), next(next), armed(armed) { }
        void take(const Block& b) override
        {
            next.take(b);
            if (armed && held(plugin))
                warn("warning: Mode is Hold from the first frame, so nothing can enter the tank; "
                     "hold it later with --at TIME Mode=Hold");
            armed = false;
        }
        Plugin& plugin;
        BlockSink& next;
        bool armed;
    };

    // The rendered output, kept for resampling.
    struct Collector : BlockSink {
        std::vector<float> interleaved;
        void take(const Block& b) override
        {
            for (int i = 0; i < b.frames; ++i)
                interleaved.insert(interleaved.end(), {b.outLeft[i], b.outRight[i]});
        }
    };

    // A measuring pass at a gain, judged as that output would be written; leaves the source rewound.
    Levels measure(Plugin& plugin, TailPolicy tail, double gainDb)
    {
        LevelMeter meter(rate_);
        const float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        OutputStage stage(gain, 0, meter, nullptr, nullptr);
        tail.gain = gain;
        pass(plugin, tail, stage);
        renderSource_->rewind();
        return meter.levels();
    }

    // The gain that moves `levels`, measured at `gainDb`, onto the --normalize level.
    double normalizingGain(const Levels& levels, double gainDb) const
    {
        if (o_.normalize->measure == Normalize::kPeak) {
            if (levels.silent())
                throw RenderError("cannot normalize '" + job_.output + "': the output is silent");
            return gainDb + o_.normalize->level - 20.0 * std::log10(levels.samplePeak);
        }
        if (!std::isfinite(levels.loudness))
            throw RenderError("cannot normalize '" + job_.output +
                              "' to a loudness: the output is too short "
                              "or too quiet to measure (under 0.4 s, or below -70 LUFS)");
        return gainDb + o_.normalize->level - levels.loudness;
    }

    // What to type to bring a peak of `peakDb` below full scale, as a whole option that works
    // in place of the level option given (or added, when none was).
    std::string lowerPeakHint(double peakDb, double gainDb) const
    {
        const double cut = std::ceil((peakDb + kHeadroomDb) * 10.0) / 10.0;
        char text[256];
        if (o_.normalize && o_.normalize->measure == Normalize::kLoudness)
            std::snprintf(text, sizeof text,
                          "render again with --normalize %.1fLUFS in place of --normalize %gLUFS, "
                          "or --normalize -1 for a peak at -1 dBFS",
                          o_.normalize->level - cut, o_.normalize->level);
        else if (o_.gainDb != 0)
            std::snprintf(text, sizeof text,
                          "render again with --gain %.1f in place of --gain %g, or --normalize -1 in its place",
                          gainDb - cut, o_.gainDb);
        else
            std::snprintf(text, sizeof text, "lower it with --gain %.1f, or --normalize -1", gainDb - cut);
        return text;
    }

    void report(const RenderResult& r, const Levels& levels, const Clipping& clipping, double gainDb, Plugin& plugin)
    {
        if (r.cut) {
            note(held(plugin) ? "note: the tank is held, so the tail never dies away; it was cut at " +
                                    seconds(o_.maxTailSeconds) + " (--max-tail)"
                              : "note: the output was still above -90 dBFS when the tail reached " +
                                    seconds(o_.maxTailSeconds) + " (--max-tail)");
        }
        if (r.undelivered > 0)
            warn("warning: " + std::to_string(r.undelivered) +
                 (r.undelivered == 1 ? " change falls" : " changes fall") + " after the end of the output (" +
                 seconds(r.frames / renderRate_) + ") and had no effect");
        const std::string advice = lowerPeakHint(20.0 * std::log10(clipping.peak), gainDb);
        if (isIntegerFormat(format_) && clipping.samples > 0)
            warn("warning: " + std::to_string(clipping.samples) + " samples of '" + job_.output +
                 "' were beyond full scale and were cut to it (the render peaked at " +
                 decibels(clipping.peak, "dBFS") + ", the file at " + decibels(levels.samplePeak, "dBFS") + "); " +
                 advice);
        else if (!isIntegerFormat(format_) && levels.samplePeak > 1.0)
            warn("warning: '" + job_.output + "' peaks at " + decibels(levels.samplePeak, "dBFS") +
                 ", above full scale: players and converters will clip it; " + advice);
        if (o_.quiet)
            return;
        // Standard output may be the sound itself.
        FILE* summary = job_.output == "-" ? stderr : stdout;
        char head[128];
        std::snprintf(head, sizeof head, ": %s of stereo at %.0f Hz, ", seconds(r.frames / renderRate_).c_str(), rate_);
        say(summary, job_.output + head + describeFormat(format_) + ", program \"" + programName_ + "\"" + settings_ +
                         (renderRate_ != rate_ ? ", rendered at 44100 Hz (--tuned-rate)" : ""));
        std::string line = "  peak " + decibels(levels.samplePeak, "dBFS");
        char text[96];
        if (levels.loudnessMeasured) {
            line += ", true peak " + decibels(levels.truePeak, "dBTP");
        } else {
            std::snprintf(text, sizeof text, " (true peak and loudness are measured from %.0f Hz up)",
                          kLoudnessMinRate);
            line += text;
        }
        if (std::isfinite(levels.loudness)) {
            std::snprintf(text, sizeof text, ", loudness %.1f LUFS", levels.loudness);
            line += text;
        }
        if (o_.normalize) {
            std::snprintf(text, sizeof text, ", gain %+.2f dB to meet --normalize %s", gainDb,
                          o_.normalize->measure == Normalize::kPeak
                              ? decibels(std::pow(10.0, o_.normalize->level / 20.0), "dBFS sample peak").c_str()
                              : (decibels(std::pow(10.0, o_.normalize->level / 20.0), "LUFS loudness")).c_str());
            line += text;
        } else if (gainDb != 0) {
            std::snprintf(text, sizeof text, ", gain %+.2f dB", gainDb);
            line += text;
        }
        say(summary, line + ", tail " + seconds((r.frames - r.inputFrames) / renderRate_));
        if (!o_.plot.empty())
            say(summary, o_.plot + ": plot");
    }

    void note(const std::string& line) const
    {
        if (!o_.quiet)
            say(stderr, line);
    }
    static void warn(const std::string& line) { say(stderr, line); }

    const Options& o_;
    const Job& job_;
    const std::vector<TimedMidi>& midi_;
    std::unique_ptr<AudioSource> source_;
    std::unique_ptr<AudioSource> tunedSource_;  // the input at the tuned rate, with --tuned-rate
    AudioSource* renderSource_ = nullptr;       // what the plug-in gets: one of the two
    std::vector<float> original_;               // the input at its own rate, with --tuned-rate
    double rate_ = 0, renderRate_ = 0;
    int format_ = 0;
    int program_ = -1;
    std::vector<std::pair<int, float>> params_;
    std::vector<TimedChange> changes_;
    std::string effectName_, programName_;
    std::string settings_;  // " with NAME=SHOWN, ..." for each --param, then timed_; empty without
    std::string timed_;     // "; at 3.5 s NAME=SHOWN, ..." for each --at, and the MIDI file
    std::string pluginPath_;
    bool holdWarned_ = false;
};

}  // namespace

void renderJob(const Options& options, const Job& job, const std::vector<TimedMidi>& midi)
{
    JobRenderer(options, job, midi).run();
}
