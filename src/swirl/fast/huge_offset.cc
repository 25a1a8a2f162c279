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
#include <limits>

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
// Below this the rough cosine settles at least three columns in four off
// the picture (its window on them is under 2^14 + 4 of 2^16 wide); above,
// finishing the quick evaluation of the rest one by one costs more than it
// saves, measured.
constexpr double kRoughUpTo = 0x1p62;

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

// The sin and cos of the up to four angles of a pair's pixels. Pixels often
// share their angle where q is huge, and the mirror images (ox, +-oy) have
// opposite angles where q is nothing beside the direction: cos(-a) = cos a
// and sin(-a) = -sin a, as the quick evaluation computes them too (from
// |a|); such an angle is taken from the one before it, or from the last of
// the pair before. The distinct angles are reduced side by side and given
// their rough cosine; the quick evaluation is finished only for the pixels
// whose column that leaves open.
class PairValues {
 public:
  void reduce(const double* ang, int count, bool rough) {
    // The pair before is done with: its last pixel's slot, finished or not,
    // stays for this one.
    if (count_ > 0) {
      last_ = slot(count_ - 1);
      has_last_ = true;
    }
    count_ = count;
    double todo[kQuickBatch];
    int n = 0;
    for (int c = 0; c < count; ++c) {
      const bool after_last = c == 0 && has_last_;
      const double before = c == 0 ? last_.ang : ang[c - 1];
      if ((c > 0 || after_last) && (same_bits(ang[c], before) || same_bits(-ang[c], before))) {
        // The same angle as the one before, or its negation: the one before
        // is the last slot's own angle, or pixel c - 1's, which is its
        // slot's negated where negated_ says so.
        const bool flips = !same_bits(ang[c], before);
        slot_[c] = c == 0 ? kLast : slot_[c - 1];
        negated_[c] = c == 0 ? flips : negated_[c - 1] != flips;
        continue;
      }
      slot_[c] = n;
      negated_[c] = false;
      todo[n++] = ang[c];
    }
    QuickReduced reduced[kQuickBatch];
    quick_reduce(todo, reduced, n);
    // Without the rough cosine, every slot is finished at once, side by side.
    QuickSinCos value[kQuickBatch];
    if (!rough) quick_finish(todo, reduced, value, n);
    for (int i = 0; i < n; ++i) {
      slots_[i].ang = todo[i];
      slots_[i].reduced = reduced[i];
      slots_[i].rough = rough ? rough_cos(reduced[i]) : std::numeric_limits<double>::quiet_NaN();
      slots_[i].finished = !rough;
      slots_[i].value = value[i];
    }
  }

  // Within 2^-51 of cos of pixel c's angle; NaN where reduce was not asked
  // for it, which shows nothing off the picture (a slot kept from the pair
  // before may be such).
  double rough(int c) const { return slot(c).rough; }

  // The quick sin and cos of pixel c's angle, finished on first need.
  QuickSinCos value(int c) {
    Slot& s = slot(c);
    if (!s.finished) {
      quick_finish(&s.ang, &s.reduced, &s.value, 1);
      s.finished = true;
    }
    QuickSinCos v = s.value;
    if (negated_[c]) v.sin = -v.sin;
    return v;
  }

 private:
  static constexpr int kLast = -1;
  struct Slot {
    double ang = 0.0;
    QuickReduced reduced;
    double rough = std::numeric_limits<double>::quiet_NaN();
    bool finished = false;
    QuickSinCos value;
  };
  Slot& slot(int c) { return slot_[c] == kLast ? last_ : slots_[slot_[c]]; }
  const Slot& slot(int c) const { return slot_[c] == kLast ? last_ : slots_[slot_[c]]; }

  Slot slots_[kQuickBatch];
  int slot_[kQuickBatch] = {};
  bool negated_[kQuickBatch] = {};
  int count_ = 0;  // pixels of the pair
  bool has_last_ = false;
  Slot last_;  // the pair before's last pixel's, whose angle is last_.ang or its negation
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
      // The rough cosine settles nearly every column off the picture.
      const bool rough = std::fabs(rad) < kRoughUpTo;
      values.reduce(ang, count, rough);
      for (int c = 0; c < count; ++c) {
        std::uint16_t entry = 0;
        if (rough && surely_offscreen(values.rough(c), rad, 160.0, kWidth - 1)) {
          table[static_cast<std::size_t>(index[c])] = kOffscreen;
        } else if (settled(values.value(c), rad, entry)) {
          table[static_cast<std::size_t>(index[c])] = entry;
        } else {
          undecided.push_back(index[c]);
        }
      }
    }
  }
}

}  // namespace swirl
