// The software back end of the 64-bit-significand arithmetic: SoftExt's
// exact roundings in integer arithmetic, on 64-bit words. WebAssembly and
// the 32-bit targets have no 128-bit shift, product or division, where
// each of the compiler's would be a call: the wide values here are two
// words, and the quotient's and the root's digits come from an estimate in
// double that is then corrected exactly.
#include "numeric/ext64.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "numeric/whole_to_double.h"

namespace swirl {

namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// A 128-bit magnitude as two words, with the wrapping + and - of two's
// complement (a difference that went below zero has its top bit set):
// the portable Uint128, which needs no 128-bit instruction or helper call.
using Wide = Uint128;

bool below_zero(Wide a) { return (a.high() >> 63) != 0; }
Wide product(std::uint64_t a, std::uint64_t b) {
  std::uint64_t hi = 0, lo = 0;
  wide_product(a, b, hi, lo);
  return {hi, lo};
}
// A two's complement value, of size below 2^100, in double (rounded).
double to_double(Wide a) {
  return static_cast<double>(static_cast<std::int64_t>(a.high())) * 0x1p64 + static_cast<double>(a.low());
}

SoftExt special(SoftExt::Kind kind, bool neg) {
  if (kind == SoftExt::Kind::zero) return neg ? -SoftExt() : SoftExt();
  const double v = kind == SoftExt::Kind::inf ? std::numeric_limits<double>::infinity()
                                               : std::numeric_limits<double>::quiet_NaN();
  return SoftExt(neg ? -v : v);
}

// n / d for n = n_hi 2^64 + n_lo and d >= 2^63 whose quotient lies in
// [2^63, 2^64): the quotient q and the remainder 0 <= r < d. The last
// steps make q exact from any estimate; the estimates only make them
// short. The first, in double, is within 2^64 3.1 2^-53 + 1 < 6400 of
// n / d, so its remainder is below 2^77 in size; the remainder's quotient,
// in double again, brings q within 1 of the truth (in tests never off).
void divide(Wide n, std::uint64_t d, std::uint64_t& q, std::uint64_t& r) {
  const double dd = static_cast<double>(d);
  const double estimate = static_cast<double>(n) / dd;
  q = estimate >= 0x1p64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(estimate);
  Wide rest = n - product(q, d);
  q += static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(to_double(rest) / dd)));
  rest = n - product(q, d);
  while (below_zero(rest)) {
    --q;
    rest = rest + Wide{0, d};
  }
  while (!(rest < Wide{0, d})) {
    ++q;
    rest = rest - Wide{0, d};
  }
  r = rest.low();
}

}  // namespace

void move_magnitude(std::uint64_t& man, int& exponent, int away) {
  for (int i = 0; i < (away < 0 ? -away : away); ++i) {
    if (away > 0) {
      if (++man == 0) {
        man = kTop;
        ++exponent;
      }
    } else if (man == kTop) {
      man = ~std::uint64_t{0};
      --exponent;
    } else {
      --man;
    }
  }
}

// From the double's fields: its significand moved up to bit 63, a
// subnormal's as far as its leading bit needs.
SoftExt::SoftExt(double d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  neg_ = (bits >> 63) != 0;
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    kind_ = fraction != 0 ? Kind::nan : Kind::inf;
  } else if (biased != 0) {
    kind_ = Kind::normal;
    man_ = (fraction | std::uint64_t{1} << 52) << 11;
    exp_ = biased - 1075 - 11;
  } else if (fraction != 0) {
    const int z = __builtin_clzll(fraction);
    kind_ = Kind::normal;
    man_ = fraction << z;
    exp_ = -1074 - z;
  }
}

SoftExt SoftExt::make(bool neg, std::uint64_t man, int exp2) {
  SoftExt v;
  const int z = __builtin_clzll(man);
  v.kind_ = Kind::normal;
  v.neg_ = neg;
  v.man_ = man << z;
  v.exp_ = exp2 - z;
  return v;
}

// neg ? -m * 2^e : m * 2^e, m = hi 2^64 + lo, rounded to 64 significant
// bits, nearest even.
SoftExt SoftExt::round_pack(bool neg, std::uint64_t hi, std::uint64_t lo, int e) {
  if ((hi | lo) == 0) return SoftExt();  // an exact zero sum is +0 when rounding to nearest
  // Normalised: the leading bit at bit 63 of hi.
  if (hi == 0) {
    hi = lo;
    lo = 0;
    e -= 64;
  }
  const int z = __builtin_clzll(hi);
  if (z != 0) {
    hi = hi << z | lo >> (64 - z);
    lo <<= z;
    e -= z;
  }
  std::uint64_t man = hi;
  if (lo > kTop || (lo == kTop && (man & 1) != 0)) {
    if (++man == 0) {
      man = kTop;
      ++e;
    }
  }
  SoftExt v;
  v.kind_ = Kind::normal;
  v.neg_ = neg;
  v.man_ = man;
  v.exp_ = e + 64;
  return v;
}

