// The margins of the quick coordinate decisions, seen at their edges: each
// case puts the mapping's coordinate (from MPFR) just beside a whole number
// that decides the source (0, the last column or row, the 16-bit wrap)
// and the quick value (or the rough cosine) as far off as its bound
// allows, the other way. A decision that a margin cut short lets through
// is then wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "swirl/geometry.h"
#include "swirl/quick_coordinate.h"

#ifdef SWIRL_HAVE_MPFR
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

// The mapping's coordinate before its truncation for the 64-bit value v:
// x = RN64(RN64(v rad) + centre), x of 64 bits.
void mapping_sum(mpfr_ptr v, double rad, int centre, mpfr_ptr x) {
  Mp r(53);
  mpfr_set_d(r.get(), rad, MPFR_RNDN);
  mpfr_mul(x, v, r.get(), MPFR_RNDN);
  mpfr_add_si(x, x, centre, MPFR_RNDN);
}

// The mapping's coordinate for the 64-bit value v: trunc(RN64(RN64(v rad)
// + centre)), its low 16 bits as a signed number, from MPFR.
int mapping_coordinate(mpfr_ptr v, double rad, int centre) {
  Mp x;
  mapping_sum(v, rad, centre, x.get());
  const auto t = static_cast<std::uint64_t>(mpfr_get_sj(x.get(), MPFR_RNDZ));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(t & 0xFFFF));
}

// Whether RN64(RN64(v rad) + centre) lies below the whole number edge.
bool below(mpfr_ptr v, double rad, int centre, mpfr_ptr edge) {
  Mp x;
  mapping_sum(v, rad, centre, x.get());
  return mpfr_cmp(x.get(), edge) < 0;
}

// The 64-bit value v whose coordinate lies just below the edge (or just at
// or above it), found by stepping v from (edge - centre) / rad.
void value_beside(const char* name, double rad, int centre, mpfr_ptr edge, bool from_below, mpfr_ptr v) {
  Mp r(53), e(200);
  mpfr_sub_si(e.get(), edge, centre, MPFR_RNDN);  // exact at 200 bits
  mpfr_set_d(r.get(), rad, MPFR_RNDN);
  mpfr_div(v, e.get(), r.get(), MPFR_RNDN);
  // Moving v up moves the coordinate toward +inf for rad > 0.
  const bool up = rad > 0;
  for (int i = 0; i < 64 && below(v, rad, centre, edge) != from_below; ++i) {
    if (from_below == up) {
      mpfr_nextbelow(v);
    } else {
      mpfr_nextabove(v);
    }
  }
  ASSERT_EQ(below(v, rad, centre, edge), from_below) << name;
}

struct EdgeCase {
  const char* name;
  double rad;
  int centre;
  int last;
  double edge;  // the whole number the coordinate lies beside
};

constexpr EdgeCase kCoordinateEdges[] = {
    {"column 1, rad 2^31", 0x1.3p31, 160, kWidth - 1, 1.0},
    {"column -1, rad 2^40", 0x1.7p40, 160, kWidth - 1, -1.0},
    {"past the last column, rad 2^45", 0x1.1p45, 160, kWidth - 1, 320.0},
    {"past the last column, negative rad 2^52", -0x1.9p52, 160, kWidth - 1, 320.0},
    {"past the last row, rad 2^50", 0x1.5p50, 100, kHeight - 1, 200.0},
    {"row 1, rad 2^60", 0x1.dp60, 100, kHeight - 1, 1.0},
    {"the 16-bit wrap to column 0, rad 2^36", 0x1.2p36, 160, kWidth - 1, 65536.0},
    {"the 16-bit wrap past the last column, rad 2^62", 0x1.3p62, 160, kWidth - 1, 65536.0 + 320.0},
    {"the 16-bit wrap from below 0, rad 2^55", 0x1.6p55, 160, kWidth - 1, -65536.0 + 1.0},
    {"the wrap near the top of rad, 2^63 - 2^12", 0x1p63 - 0x1p12, 160, kWidth - 1, 0x1p62},
    {"column 1, rad 2^12", 0x1.8p12, 160, kWidth - 1, 1.0},
};

// The quick value approx, as far from v 2^62 as the bound allows
// (16 units, less the half unit of v's own rounding to a multiple of
// 2^-62), pushed toward the other side of the edge.
std::int64_t far_approx(mpfr_ptr v, bool push_up) {
  Mp scaled;
  mpfr_mul_2si(scaled.get(), v, 62, MPFR_RNDN);  // exact
  const std::int64_t nearest = mpfr_get_sj(scaled.get(), MPFR_RNDN);
  return push_up ? nearest + 15 : nearest - 15;
}

