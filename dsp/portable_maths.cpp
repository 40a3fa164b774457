// The fast paths' plain build, and the functions that choose a build.
#include "dsp/portable_maths.h"

#include "dsp/portable_maths_builds.h"
#include "dsp/portable_maths_fast.h"

namespace fast = portable_maths_fast;

namespace {

// The plain build's batch: each pair goes through the scalar fast path in turn.
void cos_exp_and_square_n(const double* w, const double* x, int n, double* cos_w, double* exp_x, double* exp_2x)
{
    for (int i = 0; i < n; ++i)
        fast::cos_exp_and_square(w[i], x[i], cos_w + i, exp_x + i, exp_2x + i);
}

}  // namespace

// Constant-initialized, so the table holds its pointers before any dynamic initializer can call
// these functions.
extern constinit const PortableMathsBuild kPortableMathsPlain = fast::build_table("plain", cos_exp_and_square_n);

namespace {

const PortableMathsBuild& build()
{
    // The processor test runs on every call, so each function takes the FMA build whenever the
    // processor supports it.
    return portableMathsFmaSupported() ? kPortableMathsFma : kPortableMathsPlain;
}

}  // namespace

double portable_exp(double x)
{
    return build().exp(x);
}

double portable_log(double x)
{
    return build().log(x);
}

double portable_log10(double x)
{
    return build().log10(x);
}

double portable_pow(double x, double y)
{
    return build().pow(x, y);
}

double portable_sin(double x)
{
    return build().sin(x);
}

double portable_cos(double x)
{
    return build().cos(x);
}

void portable_cos_exp_and_square(double w, double x, double* cos_w, double* exp_x, double* exp_2x)
{
    build().cos_exp_and_square(w, x, cos_w, exp_x, exp_2x);
}

void portable_cos_exp_and_square_n(const double* w, const double* x, int n, double* cos_w, double* exp_x,
                                   double* exp_2x)
{
    // The whole batch goes to the chosen build; the plain build's batch works through it one pair
    // at a time.
    build().cos_exp_and_square_n(w, x, n, cos_w, exp_x, exp_2x);
}
