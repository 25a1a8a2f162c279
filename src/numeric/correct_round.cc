// Correctly rounded sin, cos and atan2, evaluated in wide fixed point:
// first with 128 bits after the point, which decides all but about one value
// in 2^40, then with 320.
//
// sin and cos of a double a: a times 2/pi is reduced modulo 4 with the
// bits of 2/pi that matter at a's exponent (Payne and Hanek's reduction),
// leaving a quadrant j and a fraction f; r = f pi/2 lies in [0, pi/2), and
// sin r, cos r are summed from their Taylor series. With F bits after the
// point, U = 2^-F, the reduced value is within 3.45 U of the true one (at
// wide_sin_cos) and each term of the series within 2.7 U of the term for
// that r, at most 39 terms in all (at sin_cos_series), so sin and cos are
// within 3.45 + 39 (2.7) + 1 < 110 U of their true values; the rounding
// allows 2^-(F - 20), 2^20 units, which covers that many times over. No double
// lies within 2^-62 of a multiple of pi/2 other than 0, so the results are
// at least about 2^-62 in size, and at F = 320 that leaves over 230 correct
// bits: rounding to 64 bits is decided unless the true value lies within
// 2^-230 (relative) of a rounding boundary, far closer than a double
// argument is expected ever to come (a 53-bit argument and a 64-bit result
// should need some 130 bits at the worst). Should it happen, the program
// stops with an internal error rather than guess.
//
// atan2 of whole numbers: theta0 = atan2(oy, ox) from the C library is
// within a few units of 2^-53 of the true angle theta; the rest is
// theta - theta0 = asin((oy cos theta0 - ox sin theta0) / r), r = sqrt(ox^2 + oy^2),
// whose argument u is below 2^-50, so asin u = u + u^3/6 + 3u^5/40 + 5u^7/112
// to far below 2^-300. proofs/correct_round_atan2.g proves the result within
// 127.2 U of the true angle at F = 128 and 225.3 U at F = 320, taking sin
// and cos of theta0 within 110 U (above) at F = 320 and within
// 2.9 + 21 (2.7) + 1 < 61 U at F = 128, 1/r from inverse_sqrt
// within 2^40 U relative (proofs/inverse_sqrt.g) and |u| <= 2^-40: a C
// library's atan2 within 2^-40 of the true angle. The tests check every one
// of the 63,999 directions.
#include "numeric/correct_round.h"

#include <cmath>
#include <cstdlib>

#include "numeric/two_over_pi.h"
#include "numeric/wide_fixed.h"

