// Parameter reading as the generator reads its command line: C's strtod
// in the "C" locale (swirl/c_strtod.h), which also accepts hexadecimal, inf
// and nan, whatever locale the caller has set.
#include "swirl/params.h"

#include <cstddef>

#include "swirl/c_strtod.h"

namespace swirl {

bool read_param(const char* text, double& value) {
  std::size_t length = 0;
  const double v = c_strtod(text, length);
  // Out-of-range text still converts (to infinity, or a subnormal or zero),
  // and that value is used as it is.
  if (length == 0) return false;
  value = v;
  return true;
}

Params params_from_args(int argc, const char* const* argv) {
  Params p;
  if (argc == 3) {
    read_param(argv[1], p.cang);
    read_param(argv[2], p.crad);
  }
  return p;
}

}  // namespace swirl
