// The switch to the library's floating-point environment and back
// (fp_env.h): <cfenv> everywhere, and on x86 the x87 control word and MXCSR
// read and written directly, as the C library's fenv functions of some
// systems do not cover the precision control or flush-to-zero.
#include "numeric/fp_env.h"

namespace swirl {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Every exception masked, precision control 64 bits, round to nearest.
constexpr std::uint16_t kX87Control = 0x037F;
// Every exception masked, round to nearest, neither flush-to-zero nor
// denormals-are-zero.
constexpr std::uint32_t kMxcsr = 0x1F80;

std::uint16_t read_x87_control() {
  std::uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  return cw;
}

void write_x87_control(std::uint16_t cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw) : "memory"); }

// MXCSR exists from SSE on; an i686 build without SSE has none to set.
#if defined(__SSE__)
std::uint32_t read_mxcsr() {
  std::uint32_t m;
  __asm__ __volatile__("stmxcsr %0" : "=m"(m));
  return m;
}

void write_mxcsr(std::uint32_t m) { __asm__ __volatile__("ldmxcsr %0" : : "m"(m) : "memory"); }
#else
std::uint32_t read_mxcsr() { return 0; }
void write_mxcsr(std::uint32_t) {}
#endif
#endif

}  // namespace

#if defined(__wasm__)

// WebAssembly has round-to-nearest alone and no traps: nothing to switch.
FpEnvScope::FpEnvScope() = default;
FpEnvScope::~FpEnvScope() = default;

#elif defined(__x86_64__) || defined(__i386__)

FpEnvScope::FpEnvScope() : x87_control_(read_x87_control()), mxcsr_(read_mxcsr()) {
  std::fegetenv(&saved_);
  write_x87_control(kX87Control);
  write_mxcsr(kMxcsr);
}

FpEnvScope::~FpEnvScope() {
  // fesetenv puts back the status flags of both units; the control words
  // are then written whole.
  std::fesetenv(&saved_);
  write_x87_control(x87_control_);
  write_mxcsr(mxcsr_);
}

#else

FpEnvScope::FpEnvScope() {
  std::fegetenv(&saved_);
  // The default environment: round to nearest, no traps, no flush-to-zero
  // (on aarch64 and arm the FPCR/FPSCR cleared but for reserved bits).
  std::fesetenv(FE_DFL_ENV);
}

FpEnvScope::~FpEnvScope() { std::fesetenv(&saved_); }

#endif

}  // namespace swirl
