// The table's definition written out on MPFR numbers, step by step:
// - an extended value is a 64-bit significand rounded to nearest even, in the
//   x87 extended range with its subnormals;
// - a store to double rounds it to 53 bits in the double range, subnormals
//   included; a finite value beyond that range is the overflow fault;
// - sqrt, atan2, sin and cos are the true functions rounded once to 64 bits
//   (MPFR reduces any angle exactly);
// - the source coordinates are truncated toward zero to an integer (GMP), of
//   which the low 16 bits count, read as a signed number;
// - invalid operation, division by zero and overflow end the table at the
//   entry where they strike, named by the lowest-numbered one pending in the
//   x87 status order ("Domain", then "Divide by 0", then "Overflow").
#include "definition_mpfr.h"

#include <gmp.h>
#include <mpfr.h>

namespace swirl::definition {
namespace {

// The x87 extended format: largest (1 - 2^-64) 2^16384, smallest normal
// 2^-16382, smallest subnormal 2^-16445. MPFR writes a number as 0.1... 2^e,
// so the largest has e = 16384 and the smallest subnormal e = -16444; below
// the smallest normal mpfr_subnormalize shortens the significand.
constexpr mpfr_prec_t kExtPrec = 64;
constexpr mpfr_exp_t kExtEmin = -16444;
constexpr mpfr_exp_t kExtEmax = 16384;

// double in the same terms: largest (1 - 2^-53) 2^1024, smallest subnormal
// 2^-1074 = 0.1 2^-1073.
constexpr mpfr_prec_t kDoublePrec = 53;
constexpr mpfr_exp_t kDoubleEmin = -1073;
constexpr mpfr_exp_t kDoubleEmax = 1024;

// The exceptions that trap, in the order of the x87 status flags: when more
// than one is pending, the first names the fault.
enum class Exception { none, invalid, divide_by_zero, overflow };

const char* name_of(Exception e) {
  switch (e) {
    case Exception::invalid:
      return "Domain";
    case Exception::divide_by_zero:
      return "Divide by 0";
    case Exception::overflow:
      return "Overflow";
    case Exception::none:
      break;
  }
  return "";
}

// One MPFR number.
class Number {
 public:
  explicit Number(mpfr_prec_t prec) { mpfr_init2(v_, prec); }
  ~Number() { mpfr_clear(v_); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
  operator mpfr_ptr() { return v_; }

 private:
  mpfr_t v_;
};

// One GMP integer.
class Integer {
 public:
  Integer() { mpz_init(v_); }
  ~Integer() { mpz_clear(v_); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  operator mpz_ptr() { return v_; }

 private:
  mpz_t v_;
};

// The calling thread's exponent range, set to the extended format's for as
// long as this lives and then put back.
class ExtendedRange {
 public:
  ExtendedRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) { set(kExtEmin, kExtEmax); }
  ~ExtendedRange() { set(emin_, emax_); }
  ExtendedRange(const ExtendedRange&) = delete;
  ExtendedRange& operator=(const ExtendedRange&) = delete;

  // Every range here has emin below 0 and emax above it, so setting one
  // and then the other never leaves emin above emax.
  static void set(mpfr_exp_t emin, mpfr_exp_t emax) {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
  }

 private:
  mpfr_exp_t emin_, emax_;
};

// What the x87 unit reports for an operation whose rounded result is r: a NaN
// made from operands that are not NaN is invalid (quiet NaN operands pass on
// silently), a finite non-zero value over zero divides by zero, and a result
// beyond the format overflows.
Exception raised(mpfr_srcptr r, bool nan_operand) {
  if (mpfr_nan_p(r) && !nan_operand) return Exception::invalid;
  if (mpfr_divby0_p()) return Exception::divide_by_zero;
  if (mpfr_overflow_p()) return Exception::overflow;
  return Exception::none;
}

// The evaluation of one table: the parameters and the working values, and the
// angle carried from one pixel to the next.
class Definition {
 public:
  Definition(double cang, double crad) : cang_(cang), crad_(crad) {
    mpz_set_ui(int64_max_, 1);
    mpz_mul_2exp(int64_max_, int64_max_, 63);
    mpz_neg(int64_min_, int64_max_);   // -2^63
    mpz_sub_ui(int64_max_, int64_max_, 1);  // 2^63 - 1
  }