TEST(QuickMargins, CoordinateDecidesOnlyWhatTheMappingGives) {
  for (const EdgeCase& c : kCoordinateEdges) {
    for (const bool from_below : {true, false}) {
      Mp v, edge(200);
      mpfr_set_d(edge.get(), c.edge, MPFR_RNDN);
      value_beside(c.name, c.rad, c.centre, edge.get(), from_below, v.get());
      const int want = mapping_coordinate(v.get(), c.rad, c.centre);
      // The quick value errs toward the other side of the edge: along rad's
      // sign for a coordinate below it.
      const std::int64_t approx = far_approx(v.get(), from_below == (c.rad > 0));
      const QuickCoordinate q = quick_coordinate(approx, c.rad, c.centre, c.last);
      const char* side = from_below ? "below" : "above";
      if (q.decided) {
        EXPECT_EQ(q.value, want) << c.name << ", " << side << ": known, but the mapping gives " << want;
      }
      if (q.offscreen) {
        EXPECT_TRUE(want < 0 || want > c.last) << c.name << ", " << side << ": off the picture, but the mapping gives "
                                               << want;
      }
    }
  }
}

// The margin's fixed part. For |rad| below about 2^9 the margin
// D = 2^-57 |rad| + 2^-48 is mostly its 2^-48, far more than the error
// reached there (the roundings of v rad + centre, about 2^-56). Each case
// puts the mapping's coordinate X_m (from MPFR, v = approx 2^-62 exactly)
// at fractions of D on both sides of a whole number that changes the
// truncation, beside 0 (v near 0: the centre itself), 1 and -1 (the centre
// and one beside it, v near +-1, the picture's first column and row) and
// the last column and row; the quick value as it is and as far off as its
// bound allows. Where X = approx 2^-62 rad + centre, exactly, lies within
// 0.9 D of the edge the coordinate must stay undecided, and whatever is
// decided must be the mapping's. A whole number of 16-bit wraps needs
// |rad| above 2^16, where this part is under 2^-7 of D: the edge cases
// above hold those.
struct SmallRadEdge {
  const char* name;
  double rad;
  int centre;
  int last;
  int edge;
};

constexpr SmallRadEdge kSmallRadEdges[] = {
    {"the centre column (v near 0), rad 2^-4", 0x1p-4, 160, kWidth - 1, 160},
    {"the centre row (v near 0), rad 3/4", 0.75, 100, kHeight - 1, 100},
    {"one past the centre row (v near 1), rad 1", 1.0, 100, kHeight - 1, 101},
    {"one before the centre column (v near -1), rad 1.5", 1.5, 160, kWidth - 1, 159},
    {"one past the centre column, negative rad 33", -33.0, 160, kWidth - 1, 161},
    {"column 1, rad 200", 200.0, 160, kWidth - 1, 1},
    {"past the last column, rad 170", 170.0, 160, kWidth - 1, 320},
    {"past the last row, rad 150", 150.0, 100, kHeight - 1, 200},
    {"row 1, negative rad 99.5", -99.5, 100, kHeight - 1, 1},
    {"column -1, negative rad 300", -300.0, 160, kWidth - 1, -1},
};

// Where X_m is put, in D from the edge, and how far the quick value errs
// (units of 2^-62; its bound is 16).
constexpr double kFractions[] = {-0.85, -0.6, -0.3, 0.3, 0.6, 0.85};
constexpr int kPushes[] = {-15, 0, 15};

// (a 2^-62 rad + centre - edge) / D, exactly but for the last rounding.
double margins_from(std::int64_t a, const SmallRadEdge& c, mpfr_ptr margin) {
  Mp t(200);
  mpfr_set_sj_2exp(t.get(), a, -62, MPFR_RNDN);
  mpfr_mul_d(t.get(), t.get(), c.rad, MPFR_RNDN);
  mpfr_add_si(t.get(), t.get(), c.centre - c.edge, MPFR_RNDN);
  mpfr_div(t.get(), t.get(), margin, MPFR_RNDN);
  return mpfr_get_d(t.get(), MPFR_RNDN);
}

