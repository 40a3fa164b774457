/* exp, log, log10, pow, sin and cos, the same bits on every platform.
 *
 * The C libraries round these differently (glibc and mingw-w64 differ by an
 * ulp on a fraction of arguments), and the filters keep their coefficients in
 * double precision, so such a difference reaches the samples. These are built
 * from IEEE basic operations only (+ - * /, scalings by powers of two, and
 * fused multiply-add where the processor has it), which every platform rounds
 * alike, and evaluated in double-double precision (about 100 bits), so that
 * the result is the correctly rounded one except where the exact value lies
 * within about 2^-45 ulp of a rounding boundary.
 * A fast path (a table and a short polynomial) answers first wherever it can
 * tell that its result is the correctly rounded one: the same bits, in tens of
 * nanoseconds instead of a microsecond. For exp, sin and cos a second attempt
 * in double-double decides nearly all of the rest, in about 50 ns. The fast
 * paths are built twice, the second for processors with AVX2 and FMA
 * (portable_maths_builds.h).
 *
 * sin and cos reduce their argument exactly below 2^30 in magnitude; beyond,
 * the argument is first taken modulo the double nearest 2 pi (still the same
 * bits everywhere, no longer the correctly rounded result).
 *
 * They set coefficients when a parameter or the rate changes, never per
 * sample: no vector or sleeping path computes them again. */
#ifndef TARNWELL_DSP_PORTABLE_MATHS_H
#define TARNWELL_DSP_PORTABLE_MATHS_H

#ifdef __cplusplus
extern "C" {
#endif

double portable_exp(double x);
double portable_log(double x);
double portable_log10(double x);
double portable_pow(double x, double y);
double portable_sin(double x);
double portable_cos(double x);
/* cos(w), exp(x) and exp(2 x), the same bits as portable_cos and portable_exp
   give for each, for less than the cost of two of them: the low-pass's
   coefficients. */
void portable_cos_exp_and_square(double w, double x, double* cos_w, double* exp_x, double* exp_2x);
/* The same for each of n pairs of w and x, four at a time where the processor
   has AVX2 and FMA: a run's worth of low-pass settings. */
void portable_cos_exp_and_square_n(const double* w, const double* x, int n, double* cos_w, double* exp_x,
                                   double* exp_2x);

#ifdef __cplusplus
}
#endif

#endif