  // The entry of destination column x, row y into noff, or the exception
  // that stops it.
  Exception entry(int x, int y, std::uint16_t& noff) {
    Exception e = Exception::none;

    // Step 1: exact differences of small integers and exact constants.
    const double ox = static_cast<double>(x) - 160.0;
    const double oy = static_cast<double>(y) - 100.0;

    // Step 2: rad = sqrt(ox * ox + oy * oy) + crad. The sum of squares goes
    // to sqrt as a double; the root stays extended until crad is added, and
    // the sum is stored.
    double s = 0.0;
    if ((e = mul(a_, ox, ox)) != Exception::none) return e;
    if ((e = mul(b_, oy, oy)) != Exception::none) return e;
    if ((e = add(a_, a_, b_)) != Exception::none) return e;
    if ((e = store(a_, s)) != Exception::none) return e;
    if ((e = fn(a_, mpfr_sqrt, s)) != Exception::none) return e;
    if ((e = add(a_, a_, crad_)) != Exception::none) return e;
    double rad = 0.0;
    if ((e = store(a_, rad)) != Exception::none) return e;

    // Step 3: ang = atan2(oy, ox) + rad / cang, the quotient and the sum
    // extended and the sum stored; the centre keeps the angle before it.
    if (ox != 0.0 || oy != 0.0) {
      if ((e = div(a_, rad, cang_)) != Exception::none) return e;
      if ((e = atan2(b_, oy, ox)) != Exception::none) return e;
      if ((e = add(a_, b_, a_)) != Exception::none) return e;
      if ((e = store(a_, ang_)) != Exception::none) return e;
    }

    return source(ang_, rad, noff);
  }

  // Steps 4 to 6 for the stored angle ang and radius rad: cos(ang) rad + 160
  // and sin(ang) rad + 100 in extended precision, each truncated to its
  // 16-bit coordinate, and the entry of that source.
  Exception source(double ang, double rad, std::uint16_t& noff) {
    Exception e = Exception::none;
    int nx = 0;
    if ((e = fn(a_, mpfr_cos, ang)) != Exception::none) return e;
    if ((e = mul(a_, a_, rad)) != Exception::none) return e;
    if ((e = add(a_, a_, 160.0)) != Exception::none) return e;
    if ((e = truncate16(a_, nx)) != Exception::none) return e;
    int ny = 0;
    if ((e = fn(a_, mpfr_sin, ang)) != Exception::none) return e;
    if ((e = mul(a_, a_, rad)) != Exception::none) return e;
    if ((e = add(a_, a_, 100.0)) != Exception::none) return e;
    if ((e = truncate16(a_, ny)) != Exception::none) return e;

    // Step 6.
    if (nx < 0 || nx > 319 || ny < 0 || ny > 199) {
      noff = 64000;
    } else {
      noff = static_cast<std::uint16_t>(nx + 320 * ny);
    }
    return Exception::none;
  }

 private:
  // An extended operand: a double widens exactly.
  mpfr_ptr ext(Number& slot, double d) {
    mpfr_set_d(slot, d, MPFR_RNDN);
    return slot;
  }
  static mpfr_ptr ext(Number&, Number& v) { return v; }

  // r = op(u, v) in the extended format, rounded once, with its exception.
  template <class Op, class U, class V>
  Exception extended(Number& r, Op op, U&& u, V&& v) {
    mpfr_ptr pu = ext(u_, u);
    mpfr_ptr pv = ext(v_, v);
    const bool nan_operand = mpfr_nan_p(pu) || mpfr_nan_p(pv);
    mpfr_clear_flags();
    const int t = op(r, pu, pv, MPFR_RNDN);
    mpfr_subnormalize(r, t, MPFR_RNDN);
    return raised(r, nan_operand);
  }
  template <class U, class V>
  Exception add(Number& r, U&& u, V&& v) {
    return extended(r, mpfr_add, u, v);
  }
  template <class U, class V>
  Exception mul(Number& r, U&& u, V&& v) {
    return extended(r, mpfr_mul, u, v);
  }
  Exception div(Number& r, double u, double v) { return extended(r, mpfr_div, u, v); }
  Exception atan2(Number& r, double u, double v) { return extended(r, mpfr_atan2, u, v); }