SoftExt operator-(const SoftExt& a) {
  SoftExt v = a;
  v.neg_ = !v.neg_;
  return v;
}

bool operator==(const SoftExt& a, const SoftExt& b) {
  if (a.kind_ != b.kind_) return false;
  if (a.kind_ == SoftExt::Kind::nan) return true;
  return a.neg_ == b.neg_ && a.man_ == b.man_ && a.exp_ == b.exp_;
}

namespace {

// The sums with a zero, an infinity or a NaN among the terms.
SoftExt add_special(const SoftExt& a, const SoftExt& b) {
  using Kind = SoftExt::Kind;
  if (a.kind() == Kind::nan || b.kind() == Kind::nan) return special(Kind::nan, false);
  if (a.kind() == Kind::inf || b.kind() == Kind::inf) {
    if (a.kind() == Kind::inf && b.kind() == Kind::inf && a.negative() != b.negative()) {
      return special(Kind::nan, false);
    }
    return a.kind() == Kind::inf ? a : b;
  }
  if (a.kind() == Kind::zero) return b.kind() == Kind::zero && a.negative() != b.negative() ? SoftExt() : b;
  return a;  // b is zero
}

}  // namespace

// Two normal terms, on 64-bit words: the larger magnitude's significand
// man, and the smaller's shifted d places below it, as its part above
// man's last bit and the 64 bits below. Beyond 66 places the smaller is
// below a quarter of man's last place and changes nothing but the
// rounding's sticky bit, so d stops there. The bits below are exact for
// d < 64; beyond, any shifted out are kept as a sticky 1 in the last
// place, enough for rounding as at most one place of them moves up.
SWIRL_INLINED bool add_normal(const SoftExt& a, const SoftExt& b, bool& neg, std::uint64_t& sum, int& exponent) {
  const bool a_larger = a.exp_ > b.exp_ || (a.exp_ == b.exp_ && a.man_ >= b.man_);
  const SoftExt& big = a_larger ? a : b;
  const SoftExt& small = a_larger ? b : a;
  const int d = std::min(big.exp_ - small.exp_, 66);
  std::uint64_t above = 0, below = 0;
  if (d < 64) {
    above = small.man_ >> d;
    below = (small.man_ << 1) << (63 - d);  // 0 for d = 0
  } else {
    const std::uint64_t lost = small.man_ & ((std::uint64_t{1} << (d - 64)) - 1);
    below = small.man_ >> (d - 64) | (lost != 0 ? 1 : 0);
  }
  std::uint64_t man = 0;
  int e = big.exp_;
  if (big.neg_ == small.neg_) {
    man = big.man_ + above;
    if (man < big.man_) {
      // A carry: 65 bits, shifted down one place. Only where d < 64, so
      // the last bit below, shifted out, is 0.
      below = man << 63 | below >> 1;
      man = man >> 1 | kTop;
      ++e;
    }
  } else {
    man = big.man_ - above - (below != 0 ? 1 : 0);
    below = 0 - below;
    if (man < kTop) {
      // Shifted up to normal: by one place at most where d >= 2; by more
      // only where d <= 1, where the bits below are exact.
      if (man == 0) {
        if (below == 0) return false;  // an exact zero sum
        man = below;
        below = 0;
        e -= 64;
      }
      const int z = __builtin_clzll(man);
      man = man << z | (below >> 1) >> (63 - z);
      below <<= z;
      e -= z;
    }
  }
  // Nearest even: up beyond half a place, or at half with man odd.
  man += below > kTop - (man & 1) ? 1 : 0;
  if (man == 0) {  // rounded up from all ones
    man = kTop;
    ++e;
  }
  neg = big.neg_;
  sum = man;
  exponent = e;
  return true;
}

SWIRL_INLINED SoftExt operator+(const SoftExt& a, const SoftExt& b) {
  using Kind = SoftExt::Kind;
  if (a.kind_ != Kind::normal || b.kind_ != Kind::normal) return add_special(a, b);
  SoftExt v;  // an exact zero sum is +0 when rounding to nearest
  if (add_normal(a, b, v.neg_, v.man_, v.exp_)) v.kind_ = Kind::normal;
  return v;
}

