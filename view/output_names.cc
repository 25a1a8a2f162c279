// The output's extension and the frames' numbered names.
#include "output_names.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace swirl::view {

bool ends_in(const std::string& name, const char* ext) {
  const std::size_t n = std::strlen(ext);
  return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

bool has_extension(const std::string& name) {
  const auto slash = name.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot > start;
}

std::string frame_name(const std::string& output, int frame) {
  std::string base = output;
  if (ends_in(base, ".png")) base.resize(base.size() - 4);
  char number[16];
  std::snprintf(number, sizeof number, "-%04d.png", frame);
  return base + number;
}

}  // namespace swirl::view
