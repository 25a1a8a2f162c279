// What the quick sin and cos (numeric/sin_cos_quick.h) decide of a source
// coordinate: its truncation, or that it lies off the picture.
//
// The coordinate. With c the true value and v = RN64(c), the mapping's
// X_m = RN64(RN64(v rad) + centre). The approximation a = approx 2^-62,
// within 2^-58 of c, gives X = a rad + centre, computed exactly in
// integers: with rad = +-m 2^e (m whole, below 2^53) and s = 62 - e, X 2^s
// is the whole number +-approx m + centre 2^s. Then
//   |X_m - X| <= 0.53 delta,  delta = 2^-57 |rad| + 2^-48
// for 2^-4 <= |rad| < 2^63 (proofs/quick_coordinate.g), and
// delta 2^s <= m 2^5 + max(2^(s - 48), 1) = D, a whole number. So X_m
// lies in [(X 2^s - D) 2^-s, (X 2^s + D) 2^-s]; truncation is monotone, so
// trunc X_m lies between the truncations t_lo and t_hi of the ends, which
// are at most 2 delta + 1 < 2^8 apart (|rad| < 2^63): equal ends mean
// trunc X_m is decided, and where the low 16 bits of t_lo, as a number from
// 0 to 65535, are past last and stay below 65536 up to t_hi, every
// coordinate between is negative or past last as a 16-bit number: off the
// picture. It needs s at most 118 (|rad| from about 2^-4 on), so that
// X 2^s stays below 2^126, and s >= 0; other sizes of rad are left open.
// It does not itself keep X within the 64-bit range that the mapping can
// convert: its callers take only |rad| <= 2^63 - 2^12 (s >= 52), where
// |X| <= |rad| + 161 + 2 delta is below 2^63.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/int128.h"
#include "numeric/sin_cos_quick.h"
#include "swirl/geometry.h"
#include "swirl/store.h"

