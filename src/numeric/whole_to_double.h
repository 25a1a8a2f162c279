// Whole numbers converted to double through their bits, for steps taken
// for every pair of distances: the stored-angle tier's sum of squares and
// the software quotient's significands. WebAssembly's conversion
// instruction, as V8 lowers it, merges into a scratch register that every
// conversion back to an integer (its check of range) also writes: each
// conversion then waits for the last conversion back before it, which
// chains the steps of one pair to those of the pair before, where they
// could overlap.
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

}  // namespace swirl
