// The margins of the quick coordinate decisions, seen at their edges: each
// case puts the mapping's coordinate (from MPFR) just beside a whole number
// that decides the source (0, the last column or row, the 16-bit wrap)
// and the quick value as far off as its bound allows, the other way. A
// decision that a margin cut short lets through is then wrong.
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
bool below(mpfr_ptr v, double rad, int centre, double edge) {
  Mp r(53), x;
  mpfr_set_d(r.get(), rad, MPFR_RNDN);
  mpfr_mul(x.get(), v, r.get(), MPFR_RNDN);
  mpfr_add_si(x.get(), x.get(), centre, MPFR_RNDN);
  return mpfr_cmp_d(x.get(), edge) < 0;
}

struct EdgeCase {
  const char* name;
  double rad;
  int centre;
  int last;
  double edge;  // the whole number the coordinate lies beside
};

// The 64-bit value v whose coordinate lies just below the edge (or just at
// or above it), found by stepping v from (edge - centre) / rad.
void value_beside(const EdgeCase& c, bool from_below, mpfr_ptr v) {
  Mp r(53), e(200);
  mpfr_set_d(e.get(), c.edge, MPFR_RNDN);
  mpfr_sub_si(e.get(), e.get(), c.centre, MPFR_RNDN);  // exact at 200 bits
  mpfr_set_d(r.get(), c.rad, MPFR_RNDN);
  mpfr_div(v, e.get(), r.get(), MPFR_RNDN);
  // Moving v up moves the coordinate toward +inf for rad > 0.
  const bool up = c.rad > 0;
  for (int i = 0; i < 64 && below(v, c.rad, c.centre, c.edge) != from_below; ++i) {
    if (from_below == up) {
      mpfr_nextbelow(v);
    } else {
      mpfr_nextabove(v);
    }
  }
  ASSERT_EQ(below(v, c.rad, c.centre, c.edge), from_below) << c.name;
}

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
      Mp v;
      value_beside(c, from_below, v.get());
      const int want = mapping_coordinate(v.get(), c.rad, c.centre);
      // The quick value errs toward the other side of the edge: along rad's
      // sign for a coordinate below it.
      const std::int64_t approx = far_approx(v.get(), from_below == (c.rad > 0));
      const QuickCoordinate q = quick_coordinate(approx, c.rad, c.centre, c.last);
      const char* side = from_below ? "below" : "above";
      if (q.known) {
        EXPECT_EQ(q.value, want) << c.name << ", " << side << ": known, but the mapping gives " << want;
      }
      if (q.offscreen) {
        EXPECT_TRUE(want < 0 || want > c.last) << c.name << ", " << side << ": off the picture, but the mapping gives "
                                               << want;
      }
    }
  }
}

#else

TEST(QuickMargins, NeedsMpfr) { GTEST_SKIP() << "GNU MPFR (libmpfr-dev) not found: nothing to check against"; }

#endif

}  // namespace
}  // namespace swirl
