// The shared options and their values: strict whole numbers (an optional
// minus and digits, nothing else), hexadecimal colours, words from a short
// list, and numbers as swirlgen reads them.
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "swirl.h"

namespace swirl::view {

namespace {

// RRGGBB or #RRGGBB in hexadecimal, either case.
bool parse_colour(const char* text, Rgb& c) {
  if (*text == '#') ++text;
  if (std::strlen(text) != 6 || std::strspn(text, "0123456789abcdefABCDEF") != 6) return false;
  const unsigned long v = std::strtoul(text, nullptr, 16);
  c = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  return true;
}

// The value named by text among words.
template <typename T, std::size_t N>
bool parse_word(const char* text, const std::pair<const char*, T> (&words)[N], T& value) {
  for (const auto& [word, v] : words) {
    if (std::strcmp(text, word) == 0) return value = v, true;
  }
  return false;
}

std::string bad(const char* name, const char* text, const char* want) {
  return std::string("bad ") + name + " '" + text + "'; want " + want;
}

std::optional<std::string> read_colour(const char* text, Rgb& c) {
  if (parse_colour(text, c)) return std::nullopt;
  return bad("--background", text, "RRGGBB");
}

std::optional<std::string> read_resize(const char* text, Resize& how) {
  static const std::pair<const char*, Resize> kWords[] = {
      {"fit", Resize::fit}, {"fill", Resize::fill}, {"stretch", Resize::stretch}};
  if (parse_word(text, kWords, how)) return std::nullopt;
  return bad("--resize", text, "fit, fill or stretch");
}

std::optional<std::string> read_dither(const char* text, Dither& dither) {
  static const std::pair<const char*, Dither> kWords[] = {
      {"none", Dither::none}, {"ordered", Dither::ordered}, {"fs", Dither::fs}};
  if (parse_word(text, kWords, dither)) return std::nullopt;
  return bad("--dither", text, "none, ordered or fs");
}

}  // namespace

std::vector<option> with_shared_options(std::initializer_list<option> own) {
  std::vector<option> all(own);
  all.insert(all.end(), {
                            {"input", required_argument, nullptr, 'i'},
                            {"background", required_argument, nullptr, 'b'},
                            {"scale", required_argument, nullptr, 's'},
                            {"resize", required_argument, nullptr, kResizeOption},
                            {"dither", required_argument, nullptr, kDitherOption},
                            {"cang", required_argument, nullptr, kCangOption},
                            {"crad", required_argument, nullptr, kCradOption},
                            {nullptr, 0, nullptr, 0},
                        });
  return all;
}

bool read_shared_option(int c, const char* arg, SharedOptions& o, std::string& error) {
  std::optional<std::string> err;
  switch (c) {
    case 'i':
      if (*arg == '\0') err = "empty input name";
      o.input = arg;
      break;
    case 'b':
      err = read_colour(arg, o.conversion.background);
      break;
    case 's':
      err = read_count("--scale", arg, 1, 16, o.scale);
      break;
    case kResizeOption:
      err = read_resize(arg, o.conversion.resize);
      break;
    case kDitherOption:
      err = read_dither(arg, o.conversion.dither);
      break;
    case kCangOption:
    case kCradOption:
      o.params_given = true;
      err = c == kCangOption ? read_param("--cang", arg, o.params.cang) : read_param("--crad", arg, o.params.crad);
      break;
    default:
      return false;
  }
  if (err) error = *err;
  return true;
}

std::optional<std::string> read_count(const char* name, const char* text, long lo, long hi, long& value,
                                      const char* unit) {
  const std::string want = std::to_string(lo) + " to " + std::to_string(hi) + unit;
  const char* digits = *text == '-' ? text + 1 : text;
  if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits)) return bad(name, text, want.c_str());
  // A whole number: one too long for a long is out of range too.
  errno = 0;
  const long v = std::strtol(text, nullptr, 10);
  if (errno != 0 || v < lo || v > hi) return std::string(name) + " " + text + " is out of range; want " + want;
  value = v;
  return std::nullopt;
}

std::optional<std::string> read_param(const char* name, const char* text, double& value) {
  if (swirl_read_param(text, &value) == 0) return bad(name, text, "a number");
  return std::nullopt;
}

std::string getopt_mistake(int c, char** argv) {
  if (c == ':') return std::string("option '") + argv[optind - 1] + "' needs a value";
  return std::string("unknown option '") + argv[optind - 1] + "'";
}

int usage_error(const char* program, const char* usage, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s", program, message.c_str(), usage);
  return 2;
}

}  // namespace swirl::view
