// The software 64-bit-significand arithmetic against the x87 unit, which
// defines it: the same bits for every operation, store, truncation and step,
// over special values, random operands of every size, quotients next to
// exact ones, exponents beyond double's, and square roots of every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "numeric/ext64.h"
#include "swirl/store.h"

namespace swirl {
namespace {

#ifdef SWIRL_NATIVE_EXT

// The exact value of a SoftExt as a long double (64 bits fit exactly).
long double native(const SoftExt& v) {
  switch (v.kind()) {
    case SoftExt::Kind::zero:
      return v.negative() ? -0.0L : 0.0L;
    case SoftExt::Kind::inf:
      return v.negative() ? -HUGE_VALL : HUGE_VALL;
    case SoftExt::Kind::nan:
      return std::numeric_limits<long double>::quiet_NaN();
    case SoftExt::Kind::normal:
      break;
  }
  const long double m = std::ldexp(static_cast<long double>(v.significand()), v.exponent());
  return v.negative() ? -m : m;
}

::testing::AssertionResult same(long double got, long double want) {
  if ((std::isnan(got) && std::isnan(want)) ||
      (got == want && std::signbit(got) == std::signbit(want))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hexfloat << "got " << got << ", want " << want;
}

// Doubles of every magnitude the mapping meets, with the special values.
std::vector<double> operands() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {0.0, -0.0, 1.0, -1.0, 0.5, 3.0, 160.0, 100.0, 1.5, 400.0, inf, -inf,
                           std::numeric_limits<double>::quiet_NaN(), 0x1p-1074, -0x1p-1074, 0x1p-1022,
                           0x1.fffffffffffffp1023, -0x1.fffffffffffffp1023, 0x1p63, -0x1p63, 9223372036854775808.0,
                           3.141592653589793, 1e-300, 1e300};
  std::mt19937_64 rng(64);
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  for (int i = 0; i < 400; ++i) {
    const double m = std::ldexp(unit(rng), i % 2 == 0 ? exponent(rng) : exponent(rng) / 16);
    v.push_back(rng() & 1 ? m : -m);
  }
  return v;
}

TEST(SoftExt, OperationsRoundAsTheX87UnitDoes) {
  const std::vector<double> ops = operands();
  std::mt19937_64 rng(65);
  for (double a : ops) {
    for (int k = 0; k < 40; ++k) {
      const double b = ops[rng() % ops.size()];
      // Chains give operands with all 64 bits in use, as the mapping's are.
      const SoftExt sa = SoftExt(a) / SoftExt(3.0);
      const long double na = static_cast<long double>(a) / 3.0L;
      const SoftExt sb(b);
      const long double nb = b;
      ASSERT_TRUE(same(native(sa + sb), na + nb)) << a << " / 3 + " << b;
      ASSERT_TRUE(same(native(sa * sb), na * nb)) << a << " / 3 * " << b;
      ASSERT_TRUE(same(native(sb / sa), nb / na)) << b << " / (" << a << " / 3)";
      ASSERT_TRUE(same(native(sa + -sa), na + -na)) << a;
    }
  }
}

TEST(SoftExt, StoreTruncateAndStepAgree) {
  const std::vector<double> ops = operands();
  for (double a : ops) {
    for (double divisor : {3.0, 7.0, 0x1p-60, 0x1p60, 1e-30}) {
      const SoftExt s = SoftExt(a) / SoftExt(divisor);
      const long double n = static_cast<long double>(a) / divisor;
      ASSERT_TRUE(same(native(s), n)) << a << " / " << divisor;
      double ds = 0.0, dn = 0.0;
      const Fault fs = store(s, ds);
      const Fault fn = store(n, dn);
      ASSERT_EQ(fs, fn) << a << " / " << divisor;
      if (fs == Fault::none) {
        ASSERT_TRUE(same(ds, dn)) << a << " / " << divisor << " stored";
      }
      std::int16_t ts = 0, tn = 0;
      ASSERT_EQ(truncate16(s, ts), truncate16(n, tn)) << a << " / " << divisor;
      ASSERT_EQ(ts, tn) << a << " / " << divisor << " truncated";
      if (s.kind() == SoftExt::Kind::normal) {
        for (int k : {-4, -1, 1, 4}) ASSERT_TRUE(same(native(ulps_away(s, k)), ulps_away(n, k))) << a << " ulps away " << k;
      }
    }
  }
  // The edges of the 64-bit range and of double's subnormals.
  const long double edges[] = {0x1p63L - 0.5L, -0x1p63L, -0x1p63L - 1.0L, 0x1p-1075L, 0x1.8p-1075L,
                               0x1p-1076L, DBL_MAX + 0x1p970L, DBL_MAX + 0x1p969L};
  for (long double e : edges) {
    int ex = 0;
    const long double f = std::frexp(std::fabs(e), &ex);
    const SoftExt s = SoftExt::make(e < 0, static_cast<std::uint64_t>(std::ldexp(f, 64)), ex - 64);
    double ds = 0.0, dn = 0.0;
    ASSERT_EQ(store(s, ds), store(e, dn)) << std::hexfloat << e;
    std::int16_t ts = 0, tn = 0;
    ASSERT_EQ(truncate16(s, ts), truncate16(e, tn)) << std::hexfloat << e;
    ASSERT_EQ(ts, tn) << std::hexfloat << e;
  }
}

// From 2^51 to 2^63, where the native truncation finds the nearest whole
// number on the extended format: whole values, halves (ties of that
// rounding), quarters and the last bits, of both signs, in every binade.
TEST(SoftExt, TruncationOfHugeCoordinates) {
  std::mt19937_64 rng(51);
  for (int e = 51; e <= 62; ++e) {
    // Significands with the last 13 bits (the fraction, below 2^51) chosen.
    for (const std::uint64_t low : {0x0ull, 0x1ull, 0x400ull, 0x800ull, 0xC00ull, 0x7FFull, 0x801ull, 0x1FFFull}) {
      for (int i = 0; i < 40; ++i) {
        const std::uint64_t man = (std::uint64_t{1} << 63) | (rng() >> 1 & ~std::uint64_t{0x1FFF}) | low;
        for (const bool neg : {false, true}) {
          const SoftExt s = SoftExt::make(neg, man, e - 63);
          std::int16_t ts = 0, tn = 0;
          ASSERT_EQ(truncate16(s, ts), truncate16(native(s), tn)) << std::hexfloat << native(s);
          ASSERT_EQ(ts, tn) << std::hexfloat << native(s);
        }
      }
    }
  }
}

// Quotients whose remainder is zero or a last bit, of significands at the
// ends of their range, either larger: where an estimate of the quotient
// is most easily one off, and the rounding turns on the remainder alone.
TEST(SoftExt, DivisionNearExactQuotients) {
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  struct Case {
    const char* name;
    std::uint64_t a, d;
  };
  std::vector<Case> cases = {
      {"equal", kTop, kTop},          {"largest by smallest", kAll, kTop}, {"smallest by largest", kTop, kAll},
      {"largest by itself", kAll, kAll}, {"one below", kAll - 1, kAll},     {"one above", kTop + 1, kTop},
      {"3 by 2", 3 * (kTop >> 1), kTop},   {"2 by 3", kTop, 3 * (kTop >> 1)},
  };
  std::mt19937_64 rng(66);
  for (int i = 0; i < 3000; ++i) {
    // q d exactly, and one unit either side of it: an exact quotient q
    // (or 2^k q) and two with a remainder of one.
    const std::uint64_t q = rng() >> 32 | 1u << 31;
    const std::uint64_t d = (rng() >> 32 | 1u << 31);
    const std::uint64_t a = q * d;
    cases.push_back({"exact", a, d});
    cases.push_back({"exact, plus one", a + 1, d});
    cases.push_back({"exact, minus one", a - 1, d});
    cases.push_back({"exact by a whole 64 bits", a, d << 32 | (rng() >> 32)});
  }
  for (const Case& c : cases) {
    for (const int shift : {0, 1, -1}) {
      const SoftExt sa = SoftExt::make(false, c.a, shift), sd = SoftExt::make(true, c.d, 0);
      ASSERT_TRUE(same(native(sa / sd), native(sa) / native(sd)))
          << c.name << ": " << std::hex << c.a << " 2^" << std::dec << shift << " / -" << std::hex << c.d;
    }
  }
}

// Quotients of two doubles' significands (53 bits, as the mapping divides
// rad by cang), decided from estimates by the divisor's reciprocal and the
// exact remainder: the ends of their range, exact quotients and a unit
// either side (where the estimate's floor may fall either way), quotients
// within 2^-54 of a midpoint of the 64-bit grid, the closest there are
// (2 na 2^s - (2m + 1) nb = +-1, from the inverse of nb modulo 2^64 or
// 2^65), either significand the larger, and the largest quotients, a
// dividend just below the divisor.
TEST(SoftExt, QuotientsOfDoubles) {
  constexpr std::uint64_t kLow = std::uint64_t{1} << 52;
  constexpr std::uint64_t kHigh = (std::uint64_t{1} << 53) - 1;
  struct Case {
    const char* name;
    std::uint64_t na, nb;
  };
  std::vector<Case> cases = {
      {"equal", kLow, kLow},
      {"largest by smallest", kHigh, kLow},
      {"smallest by largest", kLow, kHigh},
      {"one below the largest by it", kHigh - 1, kHigh},
      {"3 by 2", 3 * (kLow >> 1), kLow},
      {"2 by 3", kLow, 3 * (kLow >> 1)},
      {"just above a midpoint", 8264026455556957, 7733001608085657},
      {"just above a midpoint", 8311465777179373, 6746869392724853},
      {"just above a midpoint, the divisor larger", 6109170518686586, 6749371772030789},
      {"just above a midpoint, the divisor larger", 5897377500607493, 8011341361485125},
      {"just below a midpoint", 8514338822111969, 5694719156771943},
      {"just below a midpoint", 8389060907951676, 4551457895637419},
      {"just below a midpoint, the divisor larger", 6015726639321382, 6139922917125675},
      {"just below a midpoint, the divisor larger", 4647567050952085, 6276930165664023},
  };
  std::mt19937_64 rng(69);
  for (int i = 0; i < 2000; ++i) {
    // q d of 53 bits exactly, and one unit either side.
    const std::uint64_t q = rng() >> 38 | std::uint64_t{1} << 25;  // 26 bits
    const std::uint64_t d = rng() >> 37 | std::uint64_t{1} << 26;  // 27 bits
    const std::uint64_t a = q * d << (__builtin_clzll(q * d) - 11);
    cases.push_back({"exact", a, d << 26});
    cases.push_back({"exact, plus one", a + 1, d << 26});
    cases.push_back({"exact, minus one", a - 1, d << 26});
    cases.push_back({"random", rng() >> 11 | kLow, rng() >> 11 | kLow});
    // The largest quotients, just below 2^64, where the first estimate
    // from the divisor's reciprocal may reach 2^53 (qi 2^11 = 2^64).
    const std::uint64_t top = kHigh - (rng() >> 44);
    cases.push_back({"just below 2^64", top - 1 - (rng() & 3), top});
  }
  for (const Case& c : cases) {
    for (const int shift : {0, 5, -1074}) {
      const SoftExt sa = SoftExt::make(false, c.na, shift), sd = SoftExt::make(true, c.nb, 0);
      ASSERT_TRUE(same(native(sa / sd), native(sa) / native(sd)))
          << c.name << ": " << c.na << " 2^" << shift << " / -" << c.nb;
      ASSERT_TRUE(same(native(sd / sa), native(sd) / native(sa))) << c.name << ", inverted";
    }
  }
}

// Sums of two 64-bit significands at every alignment d from 0 to 130
// places, of like and unlike signs, either first: significands at the ends
// of their range, random ones, and smaller ones whose bits below the
// larger's last place are exactly a half, just above or just below it
// (ties, with the larger's last bit odd or even), where the rounding turns;
// with an exponent carry on rounding up (all ones), and cancellation of
// every depth (d = 0 and 1, nearly equal terms).
TEST(SoftExt, SumsAtEveryAlignment) {
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  std::mt19937_64 rng(68);
  for (int d = 0; d <= 130; ++d) {
    std::vector<std::uint64_t> bigs = {kTop, kTop + 1, kAll, kAll - 1, 0xAAAAAAAAAAAAAAABull};
    std::vector<std::uint64_t> smalls = {kTop, kTop + 1, kAll, kAll - 1};
    for (int i = 0; i < 4; ++i) {
      bigs.push_back(rng() | kTop);
      smalls.push_back(rng() | kTop);
    }
    if (d >= 1 && d <= 64) {
      // The bits shifted out a half, a half and a unit, a half less a unit.
      const std::uint64_t half = std::uint64_t{1} << (d - 1);
      const std::uint64_t mask = d == 64 ? kAll : (std::uint64_t{1} << d) - 1;
      for (int i = 0; i < 2; ++i) {
        const std::uint64_t tie = ((rng() | kTop) & ~mask) | half;
        smalls.push_back(tie);
        smalls.push_back(tie + 1);
        if (d > 1) smalls.push_back(tie - 1);
      }
    }
    for (const std::uint64_t big : bigs) {
      for (const std::uint64_t small : smalls) {
        if (d == 0 && small > big) continue;  // then the other is the larger: covered by the swap below
        for (const int signs : {0, 1, 2, 3}) {
          const SoftExt x = SoftExt::make(signs & 1, big, 0), y = SoftExt::make(signs & 2, small, -d);
          ASSERT_TRUE(same(native(x + y), native(x) + native(y)))
              << std::hex << (signs & 1 ? "-" : "") << big << " + " << (signs & 2 ? "-" : "") << small
              << " 2^-" << std::dec << d;
          ASSERT_TRUE(same(native(y + x), native(y) + native(x)))
              << std::hex << (signs & 2 ? "-" : "") << small << " 2^-" << std::dec << d << " + "
              << std::hex << (signs & 1 ? "-" : "") << big;
        }
      }
    }
  }
}

// The store of normal values to double where its rounding turns: the 11
// bits dropped a half with the kept ones odd or even, just either side of
// a half, and all ones (a carry into the next binade), of both signs.
TEST(SoftExt, StoreRoundsToNearestEven) {
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  struct Case {
    const char* name;
    std::uint64_t man;
  };
  const Case cases[] = {
      {"a half, kept even", kTop | 0x400},          {"a half, kept odd", kTop | 0xC00},
      {"below a half, kept odd", kTop | 0xBFF},     {"above a half, kept even", kTop | 0x401},
      {"all ones: a carry", ~std::uint64_t{0}},     {"exact", kTop | 0x1800},
  };
  for (const Case& c : cases) {
    for (const int exp2 : {-63, 0, -1000, 900}) {
      for (const bool neg : {false, true}) {
        const SoftExt v = SoftExt::make(neg, c.man, exp2);
        double ds = 0.0, dn = 0.0;
        ASSERT_EQ(store(v, ds), store(native(v), dn)) << c.name << " 2^" << exp2;
        ASSERT_TRUE(same(ds, dn)) << c.name << " 2^" << exp2;
      }
    }
  }
}

// Every operation, the conversion from double and the store at exponents
// far from the mapping's: subnormal doubles, results that round into and
// out of double's subnormals and overflow, and beyond double's range (the
// x87 format goes to 2^16383, SoftExt leaves its range open).
TEST(SoftExt, SubnormalAndHugeExponents) {
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  struct Case {
    const char* name;
    std::uint64_t man;
    int exp2;  // of the last bit
  };
  const Case cases[] = {
      {"smallest subnormal", 1, -1074},
      {"largest subnormal", (std::uint64_t{1} << 52) - 1, -1074},
      {"a subnormal's last bit and a half", 3, -1075},
      {"half the smallest subnormal", 1, -1075},
      {"just over half the smallest subnormal", kTop + 1, -1075 - 63},
      {"a quarter of the smallest subnormal", 1, -1076},
      {"rounds up to the smallest normal", (std::uint64_t{1} << 53) - 1, -1075},
      {"smallest normal", 1, -1022},
      {"rounds to the largest double", (std::uint64_t{1} << 54) - 3, 1024 - 54},
      {"rounds to infinity", (std::uint64_t{1} << 54) - 1, 1024 - 54},
      {"2^1024", 1, 1024},
      {"2^5000", kTop, 5000 - 63},
      {"2^-5000", kTop | 12345, -5000 - 63},
  };
  for (const Case& c : cases) {
    for (const bool neg : {false, true}) {
      const SoftExt v = SoftExt::make(neg, c.man, c.exp2);
      const long double n = native(v);
      ASSERT_TRUE(same(n, neg ? -std::ldexp(static_cast<long double>(c.man), c.exp2)
                              : std::ldexp(static_cast<long double>(c.man), c.exp2)))
          << c.name;
      double ds = 0.0, dn = 0.0;
      const Fault fs = store(v, ds);
      ASSERT_EQ(fs, store(n, dn)) << c.name;
      if (fs == Fault::none) {
        ASSERT_TRUE(same(ds, dn)) << c.name << " stored";
        // Every double converts exactly, subnormals included.
        ASSERT_TRUE(same(native(SoftExt(ds)), ds)) << c.name << " stored, converted back";
      }
      for (const double other : {3.0, -0x1p-1074, 0x1p1000, 1e-300}) {
        const SoftExt so(other);
        ASSERT_TRUE(same(native(v * so), n * other)) << c.name << " * " << other;
        ASSERT_TRUE(same(native(v / so), n / other)) << c.name << " / " << other;
        ASSERT_TRUE(same(native(so / v), other / n)) << other << " / " << c.name;
        ASSERT_TRUE(same(native(v + so), n + other)) << c.name << " + " << other;
      }
    }
  }
}

// The sum stored at once, store_sum, against the x87 unit's add and store
// (RN53 of RN64): its value and its fault.
::testing::AssertionResult sum_stores_alike(const SoftExt& x, const SoftExt& y) {
  double ds = 0.0, dn = 0.0;
  const Fault fs = store_sum(x, y, ds), fn = store(native(x) + native(y), dn);
  if (fs != fn) return ::testing::AssertionFailure() << "fault " << int(fs) << ", want " << int(fn);
  if (fs == Fault::none) return same(ds, dn);
  return ::testing::AssertionSuccess();
}

// Sums whose 64-bit rounding lands on, just beside or across a midpoint of
// the store's last place, with the kept bits odd and even: the bits the
// store drops a half, a half less or more a unit, all ones (a carry into
// the next binade) or none, and below the 64-bit place a half of it (a tie
// of the first rounding), a half less or more a unit, a unit or nothing.
// Each target is reached by an addition and by a subtraction with a borrow,
// of every sign and in either order, where the result is a normal double,
// the largest (rounding to infinity, the overflow), the smallest normal and
// subnormal. Then cancellation, to zero and near it, and every pair of the
// special and random doubles of operands() (zeros, infinities, NaN).
TEST(SoftExt, SumStoredRoundsTwiceAsTheX87UnitDoes) {
  struct Case {
    const char* name;
    int lead;  // the exponent of the sum's leading bit
  };
  const Case cases[] = {
      {"a pixel's size", 8},           {"2^63", 63},
      {"the largest doubles", 1023},   {"the smallest normal doubles", -1022},
      {"subnormal, 8 bits fewer", -1030}, {"the smallest subnormal", -1074},
  };
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  std::mt19937_64 rng(69);
  for (const Case& c : cases) {
    const int drop = c.lead >= -1022 ? 11 : 11 + (-1022 - c.lead);  // the bits the store drops
    const int below = std::min(20, 63 - drop);                      // y's bits below the 64-bit place
    const std::uint64_t mask = (std::uint64_t{1} << drop) - 1, half = std::uint64_t{1} << (drop - 1);
    std::vector<std::uint64_t> fracs = {0};
    if (below > 0) {
      const std::uint64_t tie = std::uint64_t{1} << (below - 1);
      fracs.insert(fracs.end(), {1, tie, tie - 1, tie + 1});
    }
    for (const std::uint64_t top : {rng() | kTop, rng() | kTop, ~std::uint64_t{0}}) {
      for (const std::uint64_t odd : {std::uint64_t{0}, std::uint64_t{1}}) {
        if (drop == 63 && odd == 0) continue;  // the kept bit is the leading one
        const std::uint64_t high = ((top & ~mask) & ~(mask + 1)) | (odd << drop);
        for (const std::uint64_t low : {half, half - 1, half + 1, mask, std::uint64_t{0}}) {
          for (const std::uint64_t frac : fracs) {
            // x + y and x' - y' both high + low + frac 2^-below, in units of x's last bit.
            const int e = c.lead - 63;
            const std::uint64_t add = low << below | frac;
            const std::uint64_t sub = ((mask + 1 - low) << below) - frac;
            for (const int signs : {0, 1, 2, 3}) {
              const bool sx = signs & 1, sy = signs & 2;
              std::vector<std::vector<SoftExt>> terms = {
                  {SoftExt::make(sx, high, e), add == 0 ? SoftExt() : SoftExt::make(sy, add, e - below)}};
              if (high + mask + 1 > high) {  // not wrapped past 2^64
                terms.push_back({SoftExt::make(sx, high + mask + 1, e), SoftExt::make(!sy, sub, e - below)});
              }
              for (const auto& t : terms) {
                ASSERT_TRUE(sum_stores_alike(t[0], t[1]))
                    << c.name << std::hex << ": " << (sx ? "-" : "") << t[0].significand() << " + "
                    << (t[1].negative() ? "-" : "") << t[1].significand() << " 2^-" << std::dec << below;
                ASSERT_TRUE(sum_stores_alike(t[1], t[0])) << c.name << ", swapped";
              }
            }
          }
        }
      }
    }
    for (const std::uint64_t man : {kTop, kTop + 1, rng() | kTop, ~std::uint64_t{0}}) {
      for (const int d : {0, 1}) {
        for (const int k : {-2, -1, 0, 1, 2}) {
          const std::uint64_t other = man + static_cast<std::uint64_t>(k);
          if (other == 0) continue;  // wrapped past 2^64
          const SoftExt x = SoftExt::make(false, man, c.lead - 63);
          const SoftExt y = SoftExt::make(true, other, c.lead - 63 - d);
          ASSERT_TRUE(sum_stores_alike(x, y)) << c.name << std::hex << ": cancellation of " << man << " by "
                                              << k << " at " << d;
        }
      }
    }
  }
  const std::vector<double> v = operands();
  for (const double a : v) {
    for (const double b : v) {
      ASSERT_TRUE(sum_stores_alike(SoftExt(a), SoftExt(b))) << std::hexfloat << a << " + " << b;
    }
  }
}

// Whole numbers of every size the root is defined for (below 2^53), with
// squares and the numbers next to them, where the rounding is closest.
TEST(SoftExt, SquareRootsOfWholeNumbers) {
  std::vector<double> numbers;
  std::mt19937_64 rng(67);
  for (int bits = 1; bits <= 53; ++bits) {
    for (int i = 0; i < 60; ++i) {
      const std::uint64_t n = (rng() >> (64 - bits)) | std::uint64_t{1} << (bits - 1);
      const std::uint64_t root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
      for (const std::uint64_t v : {n, root * root, root * root + 1, root * root - 1, root * root + root,
                                    root * root + root + 1}) {
        if (v > 0 && v < (std::uint64_t{1} << 53)) numbers.push_back(static_cast<double>(v));
      }
    }
  }
  numbers.push_back(0x1p53 - 1);
  for (const double s : numbers) {
    ASSERT_TRUE(same(native(soft_sqrt(s)), std::sqrt(static_cast<long double>(s)))) << std::hexfloat << s;
  }
}

// Every whole number up to 2^20, far beyond the picture's 160^2 + 100^2,
// and at the top of the range the numbers around the largest squares: the
// root's last bit is decided from the exact residual of double's sqrt, and
// these hold every residual and rounding the picture's distances meet.
TEST(SoftExt, SquareRootsToTwoToThe20AndNearMidpoints) {
  for (std::uint64_t s = 0; s <= std::uint64_t{1} << 20; ++s) {
    const auto d = static_cast<double>(s);
    ASSERT_TRUE(same(native(soft_sqrt(d)), std::sqrt(static_cast<long double>(d)))) << s;
  }
  struct Case {
    const char* name;
    std::uint64_t s;
  };
  constexpr std::uint64_t kRoot = 94906265;  // the largest whole root below 2^53
  const Case cases[] = {
      {"2^52", std::uint64_t{1} << 52},
      {"2^52 + 1", (std::uint64_t{1} << 52) + 1},
      {"2^53 - 1", (std::uint64_t{1} << 53) - 1},
      {"the largest square", kRoot * kRoot},
      {"below the largest square", kRoot * kRoot - 1},
      {"above the largest square", kRoot * kRoot + 1},
      {"k^2 + k for the largest root", kRoot * kRoot + kRoot},
      {"k^2 + k + 1 for the largest root", kRoot * kRoot + kRoot + 1},
      {"below 2^52's next square", (std::uint64_t{1} << 52) + (std::uint64_t{1} << 27)},
      {"2^26 + 1 squared", ((std::uint64_t{1} << 26) + 1) * ((std::uint64_t{1} << 26) + 1)},
      // Roots within 2^-49 of a midpoint m + 1/2 of the 64-bit grid, far
      // from double's root: s 4^k - m^2 - m small (its value named; found
      // as 2-adic square roots of small numbers).
      {"below a midpoint by 872", 4889872597202155},
      {"below a midpoint by 3846", 6349406328472206},
      {"below a midpoint by 9934", 7978930420314808},
      {"above a midpoint by 2068", 8422900745298615},
      {"above a midpoint by 5144", 8180275749382325},
      {"above a midpoint by 9262", 8605931961733951},
      {"below a midpoint by 6644, below 2^52", 3192640321696801},
      {"above a midpoint by 8404, below 2^52", 2482150606509474},
      {"below a midpoint by 31186, below 2^50", 614427116202730},
      {"above a midpoint by 19794, below 2^50", 1083531147474144},
  };
  for (const Case& c : cases) {
    const auto d = static_cast<double>(c.s);
    ASSERT_TRUE(same(native(soft_sqrt(d)), std::sqrt(static_cast<long double>(d)))) << c.name;
  }
}

TEST(SoftExt, SquareRootsOfEveryPixelDistance) {
  for (int ox = 0; ox <= 160; ++ox) {
    for (int oy = 0; oy <= 100; ++oy) {
      const double s = ox * ox + oy * oy;
      ASSERT_TRUE(same(native(soft_sqrt(s)), std::sqrt(static_cast<long double>(s)))) << s;
    }
  }
}

#else

TEST(SoftExt, OperationsRoundAsTheX87UnitDoes) {
  GTEST_SKIP() << "no x87 long double on this machine to compare the software arithmetic with";
}

#endif

}  // namespace
}  // namespace swirl
