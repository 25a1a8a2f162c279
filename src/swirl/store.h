// The two places where the definition leaves the 64-bit significand: a
// store to double, and the truncation of a source coordinate. Each is
// checked before it is done, as an x87 unit with its exceptions unmasked
// would trap, so a fault is reported instead of raised.
//
// - store: rounds to double as a store does; a finite value too large for a
//   double is the overflow fault.
// - truncate16: toward zero to a signed 64-bit integer, of which the low 16
//   bits are kept as a signed number (low16). NaN, and values whose
//   truncation leaves the 64-bit range, cannot be converted: the
//   invalid-operation fault.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "numeric/binary64.h"
#include "numeric/ext64.h"
#include "swirl/fault.h"

namespace swirl {

// The source coordinate a truncated value gives: its low 16 bits read as a
// signed number (bits is its two's complement).
constexpr std::int16_t low16(std::uint64_t bits) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFFu));
}

// The software back end's, always built (store.cc). store_sum(a, b, out) is
// store(a + b, out) without the sum built as a SoftExt in between.
Fault store(const SoftExt& v, double& out);
Fault store_sum(const SoftExt& a, const SoftExt& b, double& out);
Fault truncate16(const SoftExt& v, std::int16_t& out);

#ifdef SWIRL_NATIVE_EXT

// The smallest magnitude that rounds to infinity when stored as a double
// under round-to-nearest: DBL_MAX plus half its last place.
inline constexpr long double kStoreOverflow = static_cast<long double>(DBL_MAX) + 0x1p970L;

inline Fault store(long double v, double& out) {
  if (!(std::fabs(v) < kStoreOverflow) && std::isfinite(v)) return Fault::overflow;
  out = static_cast<double>(v);
  return Fault::none;
}

inline Fault store_sum(long double a, long double b, double& out) { return store(a + b, out); }

// Beyond this size 1.5 2^52 + d (below) is no longer exact, so the nearest
// whole number could come out one off.
inline constexpr long double kRoundByAddition = 0x1p51L;

inline Fault truncate16(long double v, std::int16_t& out) {
  if (!(v > -0x1p63L - 1.0L && v < 0x1p63L)) return Fault::domain;
  // Beyond kRoundByAddition the same is done on the extended format, with
  // |v| = a: a + 2^63 lies in [2^63, 2^64] (2^64 only at v = -2^63, whose
  // low 16 bits come out 0 as they must), where the format's unit is 1, so
  // n is the whole number nearest to a (at most 2^63); n = hi + lo with
  // hi = n rounded to double (whole, at most 2^63) and lo = n - hi exact
  // (whole, at most 2^9 in size), each converted exactly without switching
  // the unit's rounding mode, which stalls it. proofs/truncate16_wide.g
  // proves |n - a| <= 1/2, hi, lo and n whole, lo exact and |lo| <= 512.
  if (!(std::fabs(v) < kRoundByAddition)) {
    const long double a = std::fabs(v);
    const long double n = (a + 0x1p63L) - 0x1p63L;
    const auto hi = static_cast<double>(n);
    const auto lo = static_cast<double>(n - static_cast<long double>(hi));
    std::uint64_t mag = static_cast<std::uint64_t>(hi) + static_cast<std::uint64_t>(static_cast<std::int64_t>(lo));
    mag -= a < n;  // toward zero
    out = low16(v < 0 ? 0 - mag : mag);
    return Fault::none;
  }
  // The usual sizes without switching the unit's rounding mode, which stalls
  // it: n is the whole number nearest to v rounded to double (|d| <= 2^51,
  // so d + 1.5 2^52 lies below 2^53 and rounds to a whole number exactly),
  // and v - n, exact and below 1 in size, says which way the truncation lies
  // from n. proofs/truncate16.g proves r exact and |v - n| <= 0.625 (n = 0
  // for |v| <= 1/2, where r = v).
  const double d = static_cast<double>(v);
  const double n = (d + 0x1.8p52) - 0x1.8p52;
  const long double r = v - n;
  const auto t = static_cast<std::int64_t>(n) - (r < 0 && n > 0) + (r > 0 && n < 0);
  out = low16(static_cast<std::uint64_t>(t));
  return Fault::none;
}

#endif

}  // namespace swirl
