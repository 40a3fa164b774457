// The fast paths built with AVX2 and FMA: this file alone is compiled so, and
// is called only where portableMathsFmaSupported says the processor has them.
#include "dsp/portable_maths_builds.h"
#include "dsp/portable_maths_fast.h"

namespace fast = portable_maths_fast;

extern const PortableMathsBuild kPortableMathsFma{
    "AVX2 and FMA", fast::exp, fast::log, fast::log10, fast::pow, fast::sin, fast::cos, fast::cos_exp_and_square,
};
