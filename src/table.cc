// Generation of the whole table in file order: the exact reference, and the
// fast evaluation that decides almost every entry in double precision.
#include "table.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "table_file.h"

namespace swirl {

TableOutcome make_table_exact(const Params& params, Table& table, const RowHook& on_row) {
  Mapping map(params);
  int index = 0;
  for (std::uint16_t plane = 0; plane < kPlanes; ++plane) {
    for (std::uint16_t y = 0; y < kHeight; ++y) {
      if (on_row) on_row(plane, y);
      for (std::uint16_t x = plane; x < kWidth; x += kPlanes) {
        const Result r = map(x, y);
        if (r.fault != Fault::none) return {r.fault, index, index};
        table[static_cast<std::size_t>(index++)] = r.noff;
      }
    }
  }
  return {Fault::none, kEntries, kEntries};
}

// The fast evaluation.
//
// Writing A = atan2(oy, ox), r = sqrt(s) with s = ox^2 + oy^2, and
// q = rad / cang, the source column is cos(A + q) * rad + 160, and
// cos(A + q) = (ox cos q - oy sin q) / r, sin(A + q) = (oy cos q + ox sin q) / r.
// So with a = (rad / r) cos q and b = (rad / r) sin q, which depend on s
// alone, the source is
//   column = ox * a - oy * b + 160,   row = oy * a + ox * b + 100,
// with no atan2 and one sine and cosine for the four pixels (+-ox, +-oy).
//
// Error bound. Let eps = 2^-53 and X* the column from the true values of r,
// rad = r + crad, q and A. Using that sqrt is correctly rounded, that the C
// library's sin and cos (double) and sinl, cosl and atan2l (extended) are
// within 1 ulp, hence 2 eps absolute for |result| <= 1, that sin_cos_small
// below is within 32 eps, and one rounding per operation elsewhere
// (extended: 2^-64 relative, below eps / 2048):
//  - the exact mapping rounds rad (eps |rad| + 2^-63 r), ang (eps |ang|,
//    |ang| <= pi + |q|), and hence q by the rad error over |cang|; its cosl,
//    product and sum add 2^-62 (|rad| + |X|). So
//      |X_exact - X*| <= |rad| (eps (pi + |q|) + 1.01 eps M / |cang|) + eps (M + 170);
//  - the double evaluation rounds r, rad (eps (r + |rad|)), q (eps |q| plus
//    the rad error over |cang|), sin and cos (32 eps each, times |ox| + |oy|
//    <= 1.42 r and |rad| / r), rad / r and the products and sums (at most
//    7.1 eps |rad| + eps (2 |rad| + 160) in all):
//      |X_fast - X*| <= |rad| (eps |q| + 1.01 eps M / |cang|) + eps (56 M + 170),
// where M = |rad| + r + 1 >= r + |rad|. The same holds for the row with 100.
// Their sum is below the bound e of make_ring_row, which doubles it again for
// margin and covers the rounding of the checks themselves. If X_fast lies
// further than e from every integer, X_exact truncates to the same integer.
// The bound applies while no value overflows or is NaN, which the
// eligibility test ensures.
namespace {

constexpr double kEps = 0x1p-53;
constexpr double kPi = 3.14159265358979323846;

// sin q and cos q for |q| <= 1 by their Taylor series, through the terms in
// q^17 and q^18; the remainders are below 1e-17. Horner's rule in z = q^2
// over coefficients whose magnitudes sum to at most cosh 1 < 1.55, with at
// most 19 roundings, errs by at most 19 * 1.55 eps + 2 eps < 32 eps.
void sin_cos_small(double q, double& sn, double& cs) {
  const double z = q * q;
  double ps = 1.0 / 355687428096000.0;  // 1/17!
  ps = ps * z - 1.0 / 1307674368000.0;  // 1/15!
  ps = ps * z + 1.0 / 6227020800.0;     // 1/13!
  ps = ps * z - 1.0 / 39916800.0;       // 1/11!
  ps = ps * z + 1.0 / 362880.0;         // 1/9!
  ps = ps * z - 1.0 / 5040.0;           // 1/7!
  ps = ps * z + 1.0 / 120.0;            // 1/5!
  ps = ps * z - 1.0 / 6.0;              // 1/3!
  sn = q + q * (ps * z);
  double pc = 1.0 / 6402373705728000.0;  // 1/18!
  pc = pc * z - 1.0 / 20922789888000.0;  // 1/16!
  pc = pc * z + 1.0 / 87178291200.0;     // 1/14!
  pc = pc * z - 1.0 / 479001600.0;       // 1/12!
  pc = pc * z + 1.0 / 3628800.0;         // 1/10!
  pc = pc * z - 1.0 / 40320.0;           // 1/8!
  pc = pc * z + 1.0 / 720.0;             // 1/6!
  pc = pc * z - 1.0 / 24.0;              // 1/4!
  pc = pc * z + 0.5;                     // 1/2!
  cs = 1.0 - pc * z;
}

// For the distances (ax, ay), ax = 0 to 160, of one quadrant row: the
// products u = ax a, v = ay b, w = ay a and z = ax b of the rotation-and-scale
// coefficients a and b, and h = 1/2 - e for the error
// bound e: a coordinate v is certain when |frac(v) - 1/2| < h, that is when
// it lies further than e from both integers around it. (h is rounded, by at
// most 2^-54, far inside the margin of e.) The loops are free of branches
// and calls so that they vectorize; the rare |q| > 1 are redone with the C
// library's sine and cosine afterwards.
struct RingRow {
  double u[161];
  double v[161];
  double w[161];
  double z[161];
  double h[161];
};

void make_ring_row(int ay, const Params& p, RingRow& row) {
  const double cang = p.cang;
  const double crad = p.crad;
  const double inv_abs_cang = 1.0 / std::fabs(cang);  // only in the bound, which has margin for it
  const double ay2 = static_cast<double>(ay * ay);
  double q[161];
  double k[161];
  double a[161];
  double b[161];
  for (int ax = 0; ax <= 160; ++ax) {
    // s = 0 (the centre) is never used; s = 1 there only keeps it finite.
    const double s = static_cast<double>(ax) * ax + ay2;  // exact
    const double r = std::sqrt(s > 0.0 ? s : 1.0);
    const double rad = r + crad;
    q[ax] = rad / cang;
    k[ax] = rad / r;
    const double m = std::fabs(rad) + r + 1.0;
    const double e =
        2.0 * kEps * (std::fabs(rad) * (2.0 * (kPi + std::fabs(q[ax])) + 4.0 * m * inv_abs_cang) + 60.0 * m + 170.0);
    // Beyond 1e-3 (a huge q) the bound is not trusted at all: h < 0 decides nothing.
    row.h[ax] = e < 1e-3 ? 0.5 - e : -1.0;
    double sn;
    double cs;
    sin_cos_small(q[ax], sn, cs);
    a[ax] = k[ax] * cs;
    b[ax] = k[ax] * sn;
  }
  for (int ax = 0; ax <= 160; ++ax) {
    if (!(std::fabs(q[ax]) <= 1.0)) {
      // An infinite q has an infinite bound: the entry is left undecided,
      // and finite coefficients keep the coordinates finite meanwhile.
      const bool usable = row.h[ax] >= 0.0;
      a[ax] = usable ? k[ax] * std::cos(q[ax]) : 0.0;
      b[ax] = usable ? k[ax] * std::sin(q[ax]) : 0.0;
    }
  }
  for (int ax = 0; ax <= 160; ++ax) {
    row.u[ax] = ax * a[ax];
    row.v[ax] = ay * b[ax];
    row.w[ax] = ay * a[ax];
    row.z[ax] = ax * b[ax];
  }
}

// Parameters under which the double evaluation can decide entries: no fault
// is possible (cang is neither 0 nor NaN, crad finite and moderate) and every
// source coordinate is finite and below 2^21 in size: |ox a - oy b| is at
// most (|rad| / r) r, and |rad| at most 189 + 2^20.
bool fast_eligible(const Params& p) {
  return std::isfinite(p.crad) && std::fabs(p.crad) <= 0x1p20 && !std::isnan(p.cang) && p.cang != 0.0;
}

// The floors of the two lanes of t, finite and below 2^21 in size, into the
// low two lanes of f; bit i of the result is set when lane i is certain: it
// lies further than e from every integer, that is |frac - 1/2| < h with
// h = 1/2 - e, frac being the distance to the truncation. The conversion is
// exact, and so are frac and frac - 1/2 (multiples of the last place of t,
// below 1 in size). The floor is taken as exact only where the lane is
// certain, hence not an integer.
int floor2(__m128d t, __m128d hh, __m128i& f) {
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

// The entries of the four pixels (ox, oy) = (+-ax, +-ay) of one pair of
// distances, in lanes 0 (+ax, +ay), 1 (+ax, -ay), 2 (-ax, +ay), 3 (-ax, -ay),
// from u = ax a, v = ay b, w = ay a and z = ax b. Their source offsets,
// ox a - oy b and oy a + ox b, are the same products with signs flipped, so
// with p = u - v, q = u + v, r = w + z and s = w - z the columns are 160 + p,
// 160 + q, 160 - q, 160 - p and the rows 100 + r, 100 - s, 100 + s, 100 - r.
// For t further than e from every integer, 160 + t truncates to 160 + F(t)
// where that is >= 0 and to 160 + F(t) + 1 below, with F = floor and
// F(-t) = -F(t) - 1, the bitwise complement of F(t). So four floors decide
// all eight coordinates. (This skips the rounding of the centre additions,
// which the bound allows for but need not happen.) Bit i of certain is set
// when lane i is decided. Free of branches: whether a source is off-screen
// is data, not a predictable path.
struct FourEntries {
  __m128i noff;  // four 32-bit lanes; entry i is 16-bit word 2 i
  int certain;
};

FourEntries four_entries(double u, double v, double w, double z, double h) {
  const __m128d hh = _mm_set1_pd(h);
  __m128i fpq;
  __m128i frs;
  const int cpq = floor2(_mm_set_pd(u + v, u - v), hh, fpq);
  const int crs = floor2(_mm_set_pd(w - z, w + z), hh, frs);
  const __m128i f = _mm_unpacklo_epi64(fpq, frs);  // F(p), F(q), F(r), F(s)
  const __m128i fx = _mm_xor_si128(_mm_shuffle_epi32(f, _MM_SHUFFLE(0, 1, 1, 0)), _mm_set_epi32(-1, -1, 0, 0));
  const __m128i fy = _mm_xor_si128(_mm_shuffle_epi32(f, _MM_SHUFFLE(2, 3, 3, 2)), _mm_set_epi32(-1, 0, -1, 0));
  // Truncation toward zero, then the low 16 bits read as a signed number.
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
  // Lanes 0 and 3 use p and r, lanes 1 and 2 use q and s.
  const int both = cpq & crs;
  return {entry, (both & 1) * 0x9 | (both >> 1 & 1) * 0x6};
}

// The quadrant of distances (|ox|, |oy|), row by row: each pair once, for
// its up to four pixels. Entries the bound cannot decide are listed in
// undecided for the exact mapping.
void fast_rows(const Params& params, Table& table, std::vector<int>& undecided) {
  // Where columns 160 + ax and 160 - ax fall in the file, and rows 100 + ay.
  unsigned right[161];
  unsigned left[161];
  for (unsigned ax = 0; ax <= 160; ++ax) {
    right[ax] = ((160 + ax) % kPlanes) * kHeight * kPlaneColumns + (160 + ax) / kPlanes;
    left[ax] = ((160 - ax) % kPlanes) * kHeight * kPlaneColumns + (160 - ax) / kPlanes;
  }
  std::uint16_t* const out = table.data();
  RingRow ring;
  for (int ay = 0; ay <= 100; ++ay) {
    make_ring_row(ay, params, ring);
    const unsigned below = static_cast<unsigned>(100 + ay) * kPlaneColumns;
    const unsigned above = static_cast<unsigned>(100 - ay) * kPlaneColumns;
    for (int ax = 0; ax <= 160; ++ax) {
      if (ax == 0 && ay == 0) {
        undecided.push_back(entry_index(160, 100));  // the centre carries an angle
        continue;
      }
      const FourEntries four = four_entries(ring.u[ax], ring.v[ax], ring.w[ax], ring.z[ax], ring.h[ax]);
      const unsigned index[4] = {right[ax] + below, right[ax] + above, left[ax] + below, left[ax] + above};
      if (ax >= 1 && ax <= 159 && ay >= 1 && ay <= 99 && four.certain == 0xF) {  // the usual case
        out[index[0]] = static_cast<std::uint16_t>(_mm_extract_epi16(four.noff, 0));
        out[index[1]] = static_cast<std::uint16_t>(_mm_extract_epi16(four.noff, 2));
        out[index[2]] = static_cast<std::uint16_t>(_mm_extract_epi16(four.noff, 4));
        out[index[3]] = static_cast<std::uint16_t>(_mm_extract_epi16(four.noff, 6));
        continue;
      }
      alignas(16) std::uint16_t noff[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(noff), four.noff);
      // Columns run to 159 and rows to 99 only; a zero distance has one sign.
      const bool use[4] = {ax <= 159 && ay <= 99, ax <= 159 && ay >= 1, ax >= 1 && ay <= 99, ax >= 1 && ay >= 1};
      for (int i = 0; i < 4; ++i) {
        if (!use[i]) continue;
        out[index[i]] = noff[2 * i];  // the low half of lane i (little-endian lanes)
        if (!(four.certain >> i & 1)) undecided.push_back(static_cast<int>(index[i]));
      }
    }
  }
}

}  // namespace

TableOutcome make_table(const Params& params, Table& table, const RowHook& on_row) {
  if (!fast_eligible(params)) return make_table_exact(params, table, on_row);

  // One thread: starting more costs a whole run more than they save.
  std::vector<int> undecided;
  fast_rows(params, table, undecided);

  // The rest in file order, so that a fault, should one occur, is the first.
  std::sort(undecided.begin(), undecided.end());
  TableOutcome out;
  out.exact = static_cast<int>(undecided.size());
  Mapping exact(params);
  for (int index : undecided) {
    const auto x = static_cast<std::uint16_t>(entry_column(index));
    const auto y = static_cast<std::uint16_t>(entry_row(index));
    if (x == 160 && y == 100) exact(x - kPlanes, y);  // the angle it carries
    const Result r = exact(x, y);
    if (r.fault != Fault::none) {
      out.fault = r.fault;
      out.index = index;
      break;
    }
    table[static_cast<std::size_t>(index)] = r.noff;
  }

  // The whole table takes far less than a millisecond here, so the rows are
  // reported after it, in order, up to the row where generation stopped.
  if (on_row) {
    const int last = out.fault == Fault::none ? kEntries - 1 : out.index;
    for (int i = 0; i <= last; i += kPlaneColumns) on_row(i / (kHeight * kPlaneColumns), entry_row(i));
  }
  return out;
}

}  // namespace swirl
