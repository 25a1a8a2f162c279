// Option values: strict whole numbers (no sign, no trailing text) and
// hexadecimal colours.
#include "option_values.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace swirl::view {

long parse_count(const char* text, long lo, long hi) {
  if (*text < '0' || *text > '9') return -1;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return errno == 0 && *end == '\0' && v >= lo && v <= hi ? v : -1;
}

bool parse_colour(const char* text, Rgb& c) {
  if (*text == '#') ++text;
  if (std::strlen(text) != 6 || std::strspn(text, "0123456789abcdefABCDEF") != 6) return false;
  const unsigned long v = std::strtoul(text, nullptr, 16);
  c = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  return true;
}

}  // namespace swirl::view
