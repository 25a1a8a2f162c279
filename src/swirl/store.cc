// The store to double and the truncation on the software back end, from
// SoftExt's fields: the rounding of a store done by hand, subnormals
// included, and the truncation's range checked on the exponent.
#include "swirl/store.h"

#include <limits>

namespace swirl {

namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

}  // namespace

Fault store(const SoftExt& v, double& out) {
  switch (v.kind()) {
    case SoftExt::Kind::nan:
      out = std::numeric_limits<double>::quiet_NaN();
      return Fault::none;
    case SoftExt::Kind::inf:
      out = v.negative() ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
      return Fault::none;
    case SoftExt::Kind::zero:
      out = v.negative() ? -0.0 : 0.0;
      return Fault::none;
    case SoftExt::Kind::normal:
      break;
  }
  // Keep 53 bits, fewer where the result is subnormal (its last bit is
  // 2^-1074 there); the leading bit is 2^(exponent + 63). kept is at most
  // 2^53, so its conversion to double is exact, and so is the scaling by
  // a power of two: proofs/store_soft.g proves both and r within half a
  // unit of the value's last place.
  const int lead = v.exponent() + 63;
  const int drop = lead >= -1022 ? 11 : 11 + (-1022 - lead);
  std::uint64_t kept = 0;
  if (drop <= 64) {
    const std::uint64_t man = v.significand();
    kept = drop == 64 ? 0 : man >> drop;
    const u128 rest = u128{man} & ((u128{1} << drop) - 1);
    const u128 half = u128{1} << (drop - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  }  // else below half the smallest subnormal: zero
  const double r = std::ldexp(static_cast<double>(kept), v.exponent() + drop);
  out = v.negative() ? -r : r;
  return std::isinf(r) ? Fault::overflow : Fault::none;
}

Fault truncate16(const SoftExt& v, std::int16_t& out) {
  if (!is_finite(v)) return Fault::domain;
  std::uint64_t n = 0;  // the magnitude of the truncated value
  if (v.kind() == SoftExt::Kind::normal) {
    const int e = v.exponent();
    if (e + 63 >= 63) {
      // Only -2^63 itself is in range up there.
      if (!(v.negative() && e == 0 && v.significand() == kTop)) return Fault::domain;
      n = kTop;
    } else if (e > -64) {
      n = v.significand() >> -e;  // e < 0 here: the value is below 2^63
    }
  }
  const std::uint64_t bits = v.negative() ? 0 - n : n;  // two's complement
  out = low16(bits);
  return Fault::none;
}

}  // namespace swirl
