// The fast paths built with AVX2 and FMA: this file alone is compiled so, and
// is called only where portableMathsFmaSupported says the processor has them.
#include "dsp/portable_maths_builds.h"
#include "dsp/portable_maths_fast.h"
#include "dsp/portable_maths_lanes.h"

namespace fast = portable_maths_fast;

namespace {

// Four at a time; a lane the vector paths cannot answer, and the last few,
// one at a time.
void cos_exp_and_square_n(const double* w, const double* x, int n, double* cos_w, double* exp_x, double* exp_2x)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const int told = portable_maths_lanes::cos_exp_and_square(w + i, x + i, cos_w + i, exp_x + i, exp_2x + i);
        for (int lane = 0; lane < 4; ++lane)
            if ((told >> lane & 1) == 0)
                fast::cos_exp_and_square(w[i + lane], x[i + lane], cos_w + i + lane, exp_x + i + lane,
                                         exp_2x + i + lane);
    }
    for (; i < n; ++i)
        fast::cos_exp_and_square(w[i], x[i], cos_w + i, exp_x + i, exp_2x + i);
}

}  // namespace

extern constinit const PortableMathsBuild kPortableMathsFma = fast::build_table("AVX2 and FMA", cos_exp_and_square_n);
