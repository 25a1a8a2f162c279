// The reading of numbers taken apart without the C library (the one the
// Windows build reads with) against glibc's strtod in the "C" locale: the
// same length read, and its plain form read back by glibc gives the same
// double, bit for bit, for a table of the grammar's corners and for many
// texts drawn from the grammar's own characters.
#include "swirl/number_text.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace swirl {
namespace {

std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// What text gives by the scanner, read as the Windows build reads it (the
// plain form through a correctly rounded reader, here glibc's), or "" with
// the bits 0 where there is no number.
struct Read {
  std::size_t length;
  std::uint64_t bits;
};

Read by_scanner(const std::string& text, locale_t c) {
  const NumberText n = scan_number(text.c_str());
  switch (n.kind) {
    case NumberText::none:
      return {0, 0};
    case NumberText::infinite:
      return {n.length, bits_of(n.negative ? -HUGE_VAL : HUGE_VAL)};
    case NumberText::not_a_number:
      return {n.length, n.nan_bits};
    case NumberText::finite: {
      char* end = nullptr;
      const double v = strtod_l(n.plain.c_str(), &end, c);
      EXPECT_EQ(*end, '\0') << "plain form \"" << n.plain << "\" of \"" << text << "\" not read whole";
      return {n.length, bits_of(v)};
    }
  }
  return {0, 0};
}

Read by_glibc(const std::string& text, locale_t c) {
  char* end = nullptr;
  const double v = strtod_l(text.c_str(), &end, c);
  const auto length = static_cast<std::size_t>(end - text.c_str());
  return {length, length == 0 ? 0 : bits_of(v)};
}

void expect_same(const std::string& text, locale_t c) {
  const Read got = by_scanner(text, c), want = by_glibc(text, c);
  EXPECT_EQ(got.length, want.length) << "text \"" << text << "\"";
  EXPECT_EQ(got.bits, want.bits) << std::hex << "text \"" << text << "\", plain \""
                                 << scan_number(text.c_str()).plain << "\"";
}

class NumberTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(c_, static_cast<locale_t>(nullptr));
  }
  void TearDown() override { freelocale(c_); }
  locale_t c_ = static_cast<locale_t>(nullptr);
};

TEST_F(NumberTextTest, ReadsTheGrammarsCornersAsGlibc) {
  const char* const cases[] = {
      // inf and nan, their long forms and their payloads
      "inf", "-INFINITY", "infinity", "infinit", "infx", "  +inf", "nan", "-nan", "NaN(abc_9)", "nan()", "nan(123)",
      "nan(0x7b)", "nan(0777)", "nan(x y)", "nan(-1)", "nan(0x)", "nan(00x1)", "nan(1", "nan(0xfffffffffffff)",
      "nan(0x10000000000000)", "nan(18446744073709551616)",
      // hexadecimal forms, ties and subnormals among them
      "0x1p-1074", "0x1.8p3", "0X1P+4", "0x", "0x.", "0x.8", "0x1p", "0x1p+", "0xg", "-0x0p0",
      "0x1.fffffffffffff8p1023", "0x1.00000000000008p0", "0x1.000000000000081p0", "0x1P-1075",
      "0x1.0000000000001P-1074", "0x0.0000000000001p-1022", "0x1p99999999999999999999", "0x1p-99999999999999999999",
      "0x0000000000000000000000001p0",
      // decimal forms: ties, subnormals, the edges of overflow, long digits
      "1e-320", "1e400", "-1e400", "1e-400", "2.4703282292062327e-324", "2.4703282292062328e-324",
      "4.9406564584124654e-324", "2.2250738585072011e-308", "2.2250738585072012e-308", "1.7976931348623158e308",
      "1.7976931348623159e308", "9007199254740993", "9007199254740993.0000000000000000000001",
      "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203124", "0.000000000000000000000000000000001e-290",
      "123456789012345678901234567890e-10", "1e99999999999999999999", "0e99999999999999999999",
      "0.0000000000000000000000000000000000000000000000000000001e+99999999999",
      // white space, signs, points and exponents without digits
      " \t\n\v\f\r12", "1,5", "+.5", ".e1", ".", "5.", "1e", "1e+", "1.5E", "-0", "--1", "+-1", "00012.50e-1x",
      "", "abc", "-", "x800", "800x",
  };
  for (const char* text : cases) expect_same(text, c_);
}

TEST_F(NumberTextTest, ReadsDrawnTextsAsGlibc) {
  // Short texts of the characters the grammar gives meaning to, and longer
  // ones of digits and one point and exponent, from a fixed seed.
  static const char kAlphabet[] = "0123456789.eEpPxX+-infatyINFATY()_ \t1";
  std::mt19937_64 gen(24);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int n = static_cast<int>(gen() % 12) + 1;
    for (int k = 0; k < n; ++k) text += kAlphabet[gen() % (sizeof kAlphabet - 1)];
    expect_same(text, c_);
    if (HasFailure()) return;
  }
  for (int i = 0; i < 20000; ++i) {
    std::string text = gen() % 2 ? "-" : "";
    const int before = static_cast<int>(gen() % 30), after = static_cast<int>(gen() % 30);
    for (int k = 0; k < before; ++k) text += static_cast<char>('0' + gen() % 10);
    text += '.';
    for (int k = 0; k < after; ++k) text += static_cast<char>('0' + gen() % 10);
    text += "e" + std::to_string(static_cast<int>(gen() % 700) - 350);
    expect_same(text, c_);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace swirl
