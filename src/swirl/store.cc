// The store to double and the truncation on the software back end, from
// SoftExt's fields: the rounding of a store done by hand, subnormals
// included, and the truncation's range checked on the exponent.
#include "swirl/store.h"

#include <cstring>
#include <limits>

namespace swirl {

namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// The store of a normal value, from its sign, significand and exponent.
SWIRL_INLINED Fault store_normal(bool neg, std::uint64_t man, int exponent, double& out) {
  // Keep 53 bits, fewer where the result is subnormal (its last bit is
  // 2^-1074 there); the leading bit is 2^(exponent + 63). kept is at most
  // 2^53, so kept 2^(exponent + drop) is a double or beyond the largest:
  // proofs/store_soft.g proves it within half a unit of the value's last
  // place. Its bits are put together directly: with k = exponent + drop
  // at least -1074, (k + 1074) 2^52 + kept is the double's encoding for
  // every kept up to 2^53 (below 2^52 only where k = -1074, a subnormal,
  // and 2^53 a carry into the next binade), and the encoding of infinity
  // or beyond where the value overflows.
  const int lead = exponent + 63;
  const int drop = lead >= -1022 ? 11 : 11 + (-1022 - lead);
  std::uint64_t kept = 0;
  if (drop == 11) {  // a normal double, the usual case: the same with constant shifts
    kept = man >> 11;
    kept += (man & 0x7FF) > 0x400 - (kept & 1) ? 1 : 0;
  } else if (drop <= 64) {
    const std::uint64_t rest = drop == 64 ? man : man & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    kept = drop == 64 ? 0 : man >> drop;
    kept += rest > half - (kept & 1) ? 1 : 0;  // beyond half, or half with kept odd: nearest even
  }  // else below half the smallest subnormal: zero
  constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7FF} << 52;
  std::uint64_t bits = kInfinityBits;
  if (kept == 0) {
    bits = 0;
  } else if (lead < 1024) {
    bits = (static_cast<std::uint64_t>(exponent + drop + 1074) << 52) + kept;
  }
  double r = 0.0;
  std::memcpy(&r, &bits, sizeof r);
  out = neg ? -r : r;
  return bits == kInfinityBits ? Fault::overflow : Fault::none;
}

}  // namespace

SWIRL_INLINED Fault store(const SoftExt& v, double& out) {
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
  return store_normal(v.negative(), v.significand(), v.exponent(), out);
}

// The sum's fields go to the store's rounding directly: RN64 first, then
// RN53 from the 64 bits, the two roundings of an x87 add and store.
SWIRL_INLINED Fault store_sum(const SoftExt& a, const SoftExt& b, double& out) {
  if (a.kind() != SoftExt::Kind::normal || b.kind() != SoftExt::Kind::normal) return store(a + b, out);
  bool neg = false;
  std::uint64_t man = 0;
  int exponent = 0;
  if (!add_normal(a, b, neg, man, exponent)) {
    out = 0.0;  // an exact zero sum is +0 when rounding to nearest
    return Fault::none;
  }
  return store_normal(neg, man, exponent, out);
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
