// The rotation tier's kernel: four floors per pair of distances decide its
// four pixels' eight coordinates, a whole quadrant row at a time.
#include "swirl/fast/rotation_entries.h"

#include <cmath>
#include <cstring>

#include "swirl/fast/cpu_features.h"

namespace swirl {

// The source offsets ox a - oy b and oy a + ox b are the products with signs
// flipped, so with p = u - v, q = u + v, r = w + z and s = w - z the columns
// are 160 + p, 160 + q, 160 - q, 160 - p and the rows 100 + r, 100 - s,
// 100 + s, 100 - r. For t further than e from every integer, 160 + t
// truncates to 160 + F(t) where that is >= 0 and to 160 + F(t) + 1 below,
// with F = floor and F(-t) = -F(t) - 1, the bitwise complement of F(t). So
// four floors decide all eight coordinates. (The centre additions are not
// rounded: proofs/rotation_row.g bounds the mapping's column against
// 160 + t itself, t the rounded u - v.) A value t is decided when
// |frac - 1/2| < h = 1/2 - e, frac = t - F(t) in [0, 1) its distance to
// the integer below. That difference is exact for t >= 0 (F(t) is 0 or
// within a factor 2 of t) and for t <= -1 (likewise); for -1 < t < 0 it is
// t + 1, rounded by at most 2^-54 where it is at least 1/2. The rounding of
// frac - 1/2 only moves it toward +-1/2, h being a double, so it never
// decides what the exact difference would not. So a decided t lies at least
// e - 2^-54 from every integer: e holds 340 eps that the bound of
// proofs/rotation_row.g does not need, 680 times that. The floor is taken
// as exact only where t is decided, hence not an integer.
//
// Free of branches and calls, so that the compiler runs the 161 pairs in
// vector lanes (AVX2 where the machine has it, WebAssembly's 128-bit
// vectors): whether a source is off-screen is data, not a predictable path.
// The floor becomes an integer by the sum F + 1.5 2^52, exact for a whole
// |F| <= 2^31 and holding F's two's complement in its low 32 bits: the
// vector conversion to 32-bit integers that WebAssembly's compilers do not
// emit, and there each scalar one is checked against overflow.
namespace {

// With WebAssembly's 128-bit vectors the compiler would run the floors'
// loop two pairs at a time, as many as a vector of doubles holds, and so
// leave the 32-bit floors at half the width of its vectors: four pairs at a
// time fill them. The natively wider copies fill theirs as they are. The
// entries' loop reads 32-bit floors, so the compiler would run it four
// lanes at a time too, its 16-bit vectors half full: eight fill them.
#if defined(__wasm_simd128__)
#define SWIRL_KERNEL_LANES _Pragma("clang loop vectorize_width(4) interleave_count(1)")
#define SWIRL_ENTRY_LANES _Pragma("clang loop vectorize_width(8) interleave_count(1)")
#else
#define SWIRL_KERNEL_LANES
#define SWIRL_ENTRY_LANES
#endif

// The kernel's one body, inlined into each copy (cpu_features.h).
__attribute__((always_inline)) inline void kernel(const RingRow& ring, RowEntries& out) {
  // The floor of t and whether t is decided.
  const auto floor_of = [](double t, double h, int& decided) {
    const double below = std::floor(t);
    decided = std::fabs((t - below) - 0.5) < h;
    const double shifted = below + 0x1.8p52;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  };
  // A source coordinate centre + F + (t's fraction) truncated toward zero,
  // modulo 2^16: centre + F where that is >= 0 and centre + F + 1 below.
  // Only F's low 16 bits and its order against -centre count, and F clamped
  // to 16 bits keeps that order: so the entries take 16-bit lanes, twice as
  // many a vector as 32-bit ones.
  const auto coordinate = [](std::uint16_t low, std::int16_t clamped, int centre) {
    return static_cast<std::uint16_t>(low + centre + (clamped < -centre));
  };
  // The entry of source column nx and row ny (as signed 16-bit numbers):
  // inside, nx + 320 ny < 64000 is the same modulo 2^16.
  const auto entry = [](std::uint16_t nx, std::uint16_t ny) {
    const bool inside = (nx < kWidth) & (ny < kHeight);
    return static_cast<std::uint16_t>(inside ? nx + kWidth * ny : kOffscreen);
  };
  const auto low = [](std::int32_t f) { return static_cast<std::uint16_t>(f & 0xFFFF); };
  const auto clamped = [](std::int32_t f) {
    return static_cast<std::int16_t>(f < -0x8000 ? -0x8000 : f > 0x7FFF ? 0x7FFF : f);
  };
  const double h = ring.h;
  std::int32_t* const fp = out.floor[0];
  std::int32_t* const fq = out.floor[1];
  std::int32_t* const fr = out.floor[2];
  std::int32_t* const fs = out.floor[3];
  // The floors, then the entries: two loops, each with fewer values live
  // than one loop of both (which in WebAssembly kept more vectors than the
  // engine has registers for). The products are formed where they are
  // summed, not stored by a loop of their own and read back.
  SWIRL_KERNEL_LANES
  for (int i = 0; i < kLanes; ++i) {
    const double u = kDistance[i] * ring.a[i];
    const double v = ring.ay * ring.b[i];
    const double w = ring.ay * ring.a[i];
    const double z = kDistance[i] * ring.b[i];
    int sp = 0, sq = 0, sr = 0, ss = 0;
    fp[i] = floor_of(u - v, h, sp);
    fq[i] = floor_of(u + v, h, sq);
    fr[i] = floor_of(w + z, h, sr);
    fs[i] = floor_of(w - z, h, ss);
    out.decided[i] = (sp & sr) * 0x9 | (sq & ss) * 0x6;
  }
  SWIRL_ENTRY_LANES
  for (int i = 0; i < kLanes; ++i) {
    // The columns 160 + p, 160 + q, 160 - q, 160 - p and the rows 100 + r,
    // 100 - s, 100 + s, 100 - r, from F(-t) = ~F(t) (whose low bits and
    // clamp are those of F(t) complemented).
    const std::uint16_t lp = low(fp[i]), lq = low(fq[i]), lr = low(fr[i]), ls = low(fs[i]);
    const std::int16_t cp = clamped(fp[i]), cq = clamped(fq[i]), cr = clamped(fr[i]), cs = clamped(fs[i]);
    const auto column = [&](std::uint16_t l, std::int16_t c) { return coordinate(l, c, kCentreColumn); };
    const auto row = [&](std::uint16_t l, std::int16_t c) { return coordinate(l, c, kCentreRow); };
    const auto complement16 = [](auto v) { return static_cast<decltype(v)>(~v); };
    out.entry[0][i] = entry(column(lp, cp), row(lr, cr));
    out.entry[1][i] = entry(column(lq, cq), row(complement16(ls), complement16(cs)));
    out.entry[2][i] = entry(column(complement16(lq), complement16(cq)), row(ls, cs));
    out.entry[3][i] = entry(column(complement16(lp), complement16(cp)), row(complement16(lr), complement16(cr)));
  }
}

void kernel_plain(const RingRow& ring, RowEntries& out) { kernel(ring, out); }

#if defined(SWIRL_X86_KERNELS)
SWIRL_TARGET_AVX2 void kernel_avx2(const RingRow& ring, RowEntries& out) { kernel(ring, out); }
SWIRL_TARGET_AVX512 void kernel_avx512(const RingRow& ring, RowEntries& out) { kernel(ring, out); }
#endif

}  // namespace

// vectors is unused where the x86 kernels are not built (WebAssembly, ARM).
void row_entries(const RingRow& ring, RowEntries& out, [[maybe_unused]] Vectors vectors) {
#if defined(SWIRL_X86_KERNELS)
  if (vectors == Vectors::avx512) return kernel_avx512(ring, out);
  if (vectors == Vectors::avx2) return kernel_avx2(ring, out);
#endif
  kernel_plain(ring, out);
}

}  // namespace swirl