TEST(QuickMargins, CoordinateLeavesOpenWhatLiesWithinItsFixedMargin) {
  for (const SmallRadEdge& c : kSmallRadEdges) {
    // D = 2^-57 |rad| + 2^-48, exact at 200 bits.
    Mp margin(200);
    mpfr_set_d(margin.get(), std::fabs(c.rad), MPFR_RNDN);
    mpfr_mul_2si(margin.get(), margin.get(), -57, MPFR_RNDN);
    mpfr_add_d(margin.get(), margin.get(), 0x1p-48, MPFR_RNDN);
    int inside = 0;  // coordinates X between D / 4 and 0.9 D from the edge
    for (const double f : kFractions) {
      // v = approx 2^-62 nearest to (edge - centre + f D) / rad.
      Mp t(200), x, d(200), v;
      mpfr_mul_d(t.get(), margin.get(), f, MPFR_RNDN);
      mpfr_add_si(t.get(), t.get(), c.edge - c.centre, MPFR_RNDN);
      mpfr_div_d(t.get(), t.get(), c.rad, MPFR_RNDN);
      mpfr_mul_2si(t.get(), t.get(), 62, MPFR_RNDN);
      const std::int64_t nearest = mpfr_get_sj(t.get(), MPFR_RNDN);
      mpfr_set_sj_2exp(v.get(), nearest, -62, MPFR_RNDN);  // exact: 63 bits
      mapping_sum(v.get(), c.rad, c.centre, x.get());
      mpfr_sub_si(d.get(), x.get(), c.edge, MPFR_RNDN);  // exact at 200 bits
      mpfr_div(d.get(), d.get(), margin.get(), MPFR_RNDN);
      ASSERT_LT(std::fabs(mpfr_get_d(d.get(), MPFR_RNDN) - f), 0.01) << c.name << ": X_m not put " << f << " D away";
      const int want = mapping_coordinate(v.get(), c.rad, c.centre);
      for (const int push : kPushes) {
        const double from_edge = margins_from(nearest + push, c, margin.get());
        inside += std::fabs(from_edge) > 0.25 && std::fabs(from_edge) < 0.9;
        const QuickCoordinate q = quick_coordinate(nearest + push, c.rad, c.centre, c.last);
        const auto row = [&] {
          return std::string(c.name) + ", X_m " + std::to_string(f) + " D from the edge, approx " +
                 std::to_string(push) + " off (X " + std::to_string(from_edge) + " D)";
        };
        EXPECT_FALSE(q.decided && std::fabs(from_edge) < 0.9) << row() << ": decided, inside the margin";
        if (q.decided) {
          EXPECT_EQ(q.value, want) << row() << ": decided, but the mapping gives " << want;
        }
        if (q.offscreen) {
          EXPECT_TRUE(want < 0 || want > c.last) << row() << ": off the picture, but the mapping gives " << want;
        }
      }
    }
    EXPECT_GT(inside, 0) << c.name << ": no coordinate between D / 4 and 0.9 D of the edge";
  }
}

// The rough window: each case puts the mapping's column (from MPFR) on the
// picture just beside an edge (column 0 after the 16-bit wrap, or the last
// column), where cos a is about 3/4 in size, and the rough value as far
// toward the other side as its bound, 2^-51, and the roundings of
// x = RN53(RN53(approx rad) + 160) allow. The rough cosine must never show
// such a column off the picture.
struct RoughEdge {
  const char* name;
  double rad;
  int plus;  // the edge is 2^16 K + plus, for 2^16 K near 3/4 rad (of rad's sign)
};

// For a negative coordinate, truncated toward zero, the last column's edge
// is -2^16 K + 319.
const RoughEdge kRoughEdges[] = {
    {"column 0 after the wrap, rad 2^40", 0x1.3p40, 0},
    {"the last column, rad 2^40", 0x1.3p40, 320},
    {"column 0 after the wrap, rad 2^48", 0x1.9p48, 0},
    {"the last column, rad 2^52", 0x1.5p52, 320},
    {"column 0 after the wrap, rad 2^57", 0x1.3p57, 0},
    {"the last column, rad 2^59", 0x1.5p59, 320},
    {"column 0 after the wrap, rad 2^61", 0x1.7p61, 0},
    {"the last column, rad 2^61", 0x1.dp61, 320},
    {"the last column, negative rad 2^60", -0x1.3p60, 319},
    {"column 0 after the wrap, rad 2^58", 0x1.1p58, 0},
    {"the last column, rad 2^58", 0x1.bp58, 320},
    {"column 0 after the wrap, rad 2^60", 0x1.5p60, 0},
    {"the last column, rad 2^60", 0x1.9p60, 320},
    {"the last column, rad 2^62 - 2^58", 0x1.ep61, 320},
    {"the last column, negative rad 2^61", -0x1.bp61, 319},
    {"the last column, negative rad 2^59", -0x1.7p59, 319},
};

// x = RN53(RN53(approx rad) + 160), from MPFR at 53 bits.
void rough_coordinate(double approx, double rad, mpfr_ptr x) {
  Mp a(53), r(53);
  mpfr_set_d(a.get(), approx, MPFR_RNDN);
  mpfr_set_d(r.get(), rad, MPFR_RNDN);
  mpfr_mul(x, a.get(), r.get(), MPFR_RNDN);
  mpfr_add_ui(x, x, 160, MPFR_RNDN);
}

