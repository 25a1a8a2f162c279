// Whole numbers converted to double and doubles to whole numbers through
// their bits, for steps taken for every pair of distances: the
// stored-angle tier's sum of squares, the software quotient's significands
// and its two whole parts, the software root's whole part and the
// directions' rounding. WebAssembly's conversion instruction, as V8 lowers
// it, merges into a scratch register that every conversion back to an
// integer (its check of range) also writes: each conversion then waits for
// the last conversion back before it, which chains the steps of one pair
// to those of the pair before, where they could overlap. A conversion back
// is itself five instructions there (a truncation, the conversion, the
// converse and a comparison of the two, a test), against one natively.
#pragma once

#include <cstdint>
#include <cstring>

namespace swirl {

// v exactly, for |v| < 2^51: 1.5 2^52 + v, whose last place is 1, has
// the bits of 1.5 2^52 plus v.
inline double small_whole_to_double(std::int64_t v) {
  const std::uint64_t bits = 0x4338000000000000u + static_cast<std::uint64_t>(v);
  double d = 0.0;
  std::memcpy(&d, &bits, sizeof d);
  return d - 0x1.8p52;
}

// v exactly, for v in [2^52, 2^53): the bits of 2^52 plus v - 2^52.
inline double binade52_to_double(std::uint64_t v) {
  const std::uint64_t bits = v + 0x4320000000000000u;
  double d = 0.0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The whole number nearest t, ties to even, for |t| < 2^51: 1.5 2^52 + t
// rounds to it (its last place is 1) and has the bits of 1.5 2^52 plus it.
inline std::int64_t small_nearest_whole(double t) {
  const double big = t + 0x1.8p52;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &big, sizeof bits);
  return static_cast<std::int64_t>(bits - 0x4338000000000000u);
}

// floor(t) for |t| < 2^51: the whole number nearest, less one where that
// lies above t (both sides exact doubles).
inline std::int64_t small_floor(double t) {
  const std::int64_t n = small_nearest_whole(t);
  return n - ((t + 0x1.8p52) - 0x1.8p52 > t ? 1 : 0);
}

// floor(p) for p in [2^51, 2^54): the significand M in [2^52, 2^53) with
// its exponent E from 51 to 53, M 2^(E - 52) = (2 M) >> (53 - E).
inline std::uint64_t floor_around_2_52(double p) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &p, sizeof bits);
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  return (significand << 1) >> (1076 - (bits >> 52));
}

}  // namespace swirl
