// The generator's floating-point set-up, and the ending of a run by an
// arithmetic fault.
#include "fp_fault.h"

#include <unistd.h>

#include <cfenv>
#include <cstdio>

#include "run_setup.h"

void establish_fp_environment() {
  std::fesetround(FE_TONEAREST);
#if defined(__x86_64__) || defined(__i386__)
  // Precision control to 64 bits; the long double arithmetic of the mapping
  // depends on it (some systems, Windows among them, start the x87 unit at
  // 53 bits).
  unsigned short cw = 0;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  cw = static_cast<unsigned short>(cw | 0x300u);  // both precision-control bits set
  __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
}

void end_run_on_fault(enum swirl_fault fault) {
  // The error stream is unbuffered, so the message is out at once; the
  // second line goes to the descriptor directly, with its own line end.
  std::fprintf(stderr, "Floating point error: %s.\n", swirl_fault_name(fault));
  static const char kAbnormal[] = "Abnormal program termination\r\n";
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kAbnormal, sizeof kAbnormal - 1);
  end_process_now(3);
}
