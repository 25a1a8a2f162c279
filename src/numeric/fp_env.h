// The floating-point environment the library's arithmetic runs in, set for
// the span of one call and the caller's put back after it. The arithmetic
// is defined under round-to-nearest with every exception masked, with the
// x87 unit's precision at its 64-bit extended significand and SSE without
// flush-to-zero; a caller may run with any other rounding, precision or
// traps. FpEnvScope saves the caller's environment (its fenv modes and
// flags, and on x86 the x87 control word and MXCSR too, which some
// runtimes' fesetenv leaves partly alone), sets the library's, and on
// destruction restores the caller's exactly: the flags that the library's
// own operations raise do not reach the caller.
#pragma once

#include <cfenv>
#include <cstdint>

namespace swirl {

class FpEnvScope {
 public:
  FpEnvScope();
  ~FpEnvScope();
  FpEnvScope(const FpEnvScope&) = delete;
  FpEnvScope& operator=(const FpEnvScope&) = delete;

 private:
#if !defined(__wasm__)
  std::fenv_t saved_;
#endif
#if defined(__x86_64__) || defined(__i386__)
  std::uint16_t x87_control_ = 0;
  std::uint32_t mxcsr_ = 0;
#endif
};

}  // namespace swirl
