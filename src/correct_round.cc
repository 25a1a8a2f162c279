// Correctly rounded sin, cos and atan2, evaluated in wide fixed point.
//
// sin and cos of a double a: a times 2/pi is reduced modulo 4 with the
// bits of 2/pi that matter at a's exponent (Payne and Hanek's reduction),
// leaving a quadrant j and a fraction f; r = f pi/2 lies in [0, pi/2), and
// sin r, cos r are summed from their Taylor series. The reduced value is
// exact to about 2^-319 and the series to a few hundred units of 2^-320.
// No double lies within 2^-62 of a multiple of pi/2 other than 0, so the
// results are at least about 2^-62 in size, and the 2^-300 error bound
// leaves over 230 correct bits: rounding to 64 bits is decided unless the
// true value lies within 2^-230 (relative) of a rounding boundary, which
// for these functions needs a hard case far beyond any known one (the
// hardest double arguments come within about 2^-120). Should it ever
// happen, the program stops with an internal error rather than guess.
//
// atan2 of whole numbers: theta0 = atan2(oy, ox) from the C library is
// within a few units of 2^-53 of the true angle theta; the rest is
// theta - theta0 = asin((oy cos theta0 - ox sin theta0) / r), r = sqrt(ox^2 + oy^2),
// whose argument u is below 2^-50, so asin u = u + u^3/6 + 3u^5/40 + 5u^7/112
// to far below 2^-300.
#include "correct_round.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "wide_fixed.h"

