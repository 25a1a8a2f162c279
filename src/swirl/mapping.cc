// The swirl mapping as the table is defined: intermediates with a 64-bit
// significand, rounded to nearest even (the x87 extended format), rounded to
// double only where a value is stored (ox, oy, rad, ang) or passed to sqrt,
// atan2, sin or cos; and each of those four functions correctly rounded to
// 64 bits, so that the table depends on the parameters alone.
//
// Every operation that could trap on an x87 unit with invalid operation,
// division by zero and overflow unmasked is checked before it is done, in the
// order the unit would meet it, so the same parameters fail at the same pixel
// with the same name, and no out-of-range conversion is ever executed.
#include "swirl/mapping.h"

#include <cmath>
#include <cstring>

#include "numeric/ext64.h"
#include "swirl/sin_cos_cascade.h"
#include "swirl/store.h"

namespace swirl {

namespace {

// Single-precision constants in the original arithmetic; both are exact.
constexpr float kCentreX = kCentreColumn;
constexpr float kCentreY = kCentreRow;

// Up to this |rad| no source row can lie beyond the 64-bit range.
constexpr double kRowNeverFaults = 0x1p63 - 0x1p12;

// rad / cang. Quiet NaN operands give NaN silently; 0/0 and inf/inf are
// invalid; a finite non-zero value over zero divides by zero (infinity over
// zero is silently infinite).
Fault divide(double rad, double cang, Ext& q) {
  if (!std::isnan(rad) && !std::isnan(cang)) {
    if (cang == 0.0) {
      if (rad == 0.0) return Fault::domain;
      if (std::isfinite(rad)) return Fault::divide_by_zero;
    } else if (std::isinf(rad) && std::isinf(cang)) {
      return Fault::domain;
    }
  }
  q = q_of(rad, cang);
  return Fault::none;
}

}  // namespace

Result Mapping::operator()(std::uint16_t x, std::uint16_t y) {
  const bool reference = functions_ == Functions::reference;
  // Exact: small integers minus exact constants, +0 at the centre row and column.
  const double ox = static_cast<std::int32_t>(x) - static_cast<double>(kCentreX);
  const double oy = static_cast<std::int32_t>(y) - static_cast<double>(kCentreY);

  // The sum of squares (at most 35600) is exact in double. The square root
  // stays extended until crad is added; rad is the rounded sum. With crad
  // finite the sum cannot reach double overflow (the root is below 190).
  double rad = 0.0;
  if (Fault f = rad_of(ox * ox + oy * oy, crad_, rad); f != Fault::none) return {f, 0};

  // The centre rule (geometry.h): the centre keeps the angle it carries.
  if (ox != 0.0 || oy != 0.0) {
    Ext q{};
    if (Fault f = divide(rad, cang_, q); f != Fault::none) return {f, 0};
    // atan2 of exact doubles, kept extended; only the sum is rounded.
    const auto ang = function_value(reference, wide_, Fn::atan2, oy, ox, nullptr, [&q](const Ext& t) {
      Outcome<double> o;
      o.fault = ang_of(t, q, o.value);
      return o;
    });
    if (ang.fault != Fault::none) return {ang.fault, 0};
    ang_ = ang.value;
  }

  // An infinite angle makes sin and cos invalid; a NaN one reaches the
  // conversion below as NaN. Both end here with the invalid-operation fault.
  if (!std::isfinite(ang_)) return {Fault::domain, 0};

  // The products with rad and the centre additions stay extended; only the
  // truncating conversion leaves extended precision.
  const auto coordinate = [rad](double centre) {
    return [rad, centre](const Ext& c) {
      Outcome<std::int16_t> o;
      o.fault = truncate16(c * Ext(rad) + Ext(centre), o.value);
      return o;
    };
  };
  // Within kRowNeverFaults neither conversion can fault, and the quick
  // bound mostly decides both coordinates, or a column off the picture.
  const SinCos64* fixed = nullptr;
  if (!reference) {
    std::uint16_t entry = 0;
    if (std::fabs(rad) <= kRowNeverFaults && cache_.quick_entry(ang_, rad, entry)) return {Fault::none, entry};
    fixed = &cache_.fixed(ang_);
  }
  const auto nx = function_value(reference, wide_, Fn::cos, ang_, 0.0, fixed, coordinate(kCentreX));
  if (nx.fault != Fault::none) return {nx.fault, 0};
  // A source column off the picture gives the marker whatever the row, and
  // the row's conversion cannot fault while |rad| <= kRowNeverFaults:
  // |sin ang rad| <= |rad|, so its 64-bit rounding plus 100, rounded, stays
  // at most 2^63 - 2^11, inside the range of the conversion.
  if (!reference && (nx.value < 0 || nx.value > kWidth - 1) &&
      std::fabs(rad) <= kRowNeverFaults) {
    return {Fault::none, kOffscreen};
  }
  const auto ny = function_value(reference, wide_, Fn::sin, ang_, 0.0, fixed, coordinate(kCentreY));
  if (ny.fault != Fault::none) return {ny.fault, 0};

  return {Fault::none, entry_of(nx.value, ny.value)};
}

}  // namespace swirl
