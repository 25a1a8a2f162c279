// The fast evaluation's kernel in SSE2: the entries of the four pixels
// (ox, oy) = (+-ax, +-ay) of one pair of distances, decided from the
// rotation-and-scale products of fast_table.cc, with a flag for each entry
// that the error bound decides. fast_table.cc holds the same in plain C++,
// over a whole row of pairs at once; both give the same bits.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "swirl_types.h"

namespace swirl {

// Entries in lanes 0 (+ax, +ay), 1 (+ax, -ay), 2 (-ax, +ay), 3 (-ax, -ay);
// bit i of certain is set when lane i is decided.
struct FourEntries {
  std::uint16_t noff[4];
  int certain;
};

// From u = ax a, v = ay b, w = ay a and z = ax b: the source offsets
// ox a - oy b and oy a + ox b are the same products with signs flipped, so
// with p = u - v, q = u + v, r = w + z and s = w - z the columns are 160 + p,
// 160 + q, 160 - q, 160 - p and the rows 100 + r, 100 - s, 100 + s, 100 - r.
// For t further than e from every integer, 160 + t truncates to 160 + F(t)
// where that is >= 0 and to 160 + F(t) + 1 below, with F = floor and
// F(-t) = -F(t) - 1, the bitwise complement of F(t). So four floors decide
// all eight coordinates. (This skips the rounding of the centre additions,
// which the bound allows for but need not happen.) A value t is certain when
// |frac(t) - 1/2| < h = 1/2 - e, frac being its distance to its truncation:
// t is finite and below 2^31 in size, so the conversion is exact and so are
// frac and frac - 1/2 (multiples of the last place of t, below 1 in size).
// The floor is taken as exact only where t is certain, hence not an integer.
// Free of branches: whether a source is off-screen is data, not a
// predictable path.
#if defined(__SSE2__)

// The floors of the two lanes of t into the low two lanes of f; bit i of
// the result is set when lane i is certain.
inline int floor2(__m128d t, __m128d hh, __m128i& f) {
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128i trunc = _mm_cvttpd_epi32(t);
  const __m128d frac = _mm_andnot_pd(sign, _mm_sub_pd(t, _mm_cvtepi32_pd(trunc)));
  const __m128d off = _mm_andnot_pd(sign, _mm_sub_pd(frac, _mm_set1_pd(0.5)));
  // Below zero the floor is one less than the truncation: add the all-ones
  // comparison masks, moved from 64-bit to 32-bit lanes.
  const __m128i negative =
      _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(t, _mm_setzero_pd())), _MM_SHUFFLE(3, 1, 2, 0));
  f = _mm_add_epi32(trunc, negative);
  return _mm_movemask_pd(_mm_cmplt_pd(off, hh));
}

inline FourEntries four_entries_sse2(double u, double v, double w, double z, double h) {
  const __m128d hh = _mm_set1_pd(h);
  __m128i fpq;
  __m128i frs;
  const int cpq = floor2(_mm_set_pd(u + v, u - v), hh, fpq);
  const int crs = floor2(_mm_set_pd(w - z, w + z), hh, frs);
  const __m128i f = _mm_unpacklo_epi64(fpq, frs);  // F(p), F(q), F(r), F(s)
  const __m128i fx = _mm_xor_si128(_mm_shuffle_epi32(f, _MM_SHUFFLE(0, 1, 1, 0)), _mm_set_epi32(-1, -1, 0, 0));
  const __m128i fy = _mm_xor_si128(_mm_shuffle_epi32(f, _MM_SHUFFLE(2, 3, 3, 2)), _mm_set_epi32(-1, 0, -1, 0));
  const auto coordinate = [](__m128i centre, __m128i ft) {
    const __m128i c = _mm_add_epi32(centre, ft);
    const __m128i t = _mm_sub_epi32(c, _mm_srai_epi32(c, 31));
    return _mm_srai_epi32(_mm_slli_epi32(t, 16), 16);
  };
  const __m128i nx = coordinate(_mm_set1_epi32(160), fx);
  const __m128i ny = coordinate(_mm_set1_epi32(100), fy);
  const __m128i inside = _mm_and_si128(
      _mm_and_si128(_mm_cmpgt_epi32(nx, _mm_set1_epi32(-1)), _mm_cmplt_epi32(nx, _mm_set1_epi32(kWidth))),
      _mm_and_si128(_mm_cmpgt_epi32(ny, _mm_set1_epi32(-1)), _mm_cmplt_epi32(ny, _mm_set1_epi32(kHeight))));
  const __m128i offset = _mm_add_epi32(nx, _mm_add_epi32(_mm_slli_epi32(ny, 8), _mm_slli_epi32(ny, 6)));  // 320 ny
  const __m128i entry =
      _mm_or_si128(_mm_and_si128(inside, offset), _mm_andnot_si128(inside, _mm_set1_epi32(kOffscreen)));
  const int both = cpq & crs;
  FourEntries out;
  out.noff[0] = static_cast<std::uint16_t>(_mm_extract_epi16(entry, 0));  // the low half of each 32-bit lane
  out.noff[1] = static_cast<std::uint16_t>(_mm_extract_epi16(entry, 2));
  out.noff[2] = static_cast<std::uint16_t>(_mm_extract_epi16(entry, 4));
  out.noff[3] = static_cast<std::uint16_t>(_mm_extract_epi16(entry, 6));
  out.certain = (both & 1) * 0x9 | (both >> 1 & 1) * 0x6;
  return out;
}

#endif

}  // namespace swirl
