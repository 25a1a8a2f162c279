// The "C" locale's strtod on Windows, reading as glibc's does. The system's
// own reader (msvcrt's strtod and _strtod_l) knows no inf, nan or
// hexadecimal forms; mingw's, linked into the program and so the same on
// every Windows, knows them and rounds correctly, but takes the decimal
// point from the caller's locale. So the text is taken apart here
// (swirl/number_text.h), and mingw's reader is given the number only in a
// form without a decimal point, which it reads alike in every locale.
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "swirl/c_strtod.h"
#include "swirl/number_text.h"

namespace swirl {

double c_strtod(const char* text, std::size_t& length) {
  const NumberText n = scan_number(text);
  length = n.length;
  switch (n.kind) {
    case NumberText::none:
      return 0.0;
    case NumberText::infinite:
      return n.negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    case NumberText::not_a_number: {
      double v;
      std::memcpy(&v, &n.nan_bits, sizeof v);
      return v;
    }
    case NumberText::finite:
      break;
  }
  return __mingw_strtod(n.plain.c_str(), nullptr);
}

}  // namespace swirl
