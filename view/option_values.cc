// Option values: strict whole numbers (no sign, no trailing text),
// hexadecimal colours, words from a short list, and numbers as swirlgen
// reads them.
#include "option_values.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "swirl.h"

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

namespace {

// The value named by text among words.
template <typename T, std::size_t N>
bool parse_word(const char* text, const std::pair<const char*, T> (&words)[N], T& value) {
  for (const auto& [name, v] : words) {
    if (std::strcmp(text, name) == 0) return value = v, true;
  }
  return false;
}

}  // namespace

bool parse_resize(const char* text, Resize& how) {
  static const std::pair<const char*, Resize> kWords[] = {
      {"fit", Resize::fit}, {"fill", Resize::fill}, {"stretch", Resize::stretch}};
  return parse_word(text, kWords, how);
}

bool parse_dither(const char* text, Dither& dither) {
  static const std::pair<const char*, Dither> kWords[] = {
      {"none", Dither::none}, {"ordered", Dither::ordered}, {"fs", Dither::fs}};
  return parse_word(text, kWords, dither);
}

std::optional<std::string> parse_param(const char* what, const char* text, double& value) {
  if (swirl_read_param(text, &value) == 0) return std::string("bad ") + what + " '" + text + "'; want a number";
  return std::nullopt;
}

}  // namespace swirl::view