// The 64-bit value v whose column lies just below (or at or above) the
// case's edge, and that column.
int column_beside_wrap(const RoughEdge& c, bool from_below, mpfr_ptr v) {
  Mp edge(200);
  mpfr_set_d(edge.get(), std::floor(std::ldexp(0.75 * std::fabs(c.rad), -16)), MPFR_RNDN);
  mpfr_mul_2si(edge.get(), edge.get(), 16, MPFR_RNDN);
  if (c.rad < 0) mpfr_neg(edge.get(), edge.get(), MPFR_RNDN);
  mpfr_add_si(edge.get(), edge.get(), c.plus, MPFR_RNDN);  // exact at 200 bits
  value_beside(c.name, c.rad, 160, edge.get(), from_below, v);
  return mapping_coordinate(v, c.rad, 160);
}

// check(from_below, v, column) for each side of the case's edge whose
// column is on the picture; one side at least must be.
template <class Check>
void each_side_on_the_picture(const RoughEdge& c, Check check) {
  int tried = 0;
  for (const bool from_below : {true, false}) {
    Mp v;
    const int column = column_beside_wrap(c, from_below, v.get());
    if (column < 0 || column > kWidth - 1) continue;  // the picture lies on the other side
    ++tried;
    check(from_below, v.get(), column);
  }
  EXPECT_GT(tried, 0) << c.name << ": no side of the edge is on the picture";
}

TEST(QuickMargins, RoughWindowShowsNoColumnOnThePictureOff) {
  for (const RoughEdge& c : kRoughEdges) {
    each_side_on_the_picture(c, [&c](bool from_below, mpfr_ptr v, int column) {
      // Of the doubles within 2^-51 of v, the one whose x lies furthest
      // across the edge.
      const double nearest = mpfr_get_d(v, MPFR_RNDN);
      const bool push_up = from_below;  // x toward +inf
      double best = nearest;
      Mp x(53), best_x(53), gap(200);
      rough_coordinate(nearest, c.rad, best_x.get());
      for (int k = -16; k <= 16; ++k) {
        const double approx = nearest + k * std::ldexp(1.0, std::ilogb(nearest) - 52);
        mpfr_set_d(gap.get(), approx, MPFR_RNDN);
        mpfr_sub(gap.get(), gap.get(), v, MPFR_RNDN);  // exact at 200 bits
        mpfr_abs(gap.get(), gap.get(), MPFR_RNDN);
        if (mpfr_cmp_ui_2exp(gap.get(), 1, -51) > 0) continue;
        rough_coordinate(approx, c.rad, x.get());
        if (push_up ? mpfr_greater_p(x.get(), best_x.get()) : mpfr_less_p(x.get(), best_x.get())) {
          best = approx;
          mpfr_set(best_x.get(), x.get(), MPFR_RNDN);
        }
      }
      EXPECT_FALSE(decided_offscreen(best, c.rad, 160.0, kWidth - 1))
          << c.name << ", " << (from_below ? "below" : "above") << ": column " << column << " shown off the picture";
    });
  }
}

// The window beyond 2^62 (QuickOffscreen): each case puts the mapping's
// column (from MPFR) on the picture just beside an edge (column 0 after
// the 16-bit wrap, or the last column), cos a about 3/4, and the value as
// far toward the other side as its bound allows (far_approx). It must
// never show such a column off the picture.
const RoughEdge kBeyondEdges[] = {
    {"column 0 after the wrap, rad 2^62", 0x1.0000000000001p62, 0},
    {"the last column, rad 2^62", 0x1.3p62, 320},
    {"column 0 after the wrap, rad 2^63 - 2^12", 0x1p63 - 0x1p12, 0},
    {"the last column, rad 2^63 - 2^12", 0x1p63 - 0x1p12, 320},
    {"the last column, negative rad 2^62", -0x1.9p62, 319},
    {"the last column, negative rad 2^63 - 2^12", -(0x1p63 - 0x1p12), 319},
};

TEST(QuickMargins, WindowBeyond2To62ShowsNoColumnOnThePictureOff) {
  for (const RoughEdge& c : kBeyondEdges) {
    each_side_on_the_picture(c, [&c](bool from_below, mpfr_ptr v, int column) {
      const std::int64_t approx = far_approx(v, from_below == (c.rad > 0));
      EXPECT_FALSE(QuickOffscreen(c.rad, 160, kWidth - 1)(approx))
          << c.name << ", " << (from_below ? "below" : "above") << ": column " << column << " shown off the picture";
    });
  }
}

#else

TEST(QuickMargins, NeedsMpfr) { GTEST_SKIP() << "GNU MPFR (libmpfr-dev) not found: nothing to check against"; }

#endif

}  // namespace
}  // namespace swirl
