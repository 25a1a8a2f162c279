// The sweep's classes of parameters, one row each, and the pairs they draw.
// Each class aims at a place where an evaluation of the table can go wrong:
// offsets so large that the coordinates pass 2^51, 2^52 and the 2^63 limit of
// the conversion; angles so large that sin and cos need an exact reduction;
// sources on whole pixels, where sums fall on ties; coordinates within a
// hair of a whole number; the angle the centre carries; and the special
// values and fault boundaries.
#include "sweep_pairs.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>

namespace swirl::testing {
namespace {

using Rng = std::mt19937_64;

double uniform(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
int uniform_int(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
double sign(Rng& rng) { return uniform_int(rng, 0, 1) ? 1.0 : -1.0; }
// 10^u for u uniform in [lo, hi], with a random sign.
double signed_decades(Rng& rng, double lo, double hi) { return sign(rng) * std::pow(10.0, uniform(rng, lo, hi)); }

// Text that reads back as exactly v: "%.17g" or C99 hexadecimal.
std::string text_of(double v, bool hex) {
  char buf[64];
  std::snprintf(buf, sizeof buf, hex ? "%a" : "%.17g", v);
  return buf;
}

SweepPair pair_of(const char* klass, double cang, double crad, bool hex) {
  return {klass, text_of(cang, hex), text_of(crad, hex), cang, crad};
}

SweepPair pair_of_text(const char* klass, const std::string& cang, const std::string& crad) {
  return {klass, cang, crad, read_argument(cang, 400.0), read_argument(crad, 1.5)};
}

// Twist divisors for the classes that are about the offset: none, weak,
// moderate or strong.
double any_cang(Rng& rng) {
  switch (uniform_int(rng, 0, 3)) {
    case 0:
      return sign(rng) * INFINITY;
    case 1:
      return signed_decades(rng, 4, 20);
    default:
      return signed_decades(rng, 0, 4);
  }
}

SweepPair moderate(Rng& rng, int member) {
  return pair_of("moderate", signed_decades(rng, -1.5, 4.5), uniform(rng, -200, 200), member % 2 != 0);
}

// |crad| from 2^20 to 2^63: spread over the whole range, over 2^62 to 2^63
// and over 2^48 to 2^56, where the coordinates pass 2^51 and 2^52; close
// about each power of two from 2^48 to 2^56 (relatively, or by a few
// hundred, the size of the picture); and just below and at the 2^63 limit.
SweepPair large_offset(Rng& rng, int member) {
  const char* klass = "large offset";
  const double cang = any_cang(rng);
  double crad = 0.0;
  switch (member % 4) {
    case 0:
      // Every other one beyond 2^62, where the huge-offset tier decides
      // columns from the cosine alone.
      crad = std::exp2((member / 4) % 2 ? uniform(rng, 62, 63) : uniform(rng, 20, 63));
      break;
    case 1:
      crad = std::exp2(uniform(rng, 48, 56));
      break;
    case 2: {
      const double p = std::exp2(48 + (member / 4) % 9);
      crad = uniform_int(rng, 0, 1) ? p * (1 + uniform(rng, -0x1p-10, 0x1p-10))
                                    : p + uniform_int(rng, -800, 800) * 0.5;
      break;
    }
    default:
      crad = uniform_int(rng, 0, 1) ? 0x1p63 - 1024.0 * uniform_int(rng, 0, 4)
                                    : 0x1p63 * (1 - uniform(rng, 0, 0x1p-40));
      break;
  }
  return pair_of(klass, cang, sign(rng) * crad, member % 2 != 0);
}

// cang from the smallest subnormal to 1e-16: angles from 1e18 up to beyond
// the double range (the overflow fault). Most of them stay finite.
SweepPair tiny_cang(Rng& rng, int member) {
  const double cang = member % 4 == 3 ? sign(rng) * std::ldexp(1.0, -uniform_int(rng, 1022, 1074))
                                      : signed_decades(rng, -305, -16);
  const double crad = member % 2 ? uniform(rng, -50, 50) : 1.5;
  return pair_of("tiny cang", cang, crad, member % 2 != 0);
}

// cang from 1e16 to 1e300 or infinite, crad 0, whole or half-whole: the twist
// vanishes, sources sit on whole pixels and sums fall on ties.
SweepPair huge_cang(Rng& rng, int member) {
  const double cang = member % 3 == 0 ? sign(rng) * INFINITY : signed_decades(rng, 16, 300);
  double crad = 0.0;
  switch (member % 4) {
    case 0:
      crad = 0.0;
      break;
    case 1:
      crad = uniform_int(rng, 1, 300);
      break;
    default:
      crad = uniform_int(rng, 0, 300) + 0.5;
      break;
  }
  return pair_of("huge cang", cang, sign(rng) * crad, member % 2 != 0);
}

// The source coordinate one pixel gets, as the definition forms it, in long
// double (close enough to build pairs with; the sweep itself compares
// exactly). The pixel's direction a0, its distance r, and m, the factor that
// multiplies the function: r for an ordinary pixel, 0 at the centre, which
// takes the angle of column 156 (a0 = pi, r = 4).
struct Target {
  long double a0, r, m;
  bool column;  // cos and 160, or sin and 100
};

long double coordinate(const Target& t, double cang, double crad) {
  const auto rad = static_cast<double>(t.m + crad);
  const auto ang = static_cast<double>(t.a0 + static_cast<double>(t.r + crad) / static_cast<long double>(cang));
  return t.column ? std::cos(static_cast<long double>(ang)) * rad + 160 : std::sin(static_cast<long double>(ang)) * rad + 100;
}

// A crad near start for which target's coordinate lies within 1e-12 of a
// whole number, or NaN where none is found: Newton's method on the smooth
// coordinate, then the best of the doubles about the result.
double near_whole(const Target& t, double cang, double start) {
  const long double q = 1 / static_cast<long double>(cang);
  const auto f = [&](long double c) {
    const long double a = t.a0 + (t.r + c) * q;
    return t.column ? std::cos(a) * (t.m + c) + 160 : std::sin(a) * (t.m + c) + 100;
  };
  const auto df = [&](long double c) {
    const long double a = t.a0 + (t.r + c) * q;
    return t.column ? -std::sin(a) * (t.m + c) * q + std::cos(a) : std::cos(a) * (t.m + c) * q + std::sin(a);
  };
  const long double n = std::round(f(start));
  long double c = start;
  for (int k = 0; k < 40; ++k) {
    const long double d = df(c);
    if (d == 0) break;
    c -= (f(c) - n) / d;
  }
  double best = static_cast<double>(c), at = best;
  long double miss = std::fabs(coordinate(t, cang, best) - n);
  for (int k = 0; k < 200; ++k) {
    at = std::nextafter(at, INFINITY);
    const long double m = std::fabs(coordinate(t, cang, at) - n);
    if (m < miss) best = at, miss = m;
  }
  at = best;
  for (int k = 0; k < 400; ++k) {
    at = std::nextafter(at, -INFINITY);
    const long double m = std::fabs(coordinate(t, cang, at) - n);
    if (m < miss) best = at, miss = m;
  }
  return miss < 1e-12L ? best : NAN;
}

// Pairs built so that one pixel's source column or row lies within 1e-12 of
// a whole number: the truncation there decides on the last bits.
SweepPair near_whole_pair(Rng& rng, int member) {
  for (;;) {
    const int x = uniform_int(rng, 0, 319), y = uniform_int(rng, 0, 199);
    if (x == 160 && y == 100) continue;
    const long double ox = x - 160, oy = y - 100;
    const long double r = std::sqrt(ox * ox + oy * oy);
    const Target t{std::atan2(oy, ox), r, r, uniform_int(rng, 0, 1) != 0};
    const double cang = member % 4 == 0 ? sign(rng) * INFINITY : signed_decades(rng, 1, 5);
    const double crad = near_whole(t, cang, uniform(rng, -150, 150));
    if (!std::isnan(crad)) return pair_of("near whole", cang, crad, member % 2 != 0);
  }
}

// The centre keeps column 156's angle, pi + (4 + crad) / cang, with rad =
// crad: offsets small enough to keep its source on the picture, half of them
// built to put its source within 1e-12 of a whole number.
SweepPair centre(Rng& rng, int member) {
  for (;;) {
    const double cang = signed_decades(rng, -0.5, 4);
    const double start = uniform(rng, -60, 60);
    if (member % 2 == 0) return pair_of("centre", cang, start, false);
    const Target t{3.14159265358979323846264338327950288L, 4, 0, uniform_int(rng, 0, 1) != 0};
    const double crad = near_whole(t, cang, start);
    if (!std::isnan(crad)) return pair_of("centre", cang, crad, true);
  }
}

// Special values and fault boundaries, given as text the way a user would:
// the named cases first, then pairs from a pool of special values.
SweepPair special(Rng& rng, int member) {
  const char* klass = "special";
  static const char* const kText[][2] = {
      {"400", "1.5"},                          // the defaults
      {"0", "1.5"}, {"-0", "-1.5"},            // Divide by 0 at the first entry
      {"0", "0"},                              // 188.7 / 0 first: Divide by 0, never 0 / 0
      {"inf", "inf"}, {"-inf", "inf"},         // inf / inf: Domain
      {"0", "inf"}, {"-0", "-inf"},            // inf / 0 is silent; then an infinite angle
      {"nan", "1.5"}, {"400", "nan"}, {"-nan", "nan"}, {"nan", "inf"},  // quiet NaNs: Domain at the conversion
      {"1e-310", "1.5"},                       // Overflow at the first entry
      {"4.9406564584124654e-324", "0"}, {"-2.2250738585072009e-308", "1.5"},
      {"2.2250738585072014e-308", "-1.5"},     // the smallest normal: still Overflow
      {"1.5", "4.9406564584124654e-324"}, {"-400", "-2.2250738585072009e-308"},  // subnormal offsets
      {"inf", "0"}, {"-inf", "-0"}, {"inf", "-0"}, {"-inf", "0"},
      {"inf", "3e15"}, {"-inf", "-3e15"},      // coordinates between 2^51 and 2^52
      {"-1876.005589853557", "9003638045534844"}, {"-inf", "-0x1.b7d0604aaffbep+51"},
      {"inf", "9223372036854775808"},          // 2^63: Domain in the middle of the table
      {"inf", "9223372036854774784"}, {"-inf", "-9223372036854774784"},  // just below: complete
      {"-inf", "-9223372036854775808"},        // -2^63: the left axis reaches +2^63
      {"400", "1e300"}, {"400", "1.7976931348623157e308"}, {"inf", "-1.7976931348623157e308"},
      {"1e300", "1.7976931348623157e308"},
      {"0x1p-1074", "1.5"}, {"0x1.8p+1", "-0x1p-3"},  // hexadecimal
      {"1e400", "2"}, {"-1e-400", "1.5"},      // out of range: infinity, -0
      {"800x", "2"}, {"abc", "2"}, {" \t400", "+1.5e0"}, {"INF", "NAN"}, {"-Infinity", "nan(7)"},
  };
  constexpr int kTexts = static_cast<int>(std::size(kText));
  if (member < kTexts) return pair_of_text(klass, kText[member][0], kText[member][1]);

  // The overflow of rad / cang as cang steps across its limit: at the first
  // entry (the largest distance, with crad 1.5), and in the middle of the
  // table (crad -1000: the largest |rad| is 999, one pixel from the centre).
  member -= kTexts;
  if (member < 14) {
    const double rad = member < 7 ? static_cast<double>(std::sqrt(35600.0L) + 1.5L) : 999.0;
    double cang = rad / DBL_MAX;
    const int steps = member % 7 - 3;
    for (int k = 0; k < std::abs(steps); ++k) cang = std::nextafter(cang, steps < 0 ? 0.0 : 1.0);
    return pair_of(klass, cang, member < 7 ? 1.5 : -1000.0, false);
  }

  static const double kPool[] = {0.0,     -0.0,    0x1p-1074, -0x1p-1074, 0x1p-1022 - 0x1p-1074, 0x1p-1022,
                                 DBL_MAX, -DBL_MAX, INFINITY,  -INFINITY,  NAN,                   1e-300,
                                 -1e300,  0x1p63,  -0x1p63,   1.5,        -400.0,                0x1p52};
  const auto pick = [&] { return kPool[uniform_int(rng, 0, static_cast<int>(std::size(kPool)) - 1)]; };
  const double cang = pick();
  return pair_of(klass, cang, pick(), member % 2 != 0);
}

struct SweepClass {
  const char* name;
  SweepPair (*draw)(Rng& rng, int member);
};

const SweepClass kClasses[] = {
    {"moderate", moderate},     {"large offset", large_offset},  {"tiny cang", tiny_cang}, {"huge cang", huge_cang},
    {"near whole", near_whole_pair}, {"centre", centre}, {"special", special},
};
constexpr int kClassCount = static_cast<int>(std::size(kClasses));

}  // namespace

std::vector<const char*> sweep_classes() {
  std::vector<const char*> names;
  for (const SweepClass& c : kClasses) names.push_back(c.name);
  return names;
}

int sweep_class_index(const std::string& name) {
  for (int k = 0; k < kClassCount; ++k) {
    if (name == kClasses[k].name) return k;
  }
  return -1;
}

SweepPair sweep_pair(std::uint64_t seed, int i) {
  std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                    static_cast<std::uint32_t>(i)};
  Rng rng(seq);
  return kClasses[i % kClassCount].draw(rng, i / kClassCount);
}

double read_argument(const std::string& text, double default_value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? default_value : v;
}

}  // namespace swirl::testing