namespace swirl {

namespace {

// 2/pi = 0.a2f9836e4e44... in hexadecimal: bits 1 to 1536 after the
// point, most significant first. 2/pi times the largest double needs bits
// up to about 1472.
constexpr int kTwoOverPiLimbs = 24;
constexpr std::uint64_t kTwoOverPi[kTwoOverPiLimbs] = {
    0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561, 0xb7246e3a424dd2e0,
    0x06492eea09d1921c, 0xfe1deb1cb129a73e, 0xe88235f52ebb4484, 0xe99c7026b45f7e41, 0x3991d639835339f4,
    0x9c845f8bbdf9283b, 0x1ff897ffde05980f, 0xef2f118b5a0a6d1f, 0x6d367ecf27cb09b7, 0x4f463f669e5fea2d,
    0x7527bac7ebe5f17b, 0x3d0739f78a5292ea, 0x6bfb5fb11f8d5d08, 0x56033046fc7b6bab, 0xf0cfbc209af4361d,
    0xa9e391615ee61b08, 0x6599855f14a06840, 0x8dffd8804d732731, 0x06061556ca73a8c9,
};

// pi/2 times 2^320, cut off: least significant limb first.
constexpr Wide::Limbs kHalfPi = {0xa29410f31c6809bb, 0x04177d4c76273644, 0x52049c1114cf98e8,
                                 0x898cc51701b839a2, 0x921fb54442d18469, 0x1};

// Below this size sin a rounds to a and cos a to 1: a^2/6 and a^2/2 are
// under 2^-69, less than half a last place of a 64-bit significand.
constexpr double kTiny = 0x1p-34;

// The bits i to i + 63 of 2/pi after the point, as an integer with bit
// i + 63 last; bits before the point (i < 1) are zero.
std::uint64_t two_over_pi_bits(int i) {
  if (i < 1) return i <= -63 ? 0 : two_over_pi_bits(1) >> (1 - i);
  const int w = (i - 1) / 64;
  const int b = (i - 1) % 64;
  const std::uint64_t hi = w < kTwoOverPiLimbs ? kTwoOverPi[w] : 0;
  const std::uint64_t lo = w + 1 < kTwoOverPiLimbs ? kTwoOverPi[w + 1] : 0;
  return b == 0 ? hi : hi << b | lo >> (64 - b);
}

// For |a| = m 2^e (m a whole number below 2^53): |a| 2/pi = 4k + j + f with
// j in 0..3 and f in [0, 1) cut off below 2^-320. Bits of 2/pi before
// position e - 1 give multiples of 4 and are left out; bits after e + 501
// add less than 2^-448. The product m T of the remaining window T has
// y = m T 2^-501, so j is bits 501 and 502 of it and f the 320 bits below.
void reduce(double abs_a, int& j, Wide& f) {
  int ea = 0;
  const double fr = std::frexp(abs_a, &ea);
  const auto m = static_cast<std::uint64_t>(std::ldexp(fr, 53));
  const int e = ea - 53;
  const int i_lo = e - 1 > 1 ? e - 1 : 1;
  const int i_hi = e + 501;
  constexpr int kWindow = 8;  // limbs: at most 503 bits
  std::uint64_t t[kWindow] = {};
  for (int k = 0; k < kWindow; ++k) {
    const int start = i_hi - 63 - 64 * k;
    std::uint64_t chunk = two_over_pi_bits(start);
    const int before = i_lo - start;  // leading bits of the chunk that precede the window
    if (before >= 64) chunk = 0;
    else if (before > 0) chunk &= ~std::uint64_t{0} >> before;
    t[k] = chunk;
  }
  std::uint64_t p[kWindow + 1] = {};
  std::uint64_t carry = 0;
  for (int k = 0; k < kWindow; ++k) {
    const u128 v = u128{t[k]} * m + carry;
    p[k] = static_cast<std::uint64_t>(v);
    carry = static_cast<std::uint64_t>(v >> 64);
  }
  p[kWindow] = carry;
  const auto bits_at = [&p](int pos) {  // the 64 bits of p from bit pos up
    const int w = pos / 64;
    const int b = pos % 64;
    const std::uint64_t lo = p[w] >> b;
    return b == 0 ? lo : lo | (w + 1 <= kWindow ? p[w + 1] << (64 - b) : 0);
  };
  j = static_cast<int>(bits_at(501) & 3);
  Wide::Limbs frac{};
  for (int k = 0; k < 5; ++k) frac[static_cast<std::size_t>(k)] = bits_at(181 + 64 * k);
  f = Wide::from_limbs(frac);
}

// sin r and cos r for r in [0, pi/2) by their Taylor series; the terms
// fall below 2^-320 after about forty steps each.
void sin_cos_series(const Wide& r, Wide& s, Wide& c) {
  const Wide r2 = r * r;
  Wide term = r;
  s = r;
  for (std::uint64_t n = 1; !term.is_zero(); ++n) {
    term = (term * r2).over((2 * n) * (2 * n + 1));
    s = n % 2 == 1 ? s - term : s + term;
  }
  term = Wide::power_of_two(0);
  c = term;
  for (std::uint64_t n = 1; !term.is_zero(); ++n) {
    term = (term * r2).over((2 * n - 1) * (2 * n));
    c = n % 2 == 1 ? c - term : c + term;
  }
}

// sin a and cos a in wide fixed point, for |a| >= 2^-34.
void wide_sin_cos(double a, Wide& s, Wide& c) {
  int j = 0;
  Wide f;
  reduce(std::fabs(a), j, f);
  Wide sr, cr;
  sin_cos_series(f * Wide::from_limbs(kHalfPi), sr, cr);
  // sin and cos of j pi/2 + r.
  const Wide sin_abs = j == 0 ? sr : j == 1 ? cr : j == 2 ? -sr : -cr;
  c = j == 0 ? cr : j == 1 ? -sr : j == 2 ? -cr : sr;
  s = a < 0 ? -sin_abs : sin_abs;
}

Ext rounded(const Wide& v, const char* fn, double a, double b) {
  Ext out{};
  if (!v.round(Wide::power_of_two(300), out)) {
    std::fprintf(stderr, "internal error: %s(%a, %a) is too close to a rounding boundary\n", fn, a, b);
    std::abort();
  }
  return out;
}

// 1/sqrt(n) by Newton's iteration y <- y (3 - n y^2) / 2, each step
// doubling the 53 correct bits of the start.
Wide inverse_sqrt(std::uint64_t n) {
  Wide y = Wide::from_double(1.0 / std::sqrt(static_cast<double>(n)));
  const Wide three = Wide::power_of_two(0).times(3);
  for (int i = 0; i < 4; ++i) y = (y * (three - (y * y).times(n))).over(2);
  return y;
}

Wide times_whole(const Wide& w, double k) {
  const Wide m = w.times(static_cast<std::uint64_t>(std::fabs(k)));
  return k < 0 ? -m : m;
}

}  // namespace

Ext cr_sin(double a) {
  if (std::fabs(a) < kTiny) return Ext(a);
  Wide s, c;
  wide_sin_cos(a, s, c);
  return rounded(s, "sin", a, 0.0);
}

Ext cr_cos(double a) {
  if (std::fabs(a) < kTiny) return Ext(1.0);
  Wide s, c;
  wide_sin_cos(a, s, c);
  return rounded(c, "cos", a, 0.0);
}

Ext cr_atan2(double oy, double ox) {
  if (oy == 0.0 && ox > 0.0) return Ext(0.0);
  const double theta0 = std::atan2(oy, ox);
  Wide s, c;
  wide_sin_cos(theta0, s, c);
  const Wide u = (times_whole(c, oy) - times_whole(s, ox)) * inverse_sqrt(static_cast<std::uint64_t>(ox * ox + oy * oy));
  const Wide u2 = u * u;
  const Wide u3 = u2 * u;
  const Wide u5 = u3 * u2;
  const Wide u7 = u5 * u2;
  const Wide asin_u = u + u3.over(6) + u5.times(3).over(40) + u7.times(5).over(112);
  return rounded(Wide::from_double(theta0) + asin_u, "atan2", oy, ox);
}

// The C library's long double functions are within 1 or 2 units in the
// last place on x86 (glibc's published error table) and far closer where
// long double has 113 bits; 4 units leave room. The tests check the
// brackets against the correctly rounded values at every one of the
// 63,999 pixel directions and at many angles.
#if LDBL_MANT_DIG >= 64

namespace {

constexpr int kLibraryUlps = 4;

Ext to_ext(long double v) {
#ifdef SWIRL_NATIVE_EXT
  return v;
#else
  // A wider long double, to the nearest 64-bit value (within one unit).
  const double hi = static_cast<double>(v);
  const double lo = static_cast<double>(v - static_cast<long double>(hi));
  return Ext(hi) + Ext(lo);
#endif
}

Bracket widen(long double v) {
  const Ext e = to_ext(v);
  return {step(e, -kLibraryUlps), step(e, kLibraryUlps)};
}

}  // namespace

Bracket sin_bracket(double a) {
  if (std::fabs(a) < kTiny) return {Ext(a), Ext(a)};
  return widen(std::sin(static_cast<long double>(a)));
}

Bracket cos_bracket(double a) {
  if (std::fabs(a) < kTiny) return {Ext(1.0), Ext(1.0)};
  return widen(std::cos(static_cast<long double>(a)));
}

Bracket atan2_bracket(double oy, double ox) {
  if (oy == 0.0 && ox > 0.0) return {Ext(0.0), Ext(0.0)};
  return widen(std::atan2(static_cast<long double>(oy), static_cast<long double>(ox)));
}

#else  // long double is no wider than double: no cheap bracket narrower than the answer

Bracket sin_bracket(double a) {
  const Ext v = cr_sin(a);
  return {v, v};
}

Bracket cos_bracket(double a) {
  const Ext v = cr_cos(a);
  return {v, v};
}

Bracket atan2_bracket(double oy, double ox) {
  const Ext v = cr_atan2(oy, ox);
  return {v, v};
}

#endif

}  // namespace swirl
