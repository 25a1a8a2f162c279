// The huge-offset tier, for huge radial offsets. Where |crad| is beyond
// 2^30 the rotation tier's bound decides nothing, and a source coordinate
// near 2^62 moves with every last bit of the 64-bit sin and cos. Each pair of
// distances (|ox|, |oy|) has rad and q = rad / cang computed once, as the
// mapping computes them; each of its up to four pixels has its angle
// ang = RN53(RN64(atan2 + q)) exactly as the mapping stores it (atan2
// correctly rounded, from the table of pixel directions); and the quick
// evaluation (sin_cos_quick.h) settles its coordinates, or that its source
// lies off the picture, for nearly every pixel. The rest go to the exact
// mapping. No conversion here can fault (|rad| stays within 2^63 - 2^12),
// and an angle that overflows is left to the exact mapping, which reports
// it in file order.
#include "swirl/fast/huge_offset.h"

#include <cmath>
#include <cstring>

#include "numeric/ext64.h"
#include "swirl/directions.h"
#include "swirl/geometry.h"
#include "swirl/sin_cos_quick.h"
#include "swirl/store.h"

namespace swirl {

namespace {

constexpr double kMaxOffset = 0x1p63 - 0x1p13;
// |rad| <= RN53(|crad| + 190), a multiple of 2^10 at most 2^63 - 2^13 + 2^10.
constexpr double kMaxRad = 0x1p63 - 0x1p12;

// The entry from a pixel's sin and cos, where they settle it.
bool settled(const QuickSinCos& v, double rad, std::uint16_t& entry) {
  const QuickCoordinate nx = quick_coordinate(v.cos, rad, 160.0, kWidth - 1);
  if (nx.offscreen) {
    entry = kOffscreen;
    return true;
  }
  if (!nx.known) return false;
  const QuickCoordinate ny = quick_coordinate(v.sin, rad, 100.0, kHeight - 1);
  if (ny.offscreen) {
    entry = kOffscreen;
    return true;
  }
  if (!ny.known) return false;
  entry = entry_of(nx.value, ny.value);
  return true;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The sin and cos of the up to four angles of a pair's pixels, evaluated
// side by side. Pixels often share their angle where q is huge, and the
// mirror images (ox, +-oy) have opposite angles where q is nothing beside
// the direction: cos(-a) = cos a and sin(-a) = -sin a, as the quick
// evaluation computes them too (from |a|); such an angle is taken from the
// one before it, or from the last of the pair before.
class PairValues {
 public:
  void evaluate(const double* ang, int count, QuickSinCos* value) {
    int from[kQuickBatch];  // the slot it copies, -1 for the last pair's, or kQuickBatch to evaluate
    bool negate[kQuickBatch];
    double todo[kQuickBatch];
    int slot_of[kQuickBatch];
    int n = 0;
    for (int c = 0; c < count; ++c) {
      from[c] = kQuickBatch;
      negate[c] = false;
      const double before = c == 0 ? last_ang_ : ang[c - 1];
      if (c > 0 || has_last_) {
        if (same_bits(ang[c], before)) {
          from[c] = c - 1;
        } else if (same_bits(-ang[c], before)) {
          from[c] = c - 1;
          negate[c] = true;
        }
      }
      if (from[c] == kQuickBatch) {
        slot_of[c] = n;
        todo[n++] = ang[c];
      }
    }
    QuickSinCos done[kQuickBatch];
    quick_sin_cos(todo, done, n);
    for (int c = 0; c < count; ++c) {
      if (from[c] == kQuickBatch) {
        value[c] = done[slot_of[c]];
        continue;
      }
      value[c] = from[c] < 0 ? last_ : value[from[c]];
      if (negate[c]) value[c].sin = -value[c].sin;
    }
    if (count > 0) {
      last_ang_ = ang[count - 1];
      last_ = value[count - 1];
      has_last_ = true;
    }
  }

 private:
  bool has_last_ = false;
  double last_ang_ = 0.0;
  QuickSinCos last_;  // of last_ang_
};

}  // namespace

bool huge_offset_tier_applies(const Params& p) {
  return std::fabs(p.crad) > 0x1p30 && std::fabs(p.crad) <= kMaxOffset && !std::isnan(p.cang) && p.cang != 0.0;
}

void huge_offset_tier(const Params& params, Table& table, std::vector<int>& undecided) {
  PairValues values;
  for (int ay = 0; ay <= 100; ++ay) {
    // As the mapping: the root stays extended until crad is added; the
    // quotient of the stored rad is kept extended (cang is not 0, rad is
    // finite, so it is no fault). A row's at once, so that their long
    // latencies overlap.
    double rads[161];
    Ext qs[161];
    for (int ax = 0; ax <= 160; ++ax) {
      store(sqrt_ext(static_cast<double>(ax * ax + ay * ay)) + Ext(params.crad), rads[ax]);
      qs[ax] = Ext(rads[ax]) / Ext(params.cang);
    }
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
        if (store((i & 1 ? -a : a) + q, ang[count]) != Fault::none) {
          // The run ends at an overflow: every entry to the exact mapping,
          // which meets the first in file order at once.
          undecided.resize(kEntries);
          for (int k = 0; k < kEntries; ++k) undecided[static_cast<std::size_t>(k)] = k;
          return;
        }
        index[count++] = at;
      }
      QuickSinCos value[4];
      values.evaluate(ang, count, value);
      for (int c = 0; c < count; ++c) {
        std::uint16_t entry = 0;
        if (settled(value[c], rad, entry)) {
          table[static_cast<std::size_t>(index[c])] = entry;
        } else {
          undecided.push_back(index[c]);
        }
      }
    }
  }
}

}  // namespace swirl
