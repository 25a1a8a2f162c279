// Standard output written and checked.
#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace swirl::view {

int print_to_stdout(const char* program, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int err = errno;
  std::fprintf(stderr, "%s: standard output: write: %s\n", program, std::strerror(err));
  return 1;
}

}  // namespace swirl::view
