// What the stored-angle tier's two forms share: the batches of pixels they
// take, side by side so that their loops run in vector lanes, and each
// form's pass over a batch.
#pragma once

#include <cstdint>
#include <vector>

#include "numeric/binary64.h"
#include "numeric/ext64.h"
#include "swirl/table.h"

namespace swirl {

// Pixels waiting for one of the two forms, side by side so that the forms'
// loops run over them in vector lanes.
struct Batch {
  static constexpr int kSize = 64;
  int count = 0;
  int index[kSize];
  double ang[kSize];
  double rad[kSize];
  // The near form's: the pixel's direction, and its cos and sin, which the
  // near form replaces by cos ang and sin ang.
  double theta_hi[kSize], theta_lo[kSize];
  double cos_hi[kSize], cos_lo[kSize], sin_hi[kSize], sin_lo[kSize];
  std::int16_t nx[kSize], ny[kSize];
  int decided[kSize];
};

// The whole number nearest to d (|d| < 2^51), without a library call:
// adding 1.5 2^52 leaves no bits below the point, rounding to nearest.
constexpr double kWholeShift = 0x1.8p52;
inline double nearest_whole(double d) { return (d + kWholeShift) - kWholeShift; }

// The near form (stored_near.cc) and the far form (stored_far.cc): each
// writes the entries of the batch it decides into table, lists the others
// in undecided, and empties the batch. fused says the machine has AVX2 and
// fused multiply-adds, which the near form then uses; avx2 that it has
// AVX2, which the far form then uses.
void near_entries(Batch& b, bool fused, Table& table, std::vector<int>& undecided);
void far_entries(Batch& b, bool avx2, Table& table, std::vector<int>& undecided);

// The near form's two steps, which near_entries takes in turn (and the
// tests alone on their own): near_coordinates replaces each pixel's cos and
// sin of its direction by cos ang and sin ang and sets nx, ny and decided;
// rounded64 rounds such a value to 64 bits where that is decided.
void near_coordinates(Batch& b, bool fused);
bool rounded64(double hi, double lo, Ext& out);

}  // namespace swirl
