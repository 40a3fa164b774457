// The fast paths are built twice: for every processor, and for those with
// AVX2 and fused multiply-add, where an exact product is one instruction in
// place of Dekker's seventeen. Both give the same bits; the functions of
// portable_maths.h take the second where the processor runs it. The tests
// check each.
#pragma once

// One build's functions, those of portable_maths.h.
struct PortableMathsBuild {
    const char* name;
    double (*exp)(double x);
    double (*log)(double x);
    double (*log10)(double x);
    double (*pow)(double x, double y);
    double (*sin)(double x);
    double (*cos)(double x);
    void (*cos_exp_and_square)(double w, double x, double* cos_w, double* exp_x, double* exp_2x);
    void (*cos_exp_and_square_n)(const double* w, const double* x, int n, double* cos_w, double* exp_x, double* exp_2x);
};

extern const PortableMathsBuild kPortableMathsPlain;
extern const PortableMathsBuild kPortableMathsFma;

// The processor and the system run AVX2 and FMA (the wide registers' state
// included), so that kPortableMathsFma may be called. A load and a test.
inline bool portableMathsFmaSupported()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
