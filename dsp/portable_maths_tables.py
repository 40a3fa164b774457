#!/usr/bin/env python3
"""Writes dsp/portable_maths_tables.h: the constants of the fast paths of
dsp/portable_maths.cpp, each as a double-double rounded from 60 digits."""
from decimal import Decimal, getcontext
from fractions import Fraction
import math

getcontext().prec = 60


def split(d):
    hi = float(d)
    lo = float(d - Decimal(hi))
    return f"{{{hi.hex()}, {lo.hex()}}}"


def split_more(d):  # and the high part split as Dekker's splitting does
    hi = float(d)
    t = 134217729.0 * hi
    head = t - (t - hi)
    return f"{split(d)[:-1]}, {head.hex()}, {(hi - head).hex()}}}"


def series(x, first):  # sin (first 1) or cos (first 0) by Taylor series
    term, total, n = Decimal(1), Decimal(0), 0
    while n < 200:
        if n >= first and (n - first) % 2 == 0:
            total += term if ((n - first) // 2) % 2 == 0 else -term
        n += 1
        term = term * x / n
    return total


def round_bits(x, bits):  # x to the given number of significant bits
    m, e = math.frexp(x)
    return math.ldexp(round(m * 2**bits), e - bits)


ln2 = Decimal(2).ln()
lines = ["// Written by dsp/portable_maths_tables.py: do not edit.", "#pragma once", "",
         "namespace portable_maths_tables {", "",
         "struct Pair {", "    double hi, lo;", "};", "",
         "// And hi = head + tail, each of those with at most 26 significant bits.",
         "struct SplitPair {", "    double hi, lo;", "    double head, tail;", "};", "",
         "// 2^(j / 128).", "constexpr SplitPair kExp2[128] = {"]
lines += [f"    {split_more((ln2 * j / 128).exp())}," for j in range(128)]
lines += ["};", "",
          "// For a mantissa m in [1, 2) whose top eight fraction bits are j: c, a",
          "// short double near 1 / m (near 2 / m from j = 106 on, where m is halved),",
          "// and -ln c.",
          "struct Reciprocal {", "    double c;", "    Pair minusLog;", "};",
          "constexpr Reciprocal kLogReciprocals[256] = {"]
for j in range(256):
    mid = 1 + (j + 0.5) / 256
    if j >= 106:
        mid /= 2
    c = 1.0 if j in (0, 255) else round_bits(1 / mid, 10)
    lines.append(f"    {{{c.hex()}, {split(-Decimal(Fraction(c).numerator).ln() + Decimal(Fraction(c).denominator).ln())}}},")
lines += ["};", "", "// sin(j / 256) and cos(j / 256), j up to past pi / 4.",
          "constexpr SplitPair kSin[204] = {"]
lines += [f"    {split_more(series(Decimal(j) / 256, 1))}," for j in range(204)]
lines += ["};", "constexpr SplitPair kCos[204] = {"]
lines += [f"    {split_more(series(Decimal(j) / 256, 0))}," for j in range(204)]
lines += ["};", "", "}  // namespace portable_maths_tables", ""]
open("dsp/portable_maths_tables.h", "w").write("\n".join(lines))
