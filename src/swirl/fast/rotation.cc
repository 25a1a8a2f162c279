// The rotation tier: the rotation form of the mapping in double precision,
// its error bound, and the pass over the quadrant of distances that decides
// almost every entry with the kernel of rotation_entries.h.
#include "swirl/fast/rotation.h"

#include <cmath>

#include "numeric/sin_cos_medium.h"
#include "numeric/sin_cos_small.h"
#include "swirl/fast/rotation_entries.h"

namespace swirl {

// The rotation form.
//
// Writing A = atan2(oy, ox), r = sqrt(s) with s = ox^2 + oy^2, and
// q = rad / cang, the source column is cos(A + q) * rad + 160, and
// cos(A + q) = (ox cos q - oy sin q) / r, sin(A + q) = (oy cos q + ox sin q) / r.
// So with a = (rad / r) cos q and b = (rad / r) sin q, which depend on s
// alone, the source is
//   column = ox * a - oy * b + 160,   row = oy * a + ox * b + 100,
// with no atan2 and one sine and cosine for the four pixels (+-ox, +-oy).
//
// Error bound. Let eps = 2^-53, Rad = r + |crad| (at least |rad|) and
// M = Rad + r + 1. The premises: the exact mapping's sqrt, atan2, sin and
// cos are correctly rounded to 64 bits; double sqrt is correctly rounded;
// sin_cos_half, used for a row whose |q| are all at most 1/2, is within
// 0.7 eps (proofs/sin_cos_half.g), sin_cos_small, used for one whose |q|
// are at most 1, within 1.35 eps (proofs/sin_cos_small.g), sin_cos_medium,
// used for the others' |q| <= 2^20, within 1.72 eps
// (proofs/sin_cos_medium.g), and the C
// library's double sin and cos, used beyond, within 1 ulp (glibc's
// published bound): all within 2 eps for |result| <= 1. Then
// proofs/rotation_row.g, every operation of both rounded as the code does
// it (x87 format in the mapping, binary64 here), proves that the mapping's
// column before its truncation, X_exact, and 160 + t, t the tier's
// ox a - oy b, differ by at most
//   0.751 A1 + 0.374 A2 + 0.159 A3, where A1 = 4 eps Rad (pi + Rad / |cang|),
//   A2 = 8 eps Rad M / |cang|, A3 = 120 eps M,
// in all under 0.76 e, e the bound of make_ring_row (its constants below,
// A1 to A3 its first three terms); the same for the rows with 100. So where
// t lies further than e from every integer, X_exact truncates to the same
// integer as 160 + t. The bound applies while no value overflows or is
// NaN, which the eligibility test ensures.
namespace {

constexpr double kEps = 0x1p-53;
constexpr double kPi = 3.14159265358979323846;

// The bound e = kMargin eps (|rad| (kAngle (pi + |q|) + kOffset M / |cang|)
// + kRadius M + kCentres), |rad| and |q| taken at Rad and Rad / |cang|. Its
// first three terms are A1 to A3 above, which proofs/rotation_row.g shows
// cover the error with factors 0.751, 0.374 and 0.159 to spare; the rest
// of the margin takes in the roundings of e itself (a few eps relative),
// of h (2^-54), of the kernel's distance to the floor (2^-54,
// rotation_entries.cc) and of the row's largest r and |rad|. The last term
// covers nothing the script needs.
constexpr double kMargin = 2.0;
constexpr double kAngle = 2.0;      // A1: the error at most 0.751 of it
constexpr double kOffset = 4.0;     // A2: at most 0.374 of it
constexpr double kRadius = 60.0;    // A3: at most 0.159 of it
constexpr double kCentres = 170.0;  // not needed by the proof

// Beyond this the bound is not trusted at all (a huge q): nothing is decided.
constexpr double kLargestBound = 1e-3;

// With WebAssembly's 128-bit vectors a loop of the coefficients takes two
// vectors of two pairs instead of one, so that the series' chains of
// dependent steps interleave (an eighth less time for 400 2000000 in node,
// whose sines take the reduction). Natively the vectors are wider already.
//
// There the loop also takes each lane's root and quotients kSkew lanes
// ahead of its series: a lane's steps form one chain of dependent steps (the
// root, the quotient, then the series), too long for the engine's
// processors to overlap with the next lanes' chains, while a root and two
// quotients beside an unrelated series can run at once (a sixth less time
// for the default in node). Natively kSkew is 0, each lane's steps in
// turn: skewed there, 400 2000000 took three times as long.
#if defined(__wasm_simd128__)
#define SWIRL_RING_LANES _Pragma("clang loop vectorize_width(2) interleave_count(2)")
constexpr int kSkew = 16;
#else
#define SWIRL_RING_LANES
constexpr int kSkew = 0;
#endif

// In WebAssembly the sines' constants reach the coefficient loop as a copy
// the compiler must load, not as constants. Chromium's engine rebuilds a
// vector constant at each use inside a loop (three instructions, for about
// twenty constants in the loop of 400 2000000), where a loaded value stays
// in a register or in its stack frame; node's engine keeps constants in
// its stack frame either way. The empty asm statement tells the compiler
// the copy may have changed. Natively nothing is concealed: the copy folds
// back into the constants.
template <typename T>
void conceal([[maybe_unused]] T& value) {
#if defined(__wasm__)
  __asm__ volatile("" : : "r"(&value) : "memory");
#endif
}

// One quadrant row's coefficients and bound (RingRow). A coordinate t is
// decided when |frac(t) - 1/2| < h, that is when it lies further than e from
// both integers around it; h is rounded, by at most 2^-54, far inside the
// margin of e. The bound e increases with r, |rad| and |q| = |rad| / |cang|,
// and so does its evaluation, every operation being monotonic; so e taken at
// the row's largest r (ax = 160) and at |rad| <= r + |crad| holds for every
// pair of the row, whose computed r and |rad| are no larger. The loops are
// free of branches and calls so that they vectorize; the rare |q| > 2^20
// are redone with the C library's sine and cosine afterwards.
__attribute__((always_inline)) inline void ring_row(int ay, const Params& p, RingRow& row) {
  const double cang = p.cang;
  const double crad = p.crad;
  const double ay2 = static_cast<double>(ay * ay);

  const double r_max = std::sqrt(160.0 * 160.0 + ay2);
  const double rad_max = r_max + std::fabs(crad);
  const double q_max = rad_max / std::fabs(cang);
  const double m = rad_max + r_max + 1.0;
  const double e = kMargin * kEps *
                   (rad_max * (kAngle * (kPi + q_max) + kOffset * m / std::fabs(cang)) + kRadius * m + kCentres);
  row.h = e < kLargestBound ? 0.5 - e : -1.0;  // h < 0 decides nothing

  double q[kLanes];
  double k[kLanes];
  double* const a = row.a;
  double* const b = row.b;
  row.ay = ay;
  const auto quotients = [&](int i) {
    const double ax = kDistance[i];
    // s = 0 (the centre) is never used; s = 1 there only keeps it finite.
    const double s = ax * ax + ay2;  // exact
    const double r = std::sqrt(s > 0.0 ? s : 1.0);
    const double rad = r + crad;
    q[i] = rad / cang;
    k[i] = rad / r;
  };
  const auto coefficients = [&](auto sin_cos) {
    const auto series_of = [&](int i) {
      double sn;
      double cs;
      sin_cos(q[i], sn, cs);
      a[i] = k[i] * cs;
      b[i] = k[i] * sn;
    };
    for (int i = 0; i < kSkew; ++i) quotients(i);
    SWIRL_RING_LANES
    for (int i = kSkew; i < kLanes; ++i) {
      quotients(i);
      series_of(i - kSkew);
    }
    for (int i = kLanes - kSkew; i < kLanes; ++i) series_of(i);
  };
  // No |q| exceeds q_max, as no |rad| exceeds rad_max, rounding being
  // monotonic: mostly the row needs no reduction and no second look.
  MediumConstants constants = kMediumConstants;
  conceal(constants);
  if (q_max <= 0.5) {
    coefficients([&](double x, double& sn, double& cs) { sin_cos_half(x, sn, cs, constants.series); });
  } else if (q_max <= 1.0) {
    coefficients([&](double x, double& sn, double& cs) { sin_cos_small(x, sn, cs, constants.series); });
  } else {
    coefficients([&](double x, double& sn, double& cs) { sin_cos_medium(x, sn, cs, constants); });
  }
  for (int i = 0; !(q_max <= kMediumAngle) && i < kLanes; ++i) {
    if (!(std::fabs(q[i]) <= kMediumAngle)) {
      // An infinite q has an infinite bound: the row is left undecided,
      // and finite coefficients keep the coordinates finite meanwhile.
      const bool usable = row.h >= 0.0;
      a[i] = usable ? k[i] * std::cos(q[i]) : 0.0;
      b[i] = usable ? k[i] * std::sin(q[i]) : 0.0;
    }
  }
}

// The one body, inlined into each copy (cpu_features.h).
void ring_row_plain(int ay, const Params& p, RingRow& row) { ring_row(ay, p, row); }

#if defined(SWIRL_X86_KERNELS)
SWIRL_TARGET_AVX2 void ring_row_avx2(int ay, const Params& p, RingRow& row) { ring_row(ay, p, row); }
SWIRL_TARGET_AVX512 void ring_row_avx512(int ay, const Params& p, RingRow& row) { ring_row(ay, p, row); }
#endif

// vectors is unused where the x86 kernels are not built (WebAssembly, ARM).
void make_ring_row(int ay, const Params& p, RingRow& row, [[maybe_unused]] Vectors vectors) {
#if defined(SWIRL_X86_KERNELS)
  if (vectors == Vectors::avx512) return ring_row_avx512(ay, p, row);
  if (vectors == Vectors::avx2) return ring_row_avx2(ay, p, row);
#endif
  ring_row_plain(ay, p, row);
}

}  // namespace

// No fault is possible but the overflow of a huge rad / cang, which leaves
// every entry undecided (cang is neither 0 nor NaN, crad finite and
// moderate), and every source coordinate is finite and below 2^31 in size, as the
// kernel needs: |ox a - oy b| is |rad cos(A + q)| but for roundings, and
// |rad| at most 189 + 2^30.
bool rotation_tier_applies(const Params& p) {
  return std::isfinite(p.crad) && std::fabs(p.crad) <= 0x1p30 && !std::isnan(p.cang) && p.cang != 0.0;
}

namespace {

// Lists the entries of one pair that are not decided (bit i of decided for
// lane i) for the exact mapping; the centre always, as it carries an angle.
// Columns run to 159 and rows to 99 only; a zero distance has one sign.
void list_undecided(int ax, int ay, int decided, std::vector<int>& undecided) {
  if (ax == 0 && ay == 0) {
    undecided.push_back(entry_index(kCentreColumn, kCentreRow));
    return;
  }
  const int index[4] = {entry_index(160 + ax, 100 + ay), entry_index(160 + ax, 100 - ay),
                        entry_index(160 - ax, 100 + ay), entry_index(160 - ax, 100 - ay)};
  const bool use[4] = {ax <= 159 && ay <= 99, ax <= 159 && ay >= 1, ax >= 1 && ay <= 99, ax >= 1 && ay >= 1};
  for (int i = 0; i < 4; ++i) {
    if (use[i] && !(decided >> i & 1)) undecided.push_back(index[i]);
  }
}

// Forty entries of a plane's row from a run of lanes, ascending or
// descending from the first. The table and the row's entries never
// overlap, and saying so lets the compilers copy in vectors. The ascending
// loop is a memcpy to the compilers; in WebAssembly that becomes a call of
// the C library's copy, a general loop for any size (a twentieth of the
// default's time in node), where a copy of known size can stay inline.
void copy_ascending(const std::uint16_t* __restrict from, std::uint16_t* __restrict to) {
#if defined(__wasm__)
  __builtin_memcpy_inline(to, from, 40 * sizeof *to);
#else
  for (int k = 0; k < 40; ++k) to[k] = from[k];
#endif
}
void copy_descending(const std::uint16_t* __restrict from, std::uint16_t* __restrict to) {
  for (int k = 0; k < 40; ++k) to[k] = from[-k];
}

// The quadrant of distances (|ox|, |oy|), row by row: each pair once, for
// its up to four pixels, the kernel over a whole row, then each plane's row
// copied from its runs of lanes, then the list of what is not decided.
void quadrant_rows(const Params& params, Table& table, std::vector<int>& undecided, Vectors vectors) {
  std::uint16_t* const out = table.data();
  RingRow ring;
  RowEntries row;
  for (int ay = 0; ay <= 100; ++ay) {
    make_ring_row(ay, params, ring, vectors);
    if (ay == 0 && ring.h < 0.0) {
      // The bound grows with the row's largest radius, so a first row that
      // it leaves undecided means every row: all go on, pair by pair.
      undecided.reserve(kEntries);
      for (int y = 0; y <= 100; ++y) {
        for (int x = 0; x <= 160; ++x) list_undecided(x, y, 0, undecided);
      }
      return;
    }
    row_entries(ring, row, vectors);
    const int below = (100 + ay) * kPlaneColumns;
    const int above = (100 - ay) * kPlaneColumns;
    // Plane j holds the columns 4k + j: 160 - ax for ax = 160 - 4k - j,
    // k = 0 to 39, then 160 + ax for ax = 4k + j. Columns run to 159 and
    // rows to 99 only.
    for (int j = 0; j < kPlanes; ++j) {
      const int right = kGroupStart[j];
      const int left = kGroupStart[(kPlanes - j) % kPlanes] + (j == 0 ? 40 : 39);  // ax = 160 - j
      std::uint16_t* const plane = out + j * kPlaneEntries;
      if (ay <= 99) {
        std::uint16_t* const dst = plane + below;
        copy_descending(row.entry[2] + left, dst);
        copy_ascending(row.entry[0] + right, dst + 40);
      }
      if (ay >= 1) {
        std::uint16_t* const dst = plane + above;
        copy_descending(row.entry[3] + left, dst);
        copy_ascending(row.entry[1] + right, dst + 40);
      }
    }
    int all = 0xF;
    for (int i = 0; i < kLanes; ++i) all &= row.decided[i];
    if (all == 0xF && ay != 0) continue;
    for (int i = 0; i < kLanes; ++i) {
      const int ax = lane_distance(i);
      if (row.decided[i] != 0xF || (ax == 0 && ay == 0)) list_undecided(ax, ay, row.decided[i], undecided);
    }
    // A first row that leaves much undecided (a twist too small to move
    // any source off the integers, say) leaves as much in every row: room
    // for all at once spares the list its growing copies.
    if (ay == 0 && undecided.size() > 64) undecided.reserve(kEntries);
  }
}

}  // namespace

void rotation_tier(const Params& params, Table& table, std::vector<int>& undecided, Vectors vectors) {
  quadrant_rows(params, table, undecided, vectors);
}

}  // namespace swirl