  // r = f(d) for a double argument, the true value rounded once to 64 bits.
  Exception fn(Number& r, int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double d) {
    mpfr_ptr pd = ext(u_, d);
    const bool nan_operand = mpfr_nan_p(pd) != 0;
    mpfr_clear_flags();
    const int t = f(r, pd, MPFR_RNDN);
    mpfr_subnormalize(r, t, MPFR_RNDN);
    return raised(r, nan_operand);
  }

  // A store of the extended value v to the double out. Rounded to 53 bits
  // first within the extended range, then brought into the double range,
  // where a value too large becomes infinity with the overflow flag and a
  // value too small for a normal double loses its low bits, each time with
  // the ternary value that keeps the rounding single.
  Exception store(mpfr_ptr v, double& out) {
    int t = mpfr_set(d_, v, MPFR_RNDN);
    mpfr_clear_flags();
    ExtendedRange::set(kDoubleEmin, kDoubleEmax);
    t = mpfr_check_range(d_, t, MPFR_RNDN);
    mpfr_subnormalize(d_, t, MPFR_RNDN);
    const bool overflow = mpfr_overflow_p() != 0;
    out = mpfr_get_d(d_, MPFR_RNDN);  // exact
    ExtendedRange::set(kExtEmin, kExtEmax);
    // A NaN or an infinity stores silently.
    return overflow ? Exception::overflow : Exception::none;
  }

  // The conversion: toward zero to a signed 64-bit integer, of which the low
  // 16 bits are the coordinate. A NaN, an infinity and a truncation outside
  // -2^63 to 2^63 - 1 cannot be converted: invalid.
  Exception truncate16(mpfr_ptr v, int& out) {
    if (!mpfr_number_p(v)) return Exception::invalid;
    mpfr_get_z(n_, v, MPFR_RNDZ);
    if (mpz_cmp(n_, int64_min_) < 0 || mpz_cmp(n_, int64_max_) > 0) return Exception::invalid;
    mpz_fdiv_r_2exp(n_, n_, 16);  // 0 to 65535, also for negative n
    const auto low = static_cast<int>(mpz_get_ui(n_));
    out = low < 32768 ? low : low - 65536;
    return Exception::none;
  }

  const double cang_, crad_;
  double ang_ = 0.0;
  Number a_{kExtPrec}, b_{kExtPrec}, u_{kExtPrec}, v_{kExtPrec}, d_{kDoublePrec};
  Integer n_, int64_min_, int64_max_;
};

}  // namespace

DefinedEntry define_entry(double ang, double rad) {
  const ExtendedRange range;
  Definition definition(1.0, 0.0);  // steps 4 to 6 use neither parameter
  DefinedEntry out;
  const Exception e = definition.source(ang, rad, out.entry);
  if (e != Exception::none) out.fault = name_of(e);
  return out;
}

DefinedTable define_table(double cang, double crad) {
  const ExtendedRange range;
  Definition definition(cang, crad);
  DefinedTable table;
  // File order: plane by plane, row by row, the plane's columns upward.
  int index = 0;
  for (int plane = 0; plane < 4; ++plane) {
    for (int y = 0; y < 200; ++y) {
      for (int x = plane; x < 320; x += 4, ++index) {
        const Exception e = definition.entry(x, y, table.entries[static_cast<std::size_t>(index)]);
        if (e != Exception::none) {
          table.fault = name_of(e);
          table.index = index;
          return table;
        }
      }
    }
  }
  return table;
}

}  // namespace swirl::definition
