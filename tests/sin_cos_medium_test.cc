// sin_cos_medium held to MPFR at the edges of its reduction: angles beside
// the odd multiples of pi/4, where the quarter turns k change, beside the
// multiples of pi/2, where the rest is small and the parts of pi/2 beyond
// the first must be right, and up to its limit 2^20, where k P1 is exact
// only by the bits P1 leaves free. Each must be within the bound of
// proofs/sin_cos_medium.g; and the largest errors seen must come within a
// quarter of it, or the cases would not catch a bound cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/sin_cos_medium.h"

#ifdef SWIRL_HAVE_MPFR
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

constexpr double kEps = 0x1p-53;
constexpr double kSinBound = 1.43 * kEps;
constexpr double kCosBound = 1.72 * kEps;

// The double nearest j pi/4, at 200 bits.
double quarter_of_pi(double j) {
  Mp v(200);
  mpfr_const_pi(v.get(), MPFR_RNDN);
  mpfr_mul_d(v.get(), v.get(), j / 4.0, MPFR_RNDN);
  return mpfr_get_d(v.get(), MPFR_RNDN);
}

struct EdgeCase {
  const char* name;
  double first;  // the multiples j of pi/4 from first to last, step apart
  double last;
  double step;
};

// The largest j with j pi/4 <= 2^20 is 1335088.
constexpr EdgeCase kEdgeCases[] = {
    {"the first quarter turns", 1.0, 8.0, 1.0},
    {"the first quarter turns, negative", -8.0, -1.0, 1.0},
    {"hundreds of turns", 1001.0, 1016.0, 1.0},
    {"below the limit", 1335073.0, 1335088.0, 1.0},
    {"below the limit, negative", -1335088.0, -1335073.0, 1.0},
    {"across the range", 3.0, 1335088.0, 44501.0},
};

TEST(SinCosMedium, WithinItsBoundBesideTheQuarterTurns) {
  double worst_sin = 0.0;
  double worst_cos = 0.0;
  for (const EdgeCase& c : kEdgeCases) {
    for (double j = c.first; j <= c.last; j += c.step) {
      double q = quarter_of_pi(j);
      // Eight doubles on each side of the multiple.
      for (int i = 0; i < 8; ++i) q = std::nextafter(q, -INFINITY);
      for (int i = 0; i < 17; ++i, q = std::nextafter(q, INFINITY)) {
        if (std::fabs(q) > kMediumAngle) continue;
        double sn = 0.0;
        double cs = 0.0;
        sin_cos_medium(q, sn, cs);
        double sin_error = 0.0;
        double cos_error = 0.0;
        sin_cos_errors(q, sn, cs, sin_error, cos_error);
        EXPECT_LE(sin_error, kSinBound) << c.name << ": sin " << q << " (" << j << " pi/4) off by "
                                        << sin_error / kEps << " eps";
        EXPECT_LE(cos_error, kCosBound) << c.name << ": cos " << q << " (" << j << " pi/4) off by "
                                        << cos_error / kEps << " eps";
        worst_sin = std::max(worst_sin, sin_error);
        worst_cos = std::max(worst_cos, cos_error);
      }
    }
  }
  EXPECT_GT(worst_sin, kSinBound / 4) << "no sine error within 4x of the bound: " << worst_sin / kEps << " eps";
  EXPECT_GT(worst_cos, kCosBound / 4) << "no cosine error within 4x of the bound: " << worst_cos / kEps << " eps";
}

TEST(SinCosMedium, WithinItsBoundAtItsLimit) {
  const struct {
    const char* name;
    double q;
  } kLimits[] = {
      {"2^20", kMediumAngle},
      {"just below 2^20", std::nextafter(kMediumAngle, 0.0)},
      {"-2^20", -kMediumAngle},
      {"0.5, the least q that is a multiple of 2^-53", 0.5},
      {"pi/4 rounded down", std::nextafter(0.78539816339744828, 0.0)},
  };
  for (const auto& c : kLimits) {
    double sn = 0.0;
    double cs = 0.0;
    sin_cos_medium(c.q, sn, cs);
    double sin_error = 0.0;
    double cos_error = 0.0;
    sin_cos_errors(c.q, sn, cs, sin_error, cos_error);
    EXPECT_LE(sin_error, kSinBound) << c.name << ": sin off by " << sin_error / kEps << " eps";
    EXPECT_LE(cos_error, kCosBound) << c.name << ": cos off by " << cos_error / kEps << " eps";
  }
}

#else

TEST(SinCosMedium, NeedsMpfr) { GTEST_SKIP() << "GNU MPFR (libmpfr-dev) not found: nothing to check against"; }

#endif

}  // namespace
}  // namespace swirl
