// A 64-bit value of the program's (Ext) as an MPFR number, exactly, for the
// tests that hold its results to MPFR's.
#pragma once

#include <cstdint>  // before mpfr.h, which then declares its intmax_t functions

#include <mpfr.h>

#include "numeric/ext64.h"

namespace swirl {

inline void to_mpfr(const Ext& e, mpfr_ptr out) {
#ifdef SWIRL_NATIVE_EXT
  mpfr_set_ld(out, e, MPFR_RNDN);  // exact: both hold 64 bits
#else
  switch (e.kind()) {
    case SoftExt::Kind::zero:
      mpfr_set_zero(out, e.negative() ? -1 : 1);
      return;
    case SoftExt::Kind::inf:
      mpfr_set_inf(out, e.negative() ? -1 : 1);
      return;
    case SoftExt::Kind::nan:
      mpfr_set_nan(out);
      return;
    case SoftExt::Kind::normal:
      break;
  }
  mpfr_set_uj_2exp(out, e.significand(), e.exponent(), MPFR_RNDN);
  if (e.negative()) mpfr_neg(out, out, MPFR_RNDN);
#endif
}

}  // namespace swirl
