/*
 * Designs the equiripple low-pass filter by an exchange over a dense grid of x = cos(2π f). Each
 * round takes m + 2 extremal points and solves for the ripple delta that the response alternates
 * by through them. It interpolates the response through m + 1 of those points with barycentric
 * weights, then moves the points to the new alternating extremes of the weighted error. Once the
 * points stop moving, or the largest error is within a millionth of |delta|, the response is
 * sampled at 2 m + 1 evenly spaced frequencies, and an inverse cosine transform turns it into
 * taps.
 */
#include "dsp/resampler_equiripple.h"

#include <algorithm>
#include <cmath>

#include "dsp/portable_maths.h"

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
// Grid points per coefficient, over the two bands together.
constexpr int kDensity = 8;
// Exchange rounds allowed before the design gives up and returns false.
constexpr int kMostRounds = 100;

// One entry per grid point: its x, the response wanted there (1 in the pass band, 0 in the stop
// band) and the error's weight.
struct Grid {
    std::vector<double> x, desired, weight;
};

// The weights of barycentric interpolation through the points at `at`, all
// scaled by one power of two: the products of many small differences would
// otherwise leave the range of doubles. Exact scaling, the same everywhere.
std::vector<double> barycentric(const Grid& grid, const std::vector<int>& at, int count)
{
    std::vector<double> mantissa(count);
    std::vector<int> exponent(count);
    int largest = 0;
    for (int i = 0; i < count; ++i) {
        double product = 1.0;
        int scale = 0;
        for (int j = 0; j < count; ++j) {
            if (j == i)
                continue;
            int e = 0;
            // frexp keeps the running product's mantissa in [0.5, 1) and moves its power of two
            // into scale, so no product overflows or underflows however many differences it takes.
            product = std::frexp(product * 2.0 * (grid.x[at[i]] - grid.x[at[j]]), &e);
            scale += e;
        }
        mantissa[i] = 1.0 / product;
        exponent[i] = -scale;
        largest = i == 0 ? exponent[i] : std::max(largest, exponent[i]);
    }
    std::vector<double> b(count);
    for (int i = 0; i < count; ++i)
        b[i] = std::ldexp(mantissa[i], exponent[i] - largest);
    return b;
}

}  // namespace

