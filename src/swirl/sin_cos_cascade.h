// How the mapping takes its function values: each correctly rounded to 64
// bits, found by the cheapest evaluation whose bound decides what the rest
// of the step makes of it (a stored double or a 16-bit coordinate): atan2
// from the table of pixel directions; sin and cos from the quick 64-bit
// evaluation, the 128-bit one, the C library's bracket, and last the wide
// evaluation; with the quick and 128-bit values of the last angle kept for
// the next pixel.
#pragma once

#include <cstdint>
#include <cstring>

#include "numeric/correct_round.h"
#include "numeric/ext64.h"
#include "numeric/library_bracket.h"
#include "numeric/sin_cos_128.h"
#include "numeric/sin_cos_quick.h"
#include "swirl/directions.h"
#include "swirl/fault.h"

namespace swirl {

// What the rest of a step makes of one function value: a stored double or
// a 16-bit coordinate, or the fault that stopped it.
template <class T>
struct Outcome {
  Fault fault = Fault::none;
  T value{};
  bool operator==(const Outcome& o) const {
    return fault == o.fault && (fault != Fault::none || std::memcmp(&value, &o.value, sizeof value) == 0);
  }
};

enum class Fn { atan2, cos, sin };

// step applied to the correctly rounded value of fn(a, b); with reference,
// that value from the wide evaluation alone. Every step is monotone in the
// value, so where the two ends of the library's bracket give the same
// outcome, every candidate between them does too, the correctly rounded
// one among them. atan2 is taken at a pixel's offsets, whose directions are
// known exactly beforehand.
//
// sin and cos come first from the 128-bit evaluation (fixed), which gives
// the correctly rounded value itself wherever its bound decides it: for an
// angle whose source lies within a few units of the last place of an
// integer (a huge rad) the library's bracket seldom decides. wide counts
// the values taken from the wide evaluation after the bracket.
template <class Step>
auto function_value(bool reference, int& wide, Fn fn, double a, double b, const SinCos64* fixed, const Step& step) {
  const auto exact = [&] {
    return step(fn == Fn::atan2 ? cr_atan2(a, b) : fn == Fn::cos ? cr_cos(a) : cr_sin(a));
  };
  if (reference) return exact();
  if (fn == Fn::atan2) return step(rounded_direction(direction(a, b)));
  Ext v{};
  // fixed is null only for atan2, which returned above.
  if (fixed != nullptr && (fn == Fn::cos ? fixed->cos(v) : fixed->sin(v))) return step(v);
  const Bracket br = fn == Fn::cos ? cos_bracket(a) : sin_bracket(a);
  const auto lo = step(br.lo);
  if (br.lo == br.hi) return lo;
  if (lo == step(br.hi)) return lo;
  ++wide;
  return exact();
}

// sin and cos of the last angle, kept: neighbouring pixels often share
// their angle where rad / cang is huge.
class SinCosCache {
 public:
  // The entry that the quick evaluation of sin ang and cos ang decides at
  // rad, |rad| <= 2^63 - 2^12 (so that no conversion can fault): a source
  // on the picture, or the off-screen marker; false where it decides
  // neither.
  bool quick_entry(double ang, double rad, std::uint16_t& entry);
  // The 128-bit evaluation at ang.
  const SinCos64& fixed(double ang);

 private:
  void keep(double ang);

  QuickSinCos quick_;
  SinCos64 fixed_;
  double ang_ = 0.0;
  bool valid_ = false;
  bool fixed_ready_ = false;
};

}  // namespace swirl
