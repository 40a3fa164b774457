/*
 * A two-pole low-pass with poles of radius exp(omega * decay / 2) at angle omega. Its coefficients
 * are a1 = 2 cos(omega) exp(half), a2 = exp(whole) and gain = 1 - a1 + a2. Changing the cutoff or
 * resonance recomputes them at once. Cutoffs can also be prepared ahead in batches and applied
 * later by filter_2_pole_low_pass_set_cutoff, but only while the decay is bit-identical, and both
 * routes use the same pairing rule. For example, at 44100 Hz with cutoff 1000 and resonance 1:
 * omega ≈ 0.1425, a1 ≈ 1.8436, a2 ≈ 0.8672, gain ≈ 0.0236.
 */
#include "dsp/filter_2_pole_low_pass.h"

#include <bit>
#include <cstdint>

#include "dsp/portable_maths.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

double omega_of(float cutoff)
{
    // The rate is read here, so coefficients keep the rate current when they were last computed.
    return static_cast<double>(cutoff) * kTwoPi / static_cast<double>(gAudioSamplingRate);
}

void compute_omega(filter_2_pole_low_pass* p)
{
    p->omega = omega_of(p->cutoff);
}

// The whole exponent is twice the half one (both products rounded alike)
// unless the half one is subnormal or not a number; then each apart.
bool exponents_pair(double omega, double decay, double& half, double& whole)
{
    // The combined routine is used only when whole is exactly twice half. NaN compares unequal, so
    // a NaN takes the separate route.
    half = omega * 0.5 * decay;
    whole = omega * decay;
    return whole == half + half;
}

void set_coefficients(double cosine, double expHalf, double expWhole, double& a1, double& a2, double& gain)
{
    a1 = 2.0 * cosine * expHalf;
    a2 = expWhole;
    // At zero frequency y settles where y = gain * x + (a1 - a2) * y, which gives y = x: unity
    // gain.
    gain = 1.0 - a1 + a2;
}

void compute_coefficients(filter_2_pole_low_pass* p)
{
    double half, whole, cosine, expHalf, expWhole;
    if (exponents_pair(p->omega, p->decay, half, whole)) {
        portable_cos_exp_and_square(p->omega, half, &cosine, &expHalf, &expWhole);
    } else {
        cosine = portable_cos(p->omega);
        expHalf = portable_exp(half);
        expWhole = portable_exp(whole);
    }
    set_coefficients(cosine, expHalf, expWhole, p->a1, p->a2, p->gain);
}

}  // namespace

void filter_2_pole_low_pass_init(filter_2_pole_low_pass* p)
{
    p->cutoff = 1000.0f;
    p->resonance = 1.0f;
    // A decay of -1 is what a resonance of 1 gives through set_attr.
    p->decay = -1.0;
    compute_omega(p);
    compute_coefficients(p);
    p->y1 = 0.0;
    p->y2 = 0.0;
    p->output = 0.0f;
}

void filter_2_pole_low_pass_free(filter_2_pole_low_pass*) { }

void filter_2_pole_low_pass_set_attr(filter_2_pole_low_pass* p, int attr, float value)
{
    if (attr == FILTER_ATTR_CUTOFF) {
        p->cutoff = value;
        compute_omega(p);
    } else if (attr == FILTER_ATTR_RESONANCE) {
        p->resonance = value;
        // Compared in double: the float against the double 0.001.
        p->decay = static_cast<double>(value) <= 0.001 ? -1000.0 : -1.0 / static_cast<double>(value);
    }
    // Every call recomputes the coefficients, even for an unknown attribute.
    compute_coefficients(p);
}

float filter_2_pole_low_pass_get_attr(filter_2_pole_low_pass* p, int attr)
{
    if (attr == FILTER_ATTR_CUTOFF)
        return p->cutoff;
    if (attr == FILTER_ATTR_RESONANCE)
        return p->resonance;
    return 0.0f;
}

void filter_2_pole_low_pass_clear(filter_2_pole_low_pass* p)
{
    p->y1 = 0.0;
    p->y2 = 0.0;
    p->output = 0.0f;
}

float filter_2_pole_low_pass_dsp(filter_2_pole_low_pass* p, float input)
{
    // The output is rounded to float before it is stored, so the fed-back state holds the float
    // value, not the double sum.
    const float y = static_cast<float>(p->gain * static_cast<double>(input) + (p->a1 * p->y1 - p->a2 * p->y2));
    p->y2 = p->y1;
    p->y1 = y;
    p->output = y;
    return y;
}

void filter_2_pole_low_pass_cutoffs(const filter_2_pole_low_pass* p, const float* cutoffs, int n,
                                    filter_2_pole_low_pass_cutoff* settings)
{
    // In batches of the pairs that go together; the rare others apart.
    constexpr int kBatch = 32;
    // Batches of 32 keep the scratch arrays on the stack; an n of zero or less does nothing.
    for (int from = 0; from < n; from += kBatch) {
        const int count = n - from < kBatch ? n - from : kBatch;
        double omega[kBatch], half[kBatch], cosine[kBatch], expHalf[kBatch], expWhole[kBatch];
        int index[kBatch];
        int paired = 0;
        for (int i = from; i < from + count; ++i) {
            filter_2_pole_low_pass_cutoff& s = settings[i];
            s.cutoff = cutoffs[i];
            // The decay is recorded so that set_cutoff can tell whether the resonance changed
            // since these settings were computed.
            s.decay = p->decay;
            s.omega = omega_of(s.cutoff);
            double h, whole;
            if (exponents_pair(s.omega, s.decay, h, whole)) {
                omega[paired] = s.omega;
                half[paired] = h;
                index[paired++] = i;
            } else {
                // An unpaired cutoff is computed now with separate calls, matching
                // compute_coefficients' other branch.
                set_coefficients(portable_cos(s.omega), portable_exp(h), portable_exp(whole), s.a1, s.a2, s.gain);
            }
        }
        portable_cos_exp_and_square_n(omega, half, paired, cosine, expHalf, expWhole);
        for (int k = 0; k < paired; ++k) {
            // index maps each paired result back to its setting.
            filter_2_pole_low_pass_cutoff& s = settings[index[k]];
            set_coefficients(cosine[k], expHalf[k], expWhole[k], s.a1, s.a2, s.gain);
        }
    }
}

int filter_2_pole_low_pass_set_cutoff(filter_2_pole_low_pass* p, const filter_2_pole_low_pass_cutoff* setting)
{
    // The decays are compared bit for bit, so any change of resonance since computing rejects the
    // setting; the caller then has to set the cutoff through set_attr.
    if (std::bit_cast<std::uint64_t>(setting->decay) != std::bit_cast<std::uint64_t>(p->decay))
        return 0;
    p->cutoff = setting->cutoff;
    p->omega = setting->omega;
    p->a1 = setting->a1;
    p->a2 = setting->a2;
    p->gain = setting->gain;
    return 1;
}
