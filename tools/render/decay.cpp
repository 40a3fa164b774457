/*
 * Turns per-bin energies of a rendered tail into a backward-integrated decay curve in dB, then
 * fits a least-squares line to a stretch of that curve to read a reverberation time.
 * energyDecayCurveDb feeds estimateRt60, and describeRt60 formats the result as one line of text.
 */
#include "tools/render/decay.h"

#include <cmath>
#include <cstdio>

namespace {

const double kFloorDb = -200.0;
const double kStartDb = -5.0;
// Tried in this order: the first end level that passes every check decides the fit, so a deep
// decay uses the 30 dB stretch and shallower ones fall back to 20 or 10 dB.
const double kEndsDb[] = {-35.0, -25.0, -15.0};
// The integral stops where the render stops, which bends the curve's last part
// down even for a tail that never decays (a held tank); fits stay before it.
const double kUsableFraction = 0.8;

// The index of the first bin at or below level, searching from `from` on, or -1 when the curve
// never gets there.
int firstAtOrBelow(const std::vector<double>& curve, double level, int from)
{
    for (int i = from; i < static_cast<int>(curve.size()); ++i)
        if (curve[i] <= level)
            return i;
    return -1;
}

}  // namespace

std::vector<double> energyDecayCurveDb(const std::vector<double>& binEnergy)
{
    std::vector<double> remaining(binEnergy.size());
    double sum = 0;
    // Runs from the last bin back, so remaining[i] is the energy of bin i and every bin after it:
    // for {1, 1, 2} it is {4, 3, 2}, and the curve below becomes {0, -1.25, -3.01} dB.
    for (size_t i = binEnergy.size(); i-- > 0;) {
        sum += binEnergy[i];
        remaining[i] = sum;
    }
    std::vector<double> curve(binEnergy.size(), kFloorDb);
    // An empty or silent input keeps every bin at the floor, and the division below never sees a
    // zero total.
    if (sum <= 0)
        return curve;
    for (size_t i = 0; i < curve.size(); ++i)
        if (remaining[i] > 0)
            curve[i] = std::max(kFloorDb, 10.0 * std::log10(remaining[i] / sum));
    return curve;
}

Rt60Estimate estimateRt60(const std::vector<double>& curveDb, double binSeconds)
{
    Rt60Estimate e;
    const int start = firstAtOrBelow(curveDb, kStartDb, 0);
    if (start < 0)
        return e;
    for (double endDb : kEndsDb) {
        const int end = firstAtOrBelow(curveDb, endDb, start);
        // A fit needs at least three points and an end inside the first 80% of bins: with 100
        // bins, end may be at most 80.
        if (end < 0 || end - start < 2 || end > kUsableFraction * curveDb.size())
            continue;
        double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
        for (int i = start; i <= end; ++i) {
            const double t = i * binSeconds;
            n += 1;
            st += t;
            sy += curveDb[i];
            stt += t * t;
            sty += t * curveDb[i];
        }
        // The least-squares slope of dB against seconds, taken from the running sums of the fitted
        // bins.
        const double slope = (n * sty - st * sy) / (n * stt - st * st);
        // A flat or rising stretch, or a NaN slope, makes the whole estimate invalid without
        // trying the shallower end levels.
        if (!(slope < 0))
            return e;
        e.valid = true;
        e.slopeDbPerSecond = slope;
        e.startSeconds = start * binSeconds;
        // The intercept at t = 0 is (sy - slope * st) / n; adding slope * startSeconds gives the
        // line's level at the first fitted bin.
        e.startDb = (sy - slope * st) / n + slope * e.startSeconds;
        // A slope of -30 dB/s gives 60 / 30 = 2 s.
        e.seconds = -60.0 / slope;
        e.toDb = endDb;
        return e;
    }
    return e;
}

std::string describeRt60(const Rt60Estimate& e)
{
    char text[96];
    if (!e.valid)
        return "RT60: no decay of 10 dB within the tail";
    std::snprintf(text, sizeof text, "RT60 %.2f s (fitted from %.0f to %.0f dB)", e.seconds, e.fromDb, e.toDb);
    return text;
}