SoftExt operator*(const SoftExt& a, const SoftExt& b) {
  using Kind = SoftExt::Kind;
  const bool neg = a.neg_ != b.neg_;
  if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return special(Kind::nan, false);
  if (a.kind_ == Kind::inf || b.kind_ == Kind::inf) {
    if (a.kind_ == Kind::zero || b.kind_ == Kind::zero) return special(Kind::nan, false);
    return special(Kind::inf, neg);
  }
  if (a.kind_ == Kind::zero || b.kind_ == Kind::zero) return special(Kind::zero, neg);
  const Wide p = product(a.man_, b.man_);
  return SoftExt::round_pack(neg, p.high(), p.low(), a.exp_ + b.exp_);
}

// The mapping's quotients are of two doubles (rad / cang), taken per pair
// by the fast tiers: inlined there, without the call, which in the module
// passes both 16-byte values and the result through its stack in memory.
SWIRL_INLINED SoftExt operator/(const SoftExt& a, const SoftExt& b) {
  using Kind = SoftExt::Kind;
  if (a.kind_ == Kind::normal && b.kind_ == Kind::normal && ((a.man_ | b.man_) & 0x7FF) == 0) {
    return SoftExt::short_quotient(a.neg_ != b.neg_, a, b);
  }
  // A finite number over an infinity, as the mapping's q for an infinite
  // cang is for every pair: inlined as well, without the call.
  if (a.kind_ == Kind::normal && b.kind_ == Kind::inf) return special(Kind::zero, a.neg_ != b.neg_);
  return SoftExt::other_quotient(a, b);
}

SoftExt SoftExt::other_quotient(const SoftExt& a, const SoftExt& b) {
  using Kind = SoftExt::Kind;
  const bool neg = a.neg_ != b.neg_;
  if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return special(Kind::nan, false);
  if (a.kind_ == Kind::inf) return special(b.kind_ == Kind::inf ? Kind::nan : Kind::inf, neg);
  if (b.kind_ == Kind::inf) return special(Kind::zero, neg);
  if (b.kind_ == Kind::zero) return special(a.kind_ == Kind::zero ? Kind::nan : Kind::inf, neg);
  if (a.kind_ == Kind::zero) return special(Kind::zero, neg);
  // The 64-bit quotient q of a.man_ 2^s / b.man_, s = 63 or 64 as the
  // significands compare, and its rounding from the remainder r against
  // half of b.man_: as round_pack's lower word, 0 for none, below kTop for
  // less than half, kTop for half, above it for more.
  const int s = a.man_ >= b.man_ ? 63 : 64;
  const Wide n = s == 63 ? Wide{a.man_ >> 1, a.man_ << 63} : Wide{a.man_, 0};
  std::uint64_t q = 0, r = 0;
  divide(n, b.man_, q, r);
  const std::uint64_t other = b.man_ - r;  // r < other exactly when 2 r < b.man_
  const std::uint64_t rest = r == 0 ? 0 : r < other ? 1 : r == other ? kTop : kTop | 1;
  return SoftExt::round_pack(neg, q, rest, a.exp_ - b.exp_ - s - 64);
}

// The quotient of significands of at most 53 bits, na and nb in [2^52,
// 2^53), as the mapping's rad / cang: x = na 2^s / nb in [2^63, 2^64),
// s = 63 or 64 as they compare, rounded to a whole number; X = x 2^-11
// lies in [2^52, 2^53 - 1]. Both divisions are products by one reciprocal
// of nb in binary64, computed beside the dividend's first steps: the chain
// of steps that depend on each other then holds no division, the longest
// latency of the module's loop over a row's quotients. qi, the product for
// X, a whole number, is within 2 of X (proofs/short_quotient.g); the
// remainder R = na 2^(s - 11) - qi nb, below 2^54 in size, is exact
// modulo 2^64. Then x = qi 2^11 + t for t = 2^11 R / nb exactly, and
// its estimate from the reciprocal lies within 1.3 2^-40 of t (the same
// script), so its floor h leaves x in (m - 2^-39, m + 1 + 2^-39) for
// m = qi 2^11 + h (modulo 2^64, as qi 2^11 may be 2^64): x rounds to m
// or m + 1, and to m + 1 exactly when
// 2 na 2^s - (2m + 1) nb = 2^12 R - (2h + 1) nb > 0: of size below 2^54,
// exact modulo 2^64 again, and never 0 (the first term is a multiple of
// 2^64, the second not).
SWIRL_INLINED SoftExt SoftExt::short_quotient(bool neg, const SoftExt& a, const SoftExt& b) {
  const std::uint64_t na = a.man_ >> 11, nb = b.man_ >> 11;
  const int s = na >= nb ? 63 : 64;
  // na and nb converted by their bits (whole_to_double.h).
  const double inverse = 1.0 / binade52_to_double(nb);
  const double scaled = binade52_to_double(na) * (s == 63 ? 0x1p52 : 0x1p53);  // exact
  // The product lies in [2^52 - 2, 2^53 + 1], and t within 2^13: both
  // whole parts taken through their bits too.
  const std::uint64_t qi = floor_around_2_52(scaled * inverse);
  const std::uint64_t rest = (na << (s - 11)) - qi * nb;
  const double t = 2048.0 * static_cast<double>(static_cast<std::int64_t>(rest)) * inverse;
  const auto h = static_cast<std::uint64_t>(small_floor(t));
  const std::uint64_t m = (qi << 11) + h;
  const auto above_half = static_cast<std::int64_t>((rest << 12) - (2 * h + 1) * nb) > 0;
  SoftExt v;
  v.kind_ = Kind::normal;
  v.neg_ = neg;
  v.man_ = m + (above_half ? 1 : 0);
  v.exp_ = a.exp_ - b.exp_ - s;
  return v;
}

