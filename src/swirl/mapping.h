// The swirl mapping: for one destination pixel of the 320 x 200 picture, the
// offset of the source pixel the swirl takes it from, or the off-screen marker.
// Arithmetic that the parameters drive out of range is reported as a Fault
// instead of an entry.
#pragma once

#include <cstdint>

#include "numeric/ext64.h"
#include "swirl/fault.h"
#include "swirl/geometry.h"
#include "swirl/params.h"
#include "swirl/sin_cos_cascade.h"
#include "swirl/store.h"

namespace swirl {

struct Result {
  Fault fault;
  std::uint16_t entry;  // valid only when fault is none
};

// rad and q = rad / cang as the mapping computes them, also for the fast
// tiers: rad = RN53(RN64(sqrt s) + crad) for the sum of squares s (exact in
// double), the root kept extended until crad is added, with the overflow
// of the sum reported; q = RN64(rad / cang), kept extended, its faults
// checked beforehand by the caller.
inline Fault rad_of(double s, double crad, double& rad) { return store_sum(sqrt_ext(s), Ext(crad), rad); }
inline Ext q_of(double rad, double cang) { return Ext(rad) / Ext(cang); }
// ang = RN53(RN64(direction + q)), the direction (atan2) kept extended until
// q is added, with the overflow of the sum reported.
inline Fault ang_of(const Ext& direction, const Ext& q, double& ang) { return store_sum(direction, q, ang); }

// The mapping as the table is defined. It carries the last computed angle
// from one pixel to the next, for the centre rule (geometry.h); call it for
// every pixel in table order, or at least for the centre's predecessor
// before the centre.
//
// Both ways give the same entries. reference takes every function value
// from the wide evaluation; library takes atan2 from the table of pixel
// directions (directions.h), and sin and cos from the C library with its
// error bound, going to the wide evaluation only where the candidates
// within that bound would not all give the same entry.
class Mapping {
 public:
  enum class Functions { reference, library };

  explicit Mapping(const Params& params, Functions functions = Functions::library)
      : cang_(params.cang), crad_(params.crad), functions_(functions) {}

  Result operator()(std::uint16_t x, std::uint16_t y);

  // How many function values the library way had to take from the wide
  // evaluation so far.
  int wide_values() const { return wide_; }

 private:
  double cang_;
  double crad_;
  Functions functions_;
  double ang_ = 0.0;
  int wide_ = 0;
  SinCosCache cache_;  // sin and cos of the last angle
};

}  // namespace swirl
