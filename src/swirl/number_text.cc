// The "C" locale's grammar of strtod, as glibc reads it: white space, a
// sign, then "inf" or "infinity", "nan" or "nan(CHARS)", a hexadecimal
// "0x" number with an optional binary exponent "p", or a decimal one with
// an optional exponent "e"; each letter in either case. An exponent without
// digits is not part of the number, nor is an "0x" without hexadecimal
// digits after it (then the number is the "0").
#include "swirl/number_text.h"

#include <algorithm>

namespace swirl {

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  const char l = lower(c);
  return l >= 'a' && l <= 'z' ? l - 'a' + 10 : 99;
}

// Whether text starts with word, in either case; word is lower case.
bool starts_with_word(const char* text, const char* word) {
  for (; *word != '\0'; ++text, ++word) {
    if (lower(*text) != *word) return false;
  }
  return true;
}

// An exponent's digits, their value held at a bound beyond which every
// result is the same (the digits may be many).
constexpr std::int64_t kExponentBound = 1000000000;

// glibc's NaN payload: CHARS read as strtoull reads them in base 0, used
// only where that takes all of them, its low 52 bits under the quiet bit.
std::uint64_t nan_payload(const char* chars, std::size_t n) {
  unsigned base = 10;
  std::size_t i = 0;
  if (n >= 2 && chars[0] == '0' && lower(chars[1]) == 'x' && n > 2 && digit_value(chars[2]) < 16) {
    base = 16;
    i = 2;
  } else if (n >= 1 && chars[0] == '0') {
    base = 8;
  }
  std::uint64_t v = 0;
  bool saturated = false;
  for (; i < n; ++i) {
    const int d = digit_value(chars[i]);
    if (d >= static_cast<int>(base)) return 0;  // strtoull stops short of the ")"
    if (v > (UINT64_MAX - static_cast<unsigned>(d)) / base) saturated = true;
    v = v * base + static_cast<unsigned>(d);
  }
  return saturated ? UINT64_MAX : v;
}

}  // namespace

NumberText scan_number(const char* text) {
  NumberText n;
  const char* p = text;
  while (is_space(*p)) ++p;
  if (*p == '+' || *p == '-') n.negative = *p++ == '-';
  const std::uint64_t sign = n.negative ? std::uint64_t{1} << 63 : 0;

  if (starts_with_word(p, "inf")) {
    p += starts_with_word(p, "infinity") ? 8 : 3;
    n.kind = NumberText::infinite;
    n.length = static_cast<std::size_t>(p - text);
    return n;
  }
  if (starts_with_word(p, "nan")) {
    p += 3;
    std::uint64_t payload = 0;
    if (*p == '(') {
      const char* chars = p + 1;
      const char* q = chars;
      while (digit_value(*q) < 36 || *q == '_') ++q;
      if (*q == ')') {
        payload = nan_payload(chars, static_cast<std::size_t>(q - chars));
        p = q + 1;
      }
    }
    n.kind = NumberText::not_a_number;
    n.nan_bits = sign | 0x7FF8000000000000u | (payload & 0x000FFFFFFFFFFFFFu);
    n.length = static_cast<std::size_t>(p - text);
    return n;
  }

  // The significand's digits, how many of them follow the point, and the
  // exponent's letter and the power each digit stands for.
  const bool hex = p[0] == '0' && lower(p[1]) == 'x' &&
                   (digit_value(p[2]) < 16 || (p[2] == '.' && digit_value(p[3]) < 16));
  const int radix = hex ? 16 : 10;
  if (hex) p += 2;
  std::string digits;
  std::int64_t after_point = 0;
  bool any = false;
  for (; digit_value(*p) < radix; ++p, any = true) digits += *p;
  if (*p == '.' && (any || digit_value(p[1]) < radix)) {
    for (++p; digit_value(*p) < radix; ++p, any = true, ++after_point) digits += *p;
  }
  if (!any) return n;  // no number at all

  std::int64_t exponent = 0;
  if (lower(*p) == (hex ? 'p' : 'e')) {
    const char* q = p + 1;
    bool minus = false;
    if (*q == '+' || *q == '-') minus = *q++ == '-';
    if (is_digit(*q)) {
      for (; is_digit(*q); ++q) exponent = std::min(kExponentBound, exponent * 10 + (*q - '0'));
      if (minus) exponent = -exponent;
      p = q;
    }
  }
  n.kind = NumberText::finite;
  n.length = static_cast<std::size_t>(p - text);

  // The value is DIGITS * radix^exponent once the point is moved to the end.
  const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
  digits.erase(0, lead);
  const std::string minus = n.negative ? "-" : "";
  if (digits.empty()) {
    n.plain = minus + "0";
    return n;
  }
  // In powers of two for hexadecimal. Beyond 2^1100 or 10^400 every value
  // overflows; below 2^-1200 or 10^-400 every one rounds to zero, where it
  // stays even when the bound is applied with the digits' own length.
  const std::int64_t bits = hex ? 4 : 1;
  const std::int64_t width = static_cast<std::int64_t>(digits.size()) * bits;
  const std::int64_t high = hex ? 1100 : 400, low = hex ? 1200 : 400;
  exponent = std::clamp(exponent - bits * after_point, -(low + width), high);
  n.plain = minus + (hex ? "0x" : "") + digits + (hex ? "p" : "e") + std::to_string(exponent);
  return n;
}

}  // namespace swirl
