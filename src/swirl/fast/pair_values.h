// The sin and cos of the up to four pixels of a pair of distances in the
// huge-offset tier (huge_offset.cc), each angle evaluated once: pixels
// that share their angle, or have opposite ones, take the values of the
// one before, or of the pair before's last pixel.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "numeric/sin_cos_quick.h"

namespace swirl {

// The sin and cos of the up to four angles of a pair's pixels. Pixels often
// share their angle where q is huge, and the mirror images (ox, +-oy) have
// opposite angles where q is nothing beside the direction: cos(-a) = cos a
// and sin(-a) = -sin a, as the quick evaluation computes them too (from
// |a|); such an angle is taken from the one before it, or from the last of
// the pair before. The distinct angles are reduced side by side and given
// their rough cosine where asked; the cosine alone (quick_cos) and the
// quick evaluation are each finished only for the pixels that need them.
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
    double todo[kQuickBatch] = {};  // quick_reduce reads the first n; zeroed for compilers that cannot tell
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
    for (int i = 0; i < n; ++i) {
      slots_[i].ang = todo[i];
      slots_[i].reduced = reduced[i];
      slots_[i].rough = rough ? rough_cos(reduced[i]) : std::numeric_limits<double>::quiet_NaN();
      slots_[i].has_cos = false;
      slots_[i].finished = false;
    }
  }

  // Within 2^-51 of cos of pixel c's angle; NaN where reduce was not asked
  // for it, which shows nothing off the picture (a slot kept from the pair
  // before may be such).
  double rough(int c) const { return slot(c).rough; }

  // cos of pixel c's angle alone, as a multiple of 2^-62 within 2^-58
  // (quick_cos), on first need.
  std::int64_t cos_alone(int c) {
    Slot& s = slot(c);
    if (!s.has_cos) {
      s.cos = quick_cos(s.reduced);
      s.has_cos = true;
    }
    return s.cos;
  }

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
  static bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  static constexpr int kLast = -1;
  struct Slot {
    double ang = 0.0;
    QuickReduced reduced;
    double rough = std::numeric_limits<double>::quiet_NaN();
    bool has_cos = false;
    std::int64_t cos = 0;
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

}  // namespace swirl
