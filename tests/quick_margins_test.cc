// The margins of the quick coordinate decisions, seen at their edges: each
// case puts the mapping's coordinate (from MPFR) just beside a whole number
// that decides the source (0, the last column or row, the 16-bit wrap)
// and the quick value (or the rough cosine) as far off as its bound
// allows, the other way. A decision that a margin cut short lets through
// is then wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "swirl/geometry.h"
#include "swirl/quick_coordinate.h"

#ifdef SWIRL_HAVE_MPFR
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

// The mapping's coordinate for the 64-bit value v: trunc(RN64(RN64(v rad)
// + centre)), its low 16 bits as a signed number, from MPFR.
int mapping_coordinate(mpfr_ptr v, double rad, int centre) {
  Mp r(53), x;
  mpfr_set_d(r.get(), rad, MPFR_RNDN);
  mpfr_mul(x.get(), v, r.get(), MPFR_RNDN);
  mpfr_add_si(x.get(), x.get(), centre, MPFR_RNDN);
  const auto t = static_cast<std::uint64_t>(mpfr_get_sj(x.get(), MPFR_RNDZ));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(t & 0xFFFF));
}

// Whether RN64(RN64(v rad) + centre) lies below the whole number edge.
bool below(mpfr_ptr v, double rad, int centre, mpfr_ptr edge) {
  Mp r(53), x;
  mpfr_set_d(r.get(), rad, MPFR_RNDN);
  mpfr_mul(x.get(), v, r.get(), MPFR_RNDN);
  mpfr_add_si(x.get(), x.get(), centre, MPFR_RNDN);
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
