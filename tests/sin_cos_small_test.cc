// sin_cos_small and sin_cos_half held to MPFR over their ranges, up to their
// limits 1 and 1/2 where the series' remainders are largest: each within
// the bound its script proves (proofs/sin_cos_small.g, sin_cos_half.g), and
// the largest errors seen within a quarter of it, or the cases would not
// catch a bound cut short. The rotation tier takes sin_cos_half for a row
// whose |q| are all at most 1/2: a series one term shorter would pass
// there unseen but for this.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "numeric/sin_cos_small.h"

#ifdef SWIRL_HAVE_MPFR
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

constexpr double kEps = 0x1p-53;

struct SeriesCase {
  const char* name;
  void (*sin_cos)(double, double&, double&, const sin_cos_series::Coefficients&);
  double limit;      // |q| <= limit
  double sin_bound;  // in eps, as its script proves
  double cos_bound;
};

constexpr SeriesCase kSeriesCases[] = {
    {"sin_cos_small", sin_cos_small, 1.0, 1.2, 1.35},
    {"sin_cos_half", sin_cos_half, 0.5, 0.57, 0.7},
};

TEST(SinCosSeries, WithinItsBoundUpToItsLimit) {
  for (const SeriesCase& c : kSeriesCases) {
    double worst_sin = 0.0;
    double worst_cos = 0.0;
    const auto check = [&](double q) {
      double sn = 0.0;
      double cs = 0.0;
      c.sin_cos(q, sn, cs, sin_cos_series::kCoefficients);
      double sin_error = 0.0;
      double cos_error = 0.0;
      sin_cos_errors(q, sn, cs, sin_error, cos_error);
      sin_error /= kEps;  // in eps, as the bounds
      cos_error /= kEps;
      EXPECT_LE(sin_error, c.sin_bound) << c.name << ": sin " << q << " off by " << sin_error << " eps";
      EXPECT_LE(cos_error, c.cos_bound) << c.name << ": cos " << q << " off by " << cos_error << " eps";
      worst_sin = std::max(worst_sin, sin_error);
      worst_cos = std::max(worst_cos, cos_error);
    };
    // Across the range both ways, then the 64 doubles below each limit.
    constexpr int kSteps = 20000;
    for (int i = -kSteps; i <= kSteps; ++i) check(c.limit * i / kSteps);
    for (double sign : {1.0, -1.0}) {
      double q = sign * c.limit;
      for (int i = 0; i < 64; ++i, q = std::nextafter(q, 0.0)) check(q);
    }
    EXPECT_GT(worst_sin, c.sin_bound / 4) << c.name << ": no sine error within 4x of the bound: " << worst_sin;
    EXPECT_GT(worst_cos, c.cos_bound / 4) << c.name << ": no cosine error within 4x of the bound: " << worst_cos;
  }
}

#else

TEST(SinCosSeries, NeedsMpfr) { GTEST_SKIP() << "GNU MPFR (libmpfr-dev) not found: nothing to check against"; }

#endif

}  // namespace
}  // namespace swirl
