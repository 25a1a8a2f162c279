// The huge-offset tier, for huge radial offsets. Beyond |crad| = 2^30 the
// rotation tier does not run: its kernel needs every source coordinate
// below 2^31 in size. There a source coordinate near 2^62 moves with every
// last bit of the 64-bit sin and cos. Each pair of distances (|ox|, |oy|)
// has rad and q = rad / cang computed once, as the mapping computes them;
// each of its up to four pixels has its angle ang = RN53(RN64(atan2 + q))
// exactly as the mapping stores it (atan2 correctly rounded, from the table
// of pixel directions); and the quick evaluation (numeric/sin_cos_quick.h)
// decides its coordinates, or that its source lies off the picture
// (swirl/quick_coordinate.h), for nearly every pixel. The rest go to the
// exact mapping. No conversion here can fault (|rad| stays within
// 2^63 - 2^12), and an angle that overflows is left to the exact mapping,
// which reports it in file order.
#include "swirl/fast/huge_offset.h"

#include <cmath>

#include "numeric/ext64.h"
#include "numeric/sin_cos_quick.h"
#include "swirl/directions.h"
#include "swirl/fast/pair_values.h"
#include "swirl/geometry.h"
#include "swirl/mapping.h"
#include "swirl/pixel_roots.h"
#include "swirl/quick_coordinate.h"
#include "swirl/store.h"

namespace swirl {

namespace {

constexpr double kMaxOffset = 0x1p63 - 0x1p13;
// |rad| <= RN53(|crad| + 190), a multiple of 2^10 at most 2^63 - 2^13 + 2^10.
constexpr double kMaxRad = 0x1p63 - 0x1p12;
// Below this the rough cosine decides at least three columns in four off
// the picture (its window on them is under 2^14 + 4 of 2^16 wide); above,
// its window would leave up to half of them open, and the cosine alone
// (quick_cos), whose window at 2^63 is some 130 columns wide, takes its
// place.
constexpr double kRoughUpTo = 0x1p62;

}  // namespace

bool huge_offset_tier_applies(const Params& p) {
  return std::fabs(p.crad) > 0x1p30 && std::fabs(p.crad) <= kMaxOffset && !std::isnan(p.cang) && p.cang != 0.0;
}

void huge_offset_tier(const Params& params, Table& table, std::vector<int>& undecided) {
  PairValues values;
  for (int ay = 0; ay <= 100; ++ay) {
    // As the mapping: the root stays extended until crad is added; the
    // quotient of the stored rad is kept extended (cang is not 0, rad is
    // finite, so it is no fault). A row's at once, the roots' sums first and
    // then the quotients, so that their long latencies overlap: each loop's
    // steps are independent, and short enough for many to be under way at
    // once (fused, the module's row took longer).
    double rads[161];
    Ext qs[161];
    for (int ax = 0; ax <= 160; ++ax) store_sum(pixel_root(ax, ay), Ext(params.crad), rads[ax]);  // rad_of
    for (int ax = 0; ax <= 160; ++ax) qs[ax] = q_of(rads[ax], params.cang);
    for (int ax = 0; ax <= 160; ++ax) {
      if (ax == 0 && ay == 0) {
        undecided.push_back(entry_index(kCentreColumn, kCentreRow));
        continue;
      }
      const double rad = rads[ax];
      const Ext q = qs[ax];
      const bool usable = std::fabs(rad) <= kMaxRad;
      // The correctly rounded directions theta and pi - theta; the other
      // two pixels' are their negations, as rounding is symmetric.
      const Ext right = rounded_direction(direction(ay, ax));
      const Ext left = ax == 0 ? right : rounded_direction(direction(ay, -ax));
      // The pixels (160 +- ax, 100 +- ay) on the picture, each once, each
      // beside its mirror image in the row axis, and their angles as the
      // mapping stores them.
      int count = 0;
      int index[4];
      double ang[4];
      for (int i = 0; i < 4; ++i) {
        const int ox = i & 2 ? -ax : ax;
        const int oy = i & 1 ? -ay : ay;
        if ((i & 2 && ax == 0) || (i & 1 && ay == 0) || ox > 159 || oy > 99) continue;
        const int at = entry_index(160 + ox, 100 + oy);
        if (!usable) {
          undecided.push_back(at);
          continue;
        }
        const Ext a = i & 2 ? left : right;
        if (ang_of(i & 1 ? -a : a, q, ang[count]) != Fault::none) {
          // The run ends at an overflow: every entry to the exact mapping,
          // which meets the first in file order at once.
          undecided.resize(kEntries);
          for (int k = 0; k < kEntries; ++k) undecided[static_cast<std::size_t>(k)] = k;
          return;
        }
        index[count++] = at;
      }
      // The rough cosine, or beyond 2^62 the cosine alone, decides nearly
      // every column off the picture.
      const bool rough = std::fabs(rad) < kRoughUpTo;
      values.reduce(ang, count, rough);
      const QuickOffscreen column_off(rad, kCentreColumn, kWidth - 1);
      for (int c = 0; c < count; ++c) {
        std::uint16_t entry = 0;
        if (rough ? decided_offscreen(values.rough(c), rad, kCentreColumn, kWidth - 1)
                  : column_off(values.cos_alone(c))) {
          table[static_cast<std::size_t>(index[c])] = kOffscreen;
        } else if (quick_entry(values.value(c), rad, entry)) {
          table[static_cast<std::size_t>(index[c])] = entry;
        } else {
          undecided.push_back(index[c]);
        }
      }
    }
  }
}

}  // namespace swirl