namespace swirl {

namespace quick_words {

// The coordinates' numbers X 2^s below in two's complement on two 64-bit
// words, which every target adds and shifts inline (WebAssembly's 128-bit
// shifts and products are calls to the compiler's helpers).

// a b modulo 2^128, for a and b 64-bit two's complement words: their
// product as unsigned words less 2^64 b where a is negative and 2^64 a
// where b is.
inline Uint128 signed_product(std::int64_t a, std::int64_t b) {
  const auto ua = static_cast<std::uint64_t>(a);
  const auto ub = static_cast<std::uint64_t>(b);
  std::uint64_t hi = 0, lo = 0;
  wide_product(ua, ub, hi, lo);
  hi -= (a < 0 ? ub : 0) + (b < 0 ? ua : 0);
  return {hi, lo};
}

inline bool is_negative(const Uint128& v) { return v.high() >> 63 != 0; }

}  // namespace quick_words

// The mapping's coordinate trunc(RN64(RN64(v rad) + centre)), low 16 bits,
// for v the 64-bit rounding of a value within 2^-58 of approx 2^-62, a
// whole centre, and |rad| at most 2^63 - 2^12 (so that it cannot fault):
// decided when every value the bound leaves open truncates alike; offscreen
// when none of them gives a source on the picture (0 to last, read as
// 16-bit numbers).
struct QuickCoordinate {
  bool decided = false;
  bool offscreen = false;
  std::int16_t value = 0;
};
QuickCoordinate quick_coordinate(std::int64_t approx, double rad, double centre, int last);

// Whether a value within 2^-51 of cos a (rough_cos) shows the mapping's
// coordinate trunc(RN64(RN64(v rad) + centre)), low 16 bits, off the
// picture (0 to last) for v the 64-bit rounding of cos a, for
// 2^-4 <= |rad| <= 2^63 - 2^12; false for a NaN approx. With
// x = RN53(RN53(approx rad) + centre) and the window's ends
// lo, hi = x -+ RN53(2^-49 |rad| + 2) as computed, and N = 2^-49 |rad| + 2,
// the mapping's X_m lies within 0.38 N of x and each end within 0.063 N
// of x -+ N (proofs/decided_offscreen.g): X_m lies strictly between them.
// So trunc X_m lies between the truncations of the ends, and where the
// ends have one sign these are whole numbers below 2^64 in size, converted
// exactly; it is off the picture where every whole number between them
// is, read modulo 2^16, past last.
inline bool decided_offscreen(double approx, double rad, double centre, int last) {
  const double x = approx * rad + centre;
  const double e = std::fabs(rad) * 0x1p-49 + 2.0;
  const double lo = x - e;
  const double hi = x + e;
  std::uint64_t from = 0;
  std::uint64_t width = 0;
  if (lo > 0.0) {
    from = static_cast<std::uint64_t>(lo);
    width = static_cast<std::uint64_t>(hi) - from;
  } else if (hi < 0.0) {
    const auto far = static_cast<std::uint64_t>(-lo);  // the most negative, -far
    from = 0 - far;
    width = far - static_cast<std::uint64_t>(-hi);
  } else {
    return false;
  }
  const std::uint64_t u = from & 0xFFFF;
  return width <= 0xFFFF && u > static_cast<std::uint64_t>(last) && u + width <= 0xFFFF;
}

inline QuickCoordinate quick_coordinate(std::int64_t approx, double rad, double centre, int last) {
  using namespace quick_words;
  QuickCoordinate out;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &rad, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  const int s = 62 - (biased - 1075);
  if (biased == 0 || s < 0 || s > 118) return out;  // zero, subnormal or outside the sizes above
  const auto m = static_cast<std::int64_t>((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52);
  const Uint128 product = signed_product(approx, rad < 0 ? -m : m);
  const Uint128 x = product + (Uint128(static_cast<std::int64_t>(centre)) << s);  // centre is whole
  const Uint128 d = (Uint128(m) << 5) + (s >= 48 ? Uint128(1) << (s - 48) : Uint128(1));
  const auto truncated = [s](const Uint128& v) {
    return static_cast<std::int64_t>(is_negative(v) ? 0 - (-v >> s).low() : (v >> s).low());
  };
  const std::int64_t lo = truncated(x - d);
  const std::int64_t hi = truncated(x + d);
  if (lo == hi) {
    out.decided = true;
    out.value = low16(static_cast<std::uint64_t>(lo));
    out.offscreen = out.value < 0 || out.value > last;
    return out;
  }
  const std::int64_t u_lo = lo & 0xFFFF;
  out.offscreen = u_lo > last && u_lo + (hi - lo) <= 0xFFFF;
  return out;
}

// quick_coordinate's decision that a source lies off the picture, for the
// many values at one rad with 2^62 <= |rad| < 2^63, where s = 52: what
// depends on rad alone is made once, the shifts are constant and the sign
// of X takes no branch. X_m lies in [(X 2^52 - D) 2^-52, (X 2^52 + D) 2^-52]
// (D = m 2^5 + 2^4, as above); truncation is monotone and
// floor v <= trunc v <= floor v + 1, so trunc X_m lies between the floor
// lo of the low end and the floor hi of the high end, plus one. The floors
// modulo 2^64 are the two's complement bits shifted, as 2^128 is a whole
// multiple of 2^(52 + 64). Off the picture where every whole number from
// lo to hi + 1, modulo 2^16, is past last. Any other size of rad shows
// nothing off the picture. As for quick_coordinate, its callers take only
// |rad| <= 2^63 - 2^12, where the mapping's coordinate cannot fault.
class QuickOffscreen {
 public:
  QuickOffscreen(double rad, int centre, int last) : last_(last) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &rad, sizeof bits);
    applies_ = (bits >> 52 & 0x7FF) == 1023 + 62;  // 2^62 <= |rad| < 2^63: rad = +-m 2^10
    const auto m = static_cast<std::int64_t>((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52);
    m_ = rad < 0 ? -m : m;
    centre_ = Uint128(static_cast<std::int64_t>(centre)) << kS;
    d_ = (Uint128(m) << 5) + (Uint128(1) << (kS - 48));
  }

  // For approx 2^-62 within 2^-58 of the true value.
  bool operator()(std::int64_t approx) const {
    const Uint128 x = quick_words::signed_product(approx, m_) + centre_;
    const std::uint64_t lo = floor_shifted(x - d_);
    const std::uint64_t hi = floor_shifted(x + d_);
    const std::uint64_t u = lo & 0xFFFF;
    return applies_ && u > static_cast<std::uint64_t>(last_) && u + (hi - lo) + 1 <= 0xFFFF;
  }

 private:
  static constexpr int kS = 52;
  // The low 64 bits of floor(v 2^-52), v in two's complement.
  static std::uint64_t floor_shifted(const Uint128& v) { return v.high() << (64 - kS) | v.low() >> kS; }

  bool applies_ = false;
  int last_ = 0;
  std::int64_t m_ = 0;
  Uint128 centre_;
  Uint128 d_;
};

// The entry from a pixel's quick sin and cos at rad, |rad| <= 2^63 - 2^12,
// where they decide it: a source on the picture, or the off-screen marker.
inline bool quick_entry(const QuickSinCos& v, double rad, std::uint16_t& entry) {
  const QuickCoordinate nx = quick_coordinate(v.cos, rad, kCentreColumn, kWidth - 1);
  if (nx.offscreen) {
    entry = kOffscreen;
    return true;
  }
  if (!nx.decided) return false;
  const QuickCoordinate ny = quick_coordinate(v.sin, rad, kCentreRow, kHeight - 1);
  if (ny.offscreen) {
    entry = kOffscreen;
    return true;
  }
  if (!ny.decided) return false;
  entry = entry_of(nx.value, ny.value);
  return true;
}

}  // namespace swirl