bool designEquirippleLowPass(int m, double pass, double stop, double weight, EquirippleLowPass& filter)
{
    const int extremals = m + 2;
    Grid grid;
    // With m = 1 the step is 0.5 / 16 = 1/32. Pass 0.1 then takes ceil(3.2) = 4 steps (indices 0
    // to 4), and stop 0.2 takes ceil(9.6) = 10 steps (indices 5 to 15).
    const double step = 0.5 / (kDensity * (m + 1));
    const auto add = [&](double f, double desired, double w) {
        grid.x.push_back(portable_cos(kTwoPi * f));
        grid.desired.push_back(desired);
        grid.weight.push_back(w);
    };
    const int passPoints = std::max(2, static_cast<int>(std::ceil(pass / step)));
    for (int i = 0; i <= passPoints; ++i)
        add(pass * i / passPoints, 1.0, 1.0);
    const int stopPoints = std::max(2, static_cast<int>(std::ceil((0.5 - stop) / step)));
    for (int i = 0; i <= stopPoints; ++i)
        add(stop + (0.5 - stop) * i / stopPoints, 0.0, weight);
    const int points = static_cast<int>(grid.x.size());
    if (points < 2 * extremals)
        return false;

    std::vector<int> at(extremals);
    for (int i = 0; i < extremals; ++i)
        at[i] = static_cast<int>(static_cast<long long>(i) * (points - 1) / (extremals - 1));
    std::vector<double> error(points), values(extremals);
    double delta = 0.0;
    std::vector<double> b;
    for (int round = 0;; ++round) {
        if (round == kMostRounds)
            return false;
        // The ripple that the response through these points alternates by.
        const std::vector<double> all = barycentric(grid, at, extremals);
        double numerator = 0.0, denominator = 0.0;
        for (int i = 0; i < extremals; ++i) {
            const double sign = i % 2 == 0 ? 1.0 : -1.0;
            numerator += all[i] * grid.desired[at[i]];
            denominator += sign * all[i] / grid.weight[at[i]];
        }
        // Numerator and denominator use the same weights, so their shared scaling cancels here.
        delta = numerator / denominator;
        b = barycentric(grid, at, extremals - 1);
        for (int i = 0; i < extremals - 1; ++i)
            values[i] = grid.desired[at[i]] - (i % 2 == 0 ? 1.0 : -1.0) * delta / grid.weight[at[i]];
        const auto response = [&](double x) {
            double top = 0.0, bottom = 0.0;
            for (int i = 0; i < extremals - 1; ++i) {
                const double d = x - grid.x[at[i]];
                // At an extremal's own x the quotient would divide by zero, so that extremal's
                // value is taken as it stands.
                if (d == 0.0)
                    return values[i];
                top += b[i] * values[i] / d;
                bottom += b[i] / d;
            }
            return top / bottom;
        };
        for (int j = 0; j < points; ++j)
            error[j] = grid.weight[j] * (grid.desired[j] - response(grid.x[j]));

        // The new extremals: the local extremes of the error, alternating in
        // sign (the larger of a same-signed pair), the smaller end dropped
        // while there are too many. Where too few alternate, the old ones,
        // which do, join them.
        const auto alternating = [&](const std::vector<int>& candidates) {
            std::vector<int> kept;
            for (int j : candidates) {
                if (!kept.empty() && (error[kept.back()] > 0.0) == (error[j] > 0.0)) {
                    if (std::abs(error[j]) > std::abs(error[kept.back()]))
                        kept.back() = j;
                    continue;
                }
                kept.push_back(j);
            }
            // Dropping an end never puts two same-signed points side by side, so the kept points
            // still alternate.
            while (static_cast<int>(kept.size()) > extremals) {
                if (std::abs(error[kept.front()]) < std::abs(error[kept.back()]))
                    kept.erase(kept.begin());
                else
                    kept.pop_back();
            }
            return kept;
        };
        std::vector<int> candidates;
        for (int j = 0; j < points; ++j) {
            // Both ends of each band are candidates whatever their error. Because the grid's two
            // ends are tested first, the checks never read past the arrays.
            const bool bandEdge = j == 0 || j == passPoints || j == passPoints + 1 || j == points - 1;
            const double e = error[j];
            if (bandEdge || (e >= error[j - 1] && e >= error[j + 1]) || (e <= error[j - 1] && e <= error[j + 1]))
                candidates.push_back(j);
        }
        std::vector<int> found = alternating(candidates);
        if (static_cast<int>(found.size()) < extremals) {
            candidates.insert(candidates.end(), at.begin(), at.end());
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            found = alternating(candidates);
        }
        if (static_cast<int>(found.size()) < extremals)
            return false;
        double largest = 0.0;
        for (int j : found)
            largest = std::max(largest, std::abs(error[j]));
        // The loop breaks before at = found, so at, values and b stay those of the last
        // interpolation, which the taps below are built from.
        if (found == at || largest - std::abs(delta) <= 1e-6 * std::abs(delta))
            break;
        at = found;
    }

    // The taps from the response at m + 1 evenly spaced frequencies.
    const int n = 2 * m + 1;
    std::vector<double> response(m + 1);
    b = barycentric(grid, at, extremals - 1);
    for (int k = 0; k <= m; ++k) {
        const double x = portable_cos(kTwoPi * k / n);
        double top = 0.0, bottom = 0.0, exact = 0.0;
        bool hit = false;
        for (int i = 0; i < extremals - 1; ++i) {
            const double d = x - grid.x[at[i]];
            if (d == 0.0) {
                hit = true;
                exact = values[i];
                break;
            }
            top += b[i] * values[i] / d;
            bottom += b[i] / d;
        }
        response[k] = hit ? exact : top / bottom;
    }
    filter.half.assign(m + 1, 0.0);
    for (int t = 0; t <= m; ++t) {
        double sum = response[0];
        for (int k = 1; k <= m; ++k)
            sum += 2.0 * response[k] * portable_cos(kTwoPi * static_cast<double>(k * t % n) / n);
        filter.half[t] = sum / n;
    }
    // The weighted error reaches |delta| at the extremals, so the stop band, weighted by `weight`,
    // ripples by |delta| / weight.
    filter.stopRipple = std::abs(delta) / weight;
    return true;
}
