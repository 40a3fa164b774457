// The portable maths by long series in double-double precision (about 100
// bits), without the fast paths: the correctly rounded result except where the
// exact value lies within about 2^-45 ulp of a rounding boundary, and slow
// (about a microsecond a call). The fast paths fall back to these, and the
// tests check the fast paths against them.
#pragma once

namespace portable_maths_series {

double exp(double x);
double log(double x);
double log10(double x);
double pow(double x, double y);
double sin(double x);
double cos(double x);

}  // namespace portable_maths_series
