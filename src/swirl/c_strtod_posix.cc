// The "C" locale's strtod on a POSIX system: strtod_l in a "C" locale made
// once and never changed, so a caller's setlocale (a decimal comma) cannot
// change what is read, and no thread can disturb another.
#include <locale.h>
#include <stdlib.h>

#include "swirl/c_strtod.h"

namespace swirl {

namespace {

locale_t c_locale() {
  // glibc hands out its built-in "C" locale here without allocating.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

double c_strtod(const char* text, std::size_t& length) {
  char* end = nullptr;
  const locale_t c = c_locale();
  // Should the "C" locale ever be unavailable, strtod reads in the caller's,
  // which is "C" unless the caller has changed it.
  const double v = c != static_cast<locale_t>(nullptr) ? strtod_l(text, &end, c) : strtod(text, &end);
  length = static_cast<std::size_t>(end - text);
  return v;
}

}  // namespace swirl
