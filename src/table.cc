// Generation of the whole table in file order: the exact reference, and the
// fast evaluation that decides almost every entry in double precision.
#include "table.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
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
// rotation-and-scale coefficients a and b, and h = 1/2 - e for the error
// bound e: a coordinate v is certain when |frac(v) - 1/2| < h, that is when
// it lies further than e from both integers around it. (h is rounded, by at
// most 2^-54, far inside the margin of e.) The loops are free of branches
// and calls so that they vectorize; the rare |q| > 1 are redone with the C
// library's sine and cosine afterwards.
struct RingRow {
  double a[161];
  double b[161];
  double h[161];
};

void make_ring_row(int ay, const Params& p, RingRow& row) {
  const double cang = p.cang;
  const double crad = p.crad;
  const double inv_abs_cang = 1.0 / std::fabs(cang);  // only in the bound, which has margin for it
  const double ay2 = static_cast<double>(ay * ay);
  double q[161];
  double k[161];
  for (int ax = 0; ax <= 160; ++ax) {
    // s = 0 (the centre) is never used; s = 1 there only keeps it finite.
    const double s = static_cast<double>(ax) * ax + ay2;  // exact
    const double r = std::sqrt(s > 0.0 ? s : 1.0);
    const double rad = r + crad;
    q[ax] = rad / cang;
    k[ax] = rad / r;
    const double m = std::fabs(rad) + r + 1.0;
    const double e = 2.0 * kEps *
                     (std::fabs(rad) * (2.0 * (kPi + std::fabs(q[ax])) + 4.0 * m * inv_abs_cang) + 60.0 * m + 170.0);
    // Beyond 1e-3 (a huge q) the bound is not trusted at all: h < 0 decides nothing.
    row.h[ax] = e < 1e-3 ? 0.5 - e : -1.0;
    double sn;
    double cs;
    sin_cos_small(q[ax], sn, cs);
    row.a[ax] = k[ax] * cs;
    row.b[ax] = k[ax] * sn;
  }
  for (int ax = 0; ax <= 160; ++ax) {
    if (!(std::fabs(q[ax]) <= 1.0)) {
      // An infinite q has an infinite bound: the entry is left undecided,
      // and finite coefficients keep the coordinates finite meanwhile.
      const bool usable = row.h[ax] >= 0.0;
      row.a[ax] = usable ? k[ax] * std::cos(q[ax]) : 0.0;
      row.b[ax] = usable ? k[ax] * std::sin(q[ax]) : 0.0;
    }
  }
}

// Parameters under which the double evaluation can decide entries: no fault
// is possible (cang is neither 0 nor NaN, crad finite and moderate) and every
// source coordinate is finite and below 2^21 in size (|rad| / r times a
// sine or cosine, times at most 160 + 100, plus 160).
bool fast_eligible(const Params& p) {
  return std::isfinite(p.crad) && std::fabs(p.crad) <= 0x1p20 && !std::isnan(p.cang) && p.cang != 0.0;
}

// Truncation of a source coordinate v known to within e, given h = 1/2 - e.
// Under fast_eligible every coordinate is finite and below 2^21 in size, so
// the conversion is defined; frac, v - trunc(v), is exact and so is
// frac - 1/2 (both multiples of the last place of v, below 1 in size).
// Written without branches: whether a source is off-screen is data, not a
// predictable path.
struct Coordinate {
  std::int16_t value;
  bool certain;
};

Coordinate truncate_certain(double v, double h) {
  const auto t = static_cast<std::int32_t>(v);
  const double frac = std::fabs(v - t);
  return {static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(t) & 0xFFFFu)),
          std::fabs(frac - 0.5) < h};
}

// Rows ay = first, first + step, ... of the quadrant of distances
// (|ox|, |oy|): each pair once, for its up to four pixels. Entries the bound
// cannot decide are listed in undecided for the exact mapping. Different
// rows write disjoint entries, so they can run side by side.
void fast_rows(const Params& params, Table& table, int first, int step, std::vector<int>& undecided) {
  RingRow ring;
  for (int ay = first; ay <= 100; ay += step) {
    make_ring_row(ay, params, ring);
    for (int ax = 0; ax <= 160; ++ax) {
      if (ax == 0 && ay == 0) {
        undecided.push_back(entry_index(160, 100));  // the centre carries an angle
        continue;
      }
      // Each pixel (ox, oy) = (sx ax, sy ay): its coordinates are the same
      // products with signs flipped, which round the same way.
      const double u = ax * ring.a[ax];
      const double v = ay * ring.b[ax];
      const double w = ay * ring.a[ax];
      const double z = ax * ring.b[ax];
      const double h = ring.h[ax];
      const auto put = [&](int ox, int oy, double column, double row) {
        const Coordinate nx = truncate_certain(column + 160.0, h);
        const Coordinate ny = truncate_certain(row + 100.0, h);
        const bool inside = (static_cast<unsigned>(nx.value) < kWidth) & (static_cast<unsigned>(ny.value) < kHeight);
        const auto x = static_cast<unsigned>(ox + 160);
        const auto y = static_cast<unsigned>(oy + 100);
        const auto index = static_cast<int>((x % kPlanes) * kHeight * kPlaneColumns + y * kPlaneColumns + x / kPlanes);
        table[static_cast<std::size_t>(index)] =
            inside ? static_cast<std::uint16_t>(nx.value + kWidth * ny.value) : kOffscreen;
        if (!(nx.certain & ny.certain)) undecided.push_back(index);
      };
      if (ax <= 159 && ay <= 99) put(ax, ay, u - v, w + z);
      if (ax <= 159 && ay >= 1) put(ax, -ay, u + v, -w + z);
      if (ax >= 1 && ay <= 99) put(-ax, ay, -u - v, w - z);
      if (ax >= 1 && ay >= 1) put(-ax, -ay, -u + v, -w - z);
    }
  }
}

// Up to four threads share the rows: enough to halve the time on two cores,
// and beyond four the cost of starting threads outweighs the rows they take.
int worker_count() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min(n, 4u));
}

}  // namespace

TableOutcome make_table(const Params& params, Table& table, const RowHook& on_row) {
  if (!fast_eligible(params)) return make_table_exact(params, table, on_row);

  const int workers = worker_count();
  std::vector<std::vector<int>> lists(static_cast<std::size_t>(workers));
  std::vector<std::thread> threads;
  for (int t = 1; t < workers; ++t) {
    auto& list = lists[static_cast<std::size_t>(t)];
    try {
      threads.emplace_back([&params, &table, &list, t, workers] { fast_rows(params, table, t, workers, list); });
    } catch (const std::system_error&) {
      fast_rows(params, table, t, workers, list);  // no thread to be had: do it here
    }
  }
  fast_rows(params, table, 0, workers, lists[0]);
  for (auto& th : threads) th.join();

  std::vector<int> undecided;
  for (const auto& list : lists) undecided.insert(undecided.end(), list.begin(), list.end());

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
