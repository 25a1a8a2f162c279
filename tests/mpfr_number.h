// One MPFR number that frees itself, for the tests that hold the program's
// functions to MPFR (64 bits by default: the precision of the results), and
// the error of a double sine and cosine that such tests measure.
#pragma once

#include <mpfr.h>

#include <cmath>

class Mp {
 public:
  explicit Mp(mpfr_prec_t prec = 64) { mpfr_init2(v_, prec); }
  ~Mp() { mpfr_clear(v_); }
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

// |sn - sin q| and |cs - cos q|, the true values taken at 200 bits.
inline void sin_cos_errors(double q, double sn, double cs, double& sin_error, double& cos_error) {
  Mp x(200), s(200), c(200);
  mpfr_set_d(x.get(), q, MPFR_RNDN);
  mpfr_sin_cos(s.get(), c.get(), x.get(), MPFR_RNDN);
  mpfr_sub_d(s.get(), s.get(), sn, MPFR_RNDN);
  mpfr_sub_d(c.get(), c.get(), cs, MPFR_RNDN);
  sin_error = std::fabs(mpfr_get_d(s.get(), MPFR_RNDN));
  cos_error = std::fabs(mpfr_get_d(c.get(), MPFR_RNDN));
}