bool is_finite(const SoftExt& v) { return v.kind() == SoftExt::Kind::zero || v.kind() == SoftExt::Kind::normal; }

SoftExt ulps_away(const SoftExt& v, int k) {
  if (v.kind() != SoftExt::Kind::normal) return v;  // brackets are only taken of normal values
  // Away from zero by k places is up for positive values, down for negative.
  const int away = v.negative() ? -k : k;
  std::uint64_t man = v.significand();
  int e = v.exponent();
  move_magnitude(man, e, away);
  return SoftExt::make(v.negative(), man, e);
}

SWIRL_INLINED SoftExt soft_sqrt(double s) {
  if (!(s > 0.0)) return SoftExt(s);  // +0 (and -0) are their own roots
  // r = sqrt(s) in double, correctly rounded: r = ri 2^(e - 52) with ri a
  // whole number in [2^52, 2^53), and 0 <= e <= 26 for 1 <= s < 2^53 (r is
  // below 2^26.5, so it never rounds up to 2^(e + 1)). The root wanted is
  // x = sqrt(s) 2^(63 - e) in [2^63, 2^64) rounded to a whole number,
  // x = m0 + t with m0 = ri 2^11 and |t| <= 2^10.
  const double r = std::sqrt(s);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &r, sizeof bits);
  const int e = static_cast<int>(bits >> 52) - 1023;
  const std::uint64_t ri = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  // The residual R = s 2^(104 - 2e) - ri^2, a whole number of size at most
  // 2^53 (ri is within 1/2 of sqrt(s) 2^(52 - e) < 2^53): exact modulo
  // 2^64, so from the low words of the products alone.
  // s 2^(104 - 2e) is S 2^(52 + f - 2e) for s = S 2^(f - 52), S its
  // significand: f is 2e or 2e + 1, so no conversion of s is needed, nor
  // of ri (whole_to_double.h), nor of the floor, |t| <= 2^10 + 2^-43.
  std::uint64_t s_bits = 0;
  std::memcpy(&s_bits, &s, sizeof s_bits);
  const int f = static_cast<int>(s_bits >> 52) - 1023;
  const std::uint64_t si = (s_bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const auto residual = static_cast<std::int64_t>((si << (52 + f - 2 * e)) - ri * ri);
  // t = 2^11 R / (sqrt(s) 2^(52 - e) + ri), estimated as 2^10 R / ri:
  // proofs/soft_sqrt.g proves the estimate within 1.5 2^-43 of t, so h,
  // its floor, leaves x in (m - 2^-42, m + 1) for m = m0 + h.
  const double t = 1024.0 * static_cast<double>(residual) / binade52_to_double(ri);
  const std::int64_t h = small_floor(t);
  const std::uint64_t m = (ri << 11) + static_cast<std::uint64_t>(h);
  // x rounds to m + 1 exactly when x > m + 1/2, that is x^2 - m^2 - m > 0
  // (x^2 = s 2^(126 - 2e) is whole), and x^2 - m^2 - m = 2^11 w - h (h + 1)
  // for w = 2^11 R - ri (2h + 1), whose size is below 2^55 (again exact
  // modulo 2^64). h (h + 1) >= 0, so that is w > floor(h (h + 1) / 2^11).
  const auto w = static_cast<std::int64_t>((static_cast<std::uint64_t>(residual) << 11) -
                                           ri * (2 * static_cast<std::uint64_t>(h) + 1));
  const std::uint64_t man = m + (w > (h * (h + 1)) >> 11 ? 1 : 0);
  return SoftExt::make(false, man, e - 63);
}

#ifndef SWIRL_NATIVE_EXT

Ext make_ext(bool neg, std::uint64_t man, int exp2) { return SoftExt::make(neg, man, exp2); }
SWIRL_INLINED Ext sqrt_ext(double s) { return soft_sqrt(s); }

#endif

}  // namespace swirl
