// The exact swirl mapping, evaluated as the table is defined: 80-bit extended
// intermediates (long double on x86), rounded to double only where a value is
// stored (ox, oy, rad, ang) or passed to sqrt, atan2, sin or cos.
//
// Every operation that could trap on an x87 unit with invalid operation,
// division by zero and overflow unmasked is checked before it is done, in the
// order the unit would meet it, so the same parameters fail at the same pixel
// with the same name, and no out-of-range conversion is ever executed.
#include "swirl_map.h"

#include <cfloat>
#include <cmath>

namespace swirl {

static_assert(LDBL_MANT_DIG == 64, "the table is defined with 80-bit extended intermediates");

const char* fault_name(Fault fault) {
  switch (fault) {
    case Fault::domain:
      return "Domain";
    case Fault::divide_by_zero:
      return "Divide by 0";
    case Fault::overflow:
      return "Overflow";
    case Fault::none:
      break;
  }
  return "";
}

namespace {

// Single-precision constants in the original arithmetic; both are exact.
constexpr float kCentreX = 160.0f;
constexpr float kCentreY = 100.0f;

// The smallest magnitude that rounds to infinity when stored as a double
// under round-to-nearest: DBL_MAX plus half its last place.
constexpr long double kStoreOverflow = static_cast<long double>(DBL_MAX) + 0x1p970L;

// Rounds an extended value to double as a store does; a finite value too
// large for a double is the overflow fault.
Fault store(long double v, double& out) {
  if (std::isfinite(v) && std::fabs(v) >= kStoreOverflow) return Fault::overflow;
  out = static_cast<double>(v);
  return Fault::none;
}

// rad / cang in extended precision. Quiet NaN operands give NaN silently;
// 0/0 and inf/inf are invalid; a finite non-zero value over zero divides by
// zero (infinity over zero is silently infinite).
Fault divide(double rad, double cang, long double& q) {
  if (!std::isnan(rad) && !std::isnan(cang)) {
    if (cang == 0.0) {
      if (rad == 0.0) return Fault::domain;
      if (std::isfinite(rad)) return Fault::divide_by_zero;
    } else if (std::isinf(rad) && std::isinf(cang)) {
      return Fault::domain;
    }
  }
  q = static_cast<long double>(rad) / cang;
  return Fault::none;
}

// Truncates an extended value toward zero to a signed 64-bit integer and
// keeps its low 16 bits as a signed number. NaN, and values whose truncation
// leaves the 64-bit range, cannot be converted: the invalid-operation fault.
Fault truncate16(long double v, std::int16_t& out) {
  if (!(v > -0x1p63L - 1.0L && v < 0x1p63L)) return Fault::domain;
  const auto n = static_cast<std::int64_t>(v);  // truncates toward zero
  const auto low = static_cast<std::uint16_t>(static_cast<std::uint64_t>(n) & 0xFFFFu);
  out = static_cast<std::int16_t>(low);  // modular, well defined since C++20 and in GCC/Clang
  return Fault::none;
}

}  // namespace

Result Mapping::operator()(std::uint16_t x, std::uint16_t y) {
  // Exact: small integers minus exact constants, +0 at the centre row and column.
  const double ox = static_cast<std::int32_t>(x) - static_cast<double>(kCentreX);
  const double oy = static_cast<std::int32_t>(y) - static_cast<double>(kCentreY);

  // The sum of squares (at most 35600) is exact in double. The square root
  // stays extended until crad is added; rad is the rounded sum. With crad
  // finite the sum cannot reach double overflow (the root is below 190).
  double rad = 0.0;
  const long double root = std::sqrt(static_cast<long double>(ox * ox + oy * oy));
  if (Fault f = store(root + crad_, rad); f != Fault::none) return {f, 0};

  // The centre has no direction of its own: it keeps the angle of the pixel
  // before it in table order (column 156 of the same row).
  if (ox != 0.0 || oy != 0.0) {
    long double q = 0.0L;
    if (Fault f = divide(rad, cang_, q); f != Fault::none) return {f, 0};
    // atan2 of exact doubles, kept extended; only the sum is rounded.
    const long double sum = std::atan2(static_cast<long double>(oy), static_cast<long double>(ox)) + q;
    if (Fault f = store(sum, ang_); f != Fault::none) return {f, 0};
  }

  // An infinite angle makes sin and cos invalid; a NaN one reaches the
  // conversion below as NaN. Both end here with the invalid-operation fault.
  if (!std::isfinite(ang_)) return {Fault::domain, 0};

  // The products with rad and the centre additions stay extended; only the
  // truncating conversion leaves extended precision.
  const long double a = ang_;
  std::int16_t nx = 0;
  std::int16_t ny = 0;
  if (Fault f = truncate16(std::cos(a) * rad + kCentreX, nx); f != Fault::none) return {f, 0};
  if (Fault f = truncate16(std::sin(a) * rad + kCentreY, ny); f != Fault::none) return {f, 0};

  if (nx < 0 || nx > kWidth - 1 || ny < 0 || ny > kHeight - 1) return {Fault::none, kOffscreen};
  return {Fault::none, static_cast<std::uint16_t>(nx + kWidth * ny)};
}

}  // namespace swirl
