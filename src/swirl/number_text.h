// The number at the start of a text as C's strtod reads it in the "C"
// locale, taken apart without the C library: where it ends, and the number
// in a form with no decimal point, which every C library's reader, in every
// locale, reads as the same value. For a system whose own reader differs
// from glibc's (no inf, nan or hexadecimal forms, or a decimal comma).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace swirl {

struct NumberText {
  enum Kind { none, finite, infinite, not_a_number };
  Kind kind = none;
  std::size_t length = 0;  // of the text read, leading white space included
  bool negative = false;
  // finite: "[-]DIGITSeEXP" or "[-]0xHEXDIGITSpEXP", the digits without
  // leading zeros and the exponent moved into a range where neither the
  // value's rounding nor its overflow or underflow changes; "[-]0" for zero.
  std::string plain;
  std::uint64_t nan_bits = 0;  // not_a_number: the double's bits, glibc's payload rule
};

NumberText scan_number(const char* text);

}  // namespace swirl