namespace swirl {

namespace {

// pi/2 times 2^320, cut off: least significant limb first; its top N limbs
// are pi/2 for Wide<N>.
constexpr std::uint64_t kHalfPi[6] = {0xa29410f31c6809bb, 0x04177d4c76273644, 0x52049c1114cf98e8,
                                      0x898cc51701b839a2, 0x921fb54442d18469, 0x1};

template <int N>
Wide<N> half_pi() {
  typename Wide<N>::Limbs l{};
  for (int i = 0; i < N; ++i) l[static_cast<std::size_t>(i)] = kHalfPi[6 - N + i];
  return Wide<N>::from_limbs(l);
}

// Below this size sin a rounds to a and cos a to 1: a^2/6 and a^2/2 are
// under 2^-69, less than half a last place of a 64-bit significand.
constexpr double kTiny = 0x1p-34;

// For |a| = m 2^e (m a whole number below 2^53): |a| 2/pi = 4k + j + f with
// j in 0..3 and f in [0, 1) to F = Wide<N>::kFraction bits, from
// quarter_turn_product (two_over_pi.h) with F + 128 bits after the point:
// the tail it leaves is below 2^-(F + 75). j is bits F + 128 and F + 129 of
// its product and f the F bits below, less 128 guard bits.
template <int N>
void reduce(double abs_a, int& j, Wide<N>& f) {
  constexpr int kF = Wide<N>::kFraction;
  constexpr int kG = 128;
  constexpr int kWindow = (kF + kG + 2 + 63) / 64;  // limbs
  int ea = 0;
  const double fr = std::frexp(abs_a, &ea);
  const auto m = static_cast<std::uint64_t>(std::ldexp(fr, 53));
  const int e = ea - 53;
  std::uint64_t p[kWindow + 1] = {};
  p[kWindow] = quarter_turn_product(m, e, kF + kG, p, kWindow);
  const auto bits_at = [&p](int pos) {  // the 64 bits of p from bit pos up
    const int w = pos / 64;
    const int b = pos % 64;
    const std::uint64_t lo = p[w] >> b;
    return b == 0 ? lo : lo | (w + 1 <= kWindow ? p[w + 1] << (64 - b) : 0);
  };
  j = static_cast<int>(bits_at(kF + kG) & 3);
  typename Wide<N>::Limbs frac{};
  for (int k = 0; k < N - 1; ++k) frac[static_cast<std::size_t>(k)] = bits_at(kG + 64 * k);
  f = Wide<N>::from_limbs(frac);
}

// sin r and cos r for r in [0, pi/2) by their Taylor series, until the
// terms vanish in the last place. proofs/correct_round_series.g proves each
// term within 2.7 U of the term for r itself (the second of cos within
// 1.5 U), every value positive and each cut off below U; and
// proofs/correct_round_terms.sollya that the true term of degree 39 (40 for
// cos) at F = 128, 77 (76) at F = 320, is below U, so that the term after
// it is cut off to zero: at most 21 terms after the first at F = 128 and
// 39 at F = 320, whose errors add, and a rest of the series below 1 U.
//
// It is not the series of the quick and 128-bit evaluations
// (fixed_point.h), and cannot soundly be as that stands. That one is
// Horner's rule in z = d^2 with the coefficients floor(2^P / n!), sound
// because the steps sin(k pi/256) (sin_steps.h) first bring d within
// pi/512: each coefficient's cut of a unit then counts z^j < 1 times. Here
// r runs to pi/2 and z to 2.47, so the cut at degree 2j + 1 counts 2.47^j
// times: up to 2^25 U over the 19 coefficients of F = 128 and 2^50 U over
// the 38 of F = 320 (measured at r just below pi/2: about 2^17 and
// 2^43 U), past the allowance of 2^20 U; whereas each step here, divided
// by k >= 6 after the product with r^2 <= 2.47, shrinks the error it
// carries. The steps that would shorten r hold 126 bits, not 320, and the
// coefficients there take n! in one word, 34! at the most, where these
// run to 1/77!.
template <int N>
void sin_cos_series(const Wide<N>& r, Wide<N>& s, Wide<N>& c) {
  const Wide<N> r2 = r * r;
  Wide<N> term = r;
  s = r;
  for (std::uint64_t n = 1; !term.is_zero(); ++n) {
    term = (term * r2).over((2 * n) * (2 * n + 1));
    s = n % 2 == 1 ? s - term : s + term;
  }
  term = Wide<N>::power_of_two(0);
  c = term;
  for (std::uint64_t n = 1; !term.is_zero(); ++n) {
    term = (term * r2).over((2 * n - 1) * (2 * n));
    c = n % 2 == 1 ? c - term : c + term;
  }
}

// sin a and cos a in wide fixed point, for |a| >= 2^-34.
template <int N>
void wide_sin_cos(double a, Wide<N>& s, Wide<N>& c) {
  int j = 0;
  Wide<N> f;
  reduce(std::fabs(a), j, f);
  Wide<N> sr, cr;
  // r = f pi/2 lies below the true rest by at most 2.9 U at F = 128 and
  // 3.45 U at F = 320, never above it (proofs/correct_round_reduce.g): f is
  // cut off below its last place (under a unit, and 2^-75 for the bits of
  // 2/pi left out), pi/2 times that; the cut pi/2 (0.32 and 0.87 of a
  // unit, f < 1); the product's cut (under a unit). Measured against MPFR:
  // at most 3.43 units.
  sin_cos_series(f * half_pi<N>(), sr, cr);
  // sin and cos of j pi/2 + r.
  const Wide<N> sin_abs = j == 0 ? sr : j == 1 ? cr : j == 2 ? -sr : -cr;
  c = j == 0 ? cr : j == 1 ? -sr : j == 2 ? -cr : sr;
  s = a < 0 ? -sin_abs : sin_abs;
}

// 1/sqrt(n) by Newton's iteration y <- y (3 - n y^2) / 2, each one
// doubling the 53 correct bits of the start. proofs/inverse_sqrt.g proves
// y sqrt(n) - 1 within 17960 U for n <= 35600 and 2^40 U for n < 2^41,
// mostly the cut of y^2 counted n times.
template <int N>
Wide<N> inverse_sqrt(std::uint64_t n) {
  Wide<N> y = Wide<N>::from_double(1.0 / std::sqrt(static_cast<double>(n)));
  const Wide<N> three = Wide<N>::power_of_two(0).times(3);
  for (int i = 0; i < 3; ++i) y = (y * (three - (y * y).times(n))).over(2);
  return y;
}

template <int N>
Wide<N> times_whole(const Wide<N>& w, double k) {
  const Wide<N> m = w.times(static_cast<std::uint64_t>(std::fabs(k)));
  return k < 0 ? -m : m;
}

// atan2(oy, ox) unrounded: theta0 plus asin u.
template <int N>
Wide<N> wide_atan2(double oy, double ox) {
  const double theta0 = std::atan2(oy, ox);
  Wide<N> s, c;
  wide_sin_cos(theta0, s, c);
  const Wide<N> u =
      (times_whole(c, oy) - times_whole(s, ox)) * inverse_sqrt<N>(static_cast<std::uint64_t>(ox * ox + oy * oy));
  const Wide<N> u2 = u * u;
  const Wide<N> u3 = u2 * u;
  const Wide<N> u5 = u3 * u2;
  const Wide<N> u7 = u5 * u2;
  const Wide<N> asin_u = u + u3.over(6) + u5.times(3).over(40) + u7.times(5).over(112);
  return Wide<N>::from_double(theta0) + asin_u;
}

template <int N>
bool try_atan2(double oy, double ox, Ext& out) {
  return cr_decided(wide_atan2<N>(oy, ox), out);
}

// No argument is known to come this close (see the opening comment); were
// one to, the library stops rather than guess. It has no way to say more:
// it never prints.
[[noreturn]] void too_close() { std::abort(); }

Ext sin_or_cos(double a, bool want_sin) {
  Ext out{};
  if (cr_sin_cos_at<3>(a, want_sin, out) || cr_sin_cos_at<6>(a, want_sin, out)) return out;
  too_close();
}

// Where a lies within 2^-33 of a multiple of pi/2 at which the function is
// +-1 (cos at 0 and +-pi, sin at +-pi/2), its value is +-(1 - d^2/2) with
// d^2/2 below 2^-67: nearer to +-1 than the midpoint 1 - 2^-65, so +-1 is
// its correct rounding. These are the angles of the picture's axes, where
// every source falls on a whole pixel and nothing cheaper can decide.
bool unit_value(double a, bool want_sin, Ext& out) {
  struct Multiple {
    double hi, lo;  // k pi/2 = hi + lo, hi the nearest double
    double cos_v, sin_v;
  };
  static constexpr Multiple kMultiples[] = {
      {0x1.921fb54442d18p0, 0x1.1a62633145c07p-54, 0.0, 1.0},
      {-0x1.921fb54442d18p0, -0x1.1a62633145c07p-54, 0.0, -1.0},
      {0x1.921fb54442d18p1, 0x1.1a62633145c07p-53, -1.0, 0.0},
      {-0x1.921fb54442d18p1, -0x1.1a62633145c07p-53, -1.0, 0.0},
  };
  if (!want_sin && std::fabs(a) < kTiny) {
    out = Ext(1.0);
    return true;
  }
  for (const Multiple& m : kMultiples) {
    const double v = want_sin ? m.sin_v : m.cos_v;
    if (v == 0.0 || std::fabs(a - m.hi) > 0x1p-34) continue;  // a - hi is exact here (Sterbenz)
    if (std::fabs((a - m.hi) - m.lo) < 0x1p-33) {
      out = Ext(v);
      return true;
    }
  }
  return false;
}

}  // namespace

// v rounded, allowing an error of 2^20 units of its last place: the reduced
// angle's 3.45 and the series' under 110 in all, and atan2's 225.3
// (proofs/correct_round_atan2.g), many times over.
template <int N>
bool cr_decided(const Wide<N>& v, Ext& out) {
  return v.round(Wide<N>::power_of_two(Wide<N>::kFraction - 20), out);
}

template <int N>
bool cr_sin_cos_at(double a, bool want_sin, Ext& out) {
  Wide<N> s, c;
  wide_sin_cos(a, s, c);
  return cr_decided(want_sin ? s : c, out);
}

template bool cr_decided<3>(const Wide<3>&, Ext&);
template bool cr_decided<6>(const Wide<6>&, Ext&);
template bool cr_sin_cos_at<3>(double, bool, Ext&);
template bool cr_sin_cos_at<6>(double, bool, Ext&);

bool cr_known(double a, bool want_sin, Ext& out) {
  if (unit_value(a, want_sin, out)) return true;
  if (want_sin && std::fabs(a) < kTiny) {
    out = Ext(a);
    return true;
  }
  return false;
}

Ext cr_sin(double a) {
  Ext v{};
  return cr_known(a, true, v) ? v : sin_or_cos(a, true);
}

Ext cr_cos(double a) {
  Ext v{};
  return cr_known(a, false, v) ? v : sin_or_cos(a, false);
}

Ext cr_atan2(double oy, double ox) {
  if (oy == 0.0 && ox > 0.0) return Ext(0.0);
  Ext out{};
  if (try_atan2<3>(oy, ox, out) || try_atan2<6>(oy, ox, out)) return out;
  too_close();
}

void atan2_double_double(double oy, double ox, double& hi, double& lo) {
  if (oy == 0.0 && ox > 0.0) {
    hi = lo = 0.0;
    return;
  }
  const Wide<6> theta = wide_atan2<6>(oy, ox);
  hi = theta.to_double();
  lo = (theta - Wide<6>::from_double(hi)).to_double();
}

}  // namespace swirl
