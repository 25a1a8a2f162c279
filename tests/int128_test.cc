// The portable 128-bit integers of numeric/int128.h, which 32-bit targets
// compute with, against the compiler's own unsigned __int128 and __int128:
// every operation over a table of operands at the edges of the halves and
// of the sign, and shifts by every distance that changes the code's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "numeric/int128.h"

#if defined(__SIZEOF_INT128__)

namespace {

using swirl::Int128;
using swirl::Uint128;
__extension__ typedef unsigned __int128 native_u;
__extension__ typedef __int128 native_i;

native_u make(std::uint64_t hi, std::uint64_t lo) { return native_u{hi} << 64 | lo; }

constexpr std::uint64_t kAll = ~std::uint64_t{0};
const native_u kOperands[] = {
    0,
    1,
    3,
    0xFFFFFFFFu,
    make(0, 0x100000000u),
    make(0, 0x7FFFFFFFFFFFFFFF),
    make(0, 0x8000000000000000),
    make(0, kAll),
    make(1, 0),
    make(1, 1),
    make(0x12345, 0x9E3779B97F4A7C15),
    make(0x7FFFFFFFFFFFFFFF, kAll),
    make(0x8000000000000000, 0),
    make(0xF39CC0605CEDC834, 0x1082276BF3A27251),
    make(kAll, kAll),
};

Uint128 portable(native_u v) { return {static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)}; }
native_u native(Uint128 v) { return make(v.high(), v.low()); }
native_u native(Int128 v) { return native(static_cast<Uint128>(v)); }

std::string hex(native_u v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(v >> 64),
                static_cast<unsigned long long>(v));
  return buf;
}

TEST(Int128, UnsignedOperationsAreTheCompilers) {
  for (const native_u a : kOperands) {
    for (const native_u b : kOperands) {
      const std::string row = hex(a) + " and " + hex(b);
      const Uint128 pa = portable(a), pb = portable(b);
      EXPECT_EQ(native(pa + pb), a + b) << row;
      EXPECT_EQ(native(pa - pb), a - b) << row;
      EXPECT_EQ(native(pa * pb), a * b) << row;
      EXPECT_EQ(native(pa & pb), a & b) << row;
      EXPECT_EQ(native(pa | pb), a | b) << row;
      EXPECT_EQ(native(pa ^ pb), a ^ b) << row;
      EXPECT_EQ(pa < pb, a < b) << row;
      EXPECT_EQ(pa <= pb, a <= b) << row;
      EXPECT_EQ(pa == pb, a == b) << row;
      if (b != 0) {
        EXPECT_EQ(native(pa / pb), a / b) << row;
        EXPECT_EQ(native(pa % pb), a % b) << row;
      }
    }
    EXPECT_EQ(native(~portable(a)), ~a) << hex(a);
    EXPECT_EQ(native(-portable(a)), -a) << hex(a);
    for (const int n : {0, 1, 31, 32, 63, 64, 65, 100, 127}) {
      EXPECT_EQ(native(portable(a) << n), a << n) << hex(a) << " shifted by " << n;
      EXPECT_EQ(native(portable(a) >> n), a >> n) << hex(a) << " shifted by " << n;
    }
  }
}

TEST(Int128, SignedOperationsAreTheCompilers) {
  for (const native_u ua : kOperands) {
    for (const native_u ub : kOperands) {
      const auto a = static_cast<native_i>(ua), b = static_cast<native_i>(ub);
      const std::string row = hex(ua) + " and " + hex(ub) + " as signed";
      const Int128 pa(portable(ua)), pb(portable(ub));
      // Two's complement wraps as the unsigned operations do (the compiler's
      // signed ones would overflow).
      EXPECT_EQ(native(pa + pb), ua + ub) << row;
      EXPECT_EQ(native(pa - pb), ua - ub) << row;
      EXPECT_EQ(native(pa * pb), ua * ub) << row;
      EXPECT_EQ(pa < pb, a < b) << row;
      EXPECT_EQ(pa <= pb, a <= b) << row;
      EXPECT_EQ(pa >= pb, a >= b) << row;
    }
    const auto a = static_cast<native_i>(ua);
    const Int128 pa(portable(ua));
    EXPECT_EQ(native(-pa), static_cast<native_u>(-ua)) << hex(ua);
    EXPECT_EQ(static_cast<std::int64_t>(pa), static_cast<std::int64_t>(a)) << hex(ua);
    for (const int n : {0, 1, 31, 32, 63, 64, 65, 100, 127}) {
      EXPECT_EQ(native(pa >> n), static_cast<native_u>(a >> n)) << hex(ua) << " shifted right by " << n;
      EXPECT_EQ(native(pa << n), ua << n) << hex(ua) << " shifted left by " << n;
    }
  }
  for (const std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-5}, INT64_MIN, INT64_MAX}) {
    EXPECT_EQ(native(Int128(v)), static_cast<native_u>(native_i{v})) << v;
    EXPECT_EQ(native(Uint128(v)), static_cast<native_u>(v)) << v;
  }
}

TEST(Int128, ConversionsFromAndToDouble) {
  for (const double d : {0.0, 1.0, 0x1p53, 0x1.fffffffffffffp63, 0x1p64, 0x1.8p64, 0x1.23456789abcdep100,
                         0x1.fffffffffffffp127}) {
    EXPECT_EQ(native(Uint128(d)), static_cast<native_u>(d)) << d;
    EXPECT_EQ(static_cast<double>(Uint128(d)), d) << d;  // exact for values of 53 bits
  }
}

}  // namespace

#else

TEST(Int128, UnsignedOperationsAreTheCompilers) {
  GTEST_SKIP() << "this compiler has no unsigned __int128 to compare the portable one with";
}

#endif
