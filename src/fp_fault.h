// The arithmetic fault policy: the floating-point environment the generator
// runs in, and how an arithmetic fault ends the run.
#pragma once

#include <string>

#include "swirl_map.h"

namespace swirl {

// Round to nearest with the full 64-bit extended mantissa. Every exception
// stays masked: the mapping checks each operation that could fault instead
// of letting the unit trap, so a fault is reported at a defined point.
void establish_fp_environment();

// The line written to the error stream for a fault, e.g.
// "Floating point error: Divide by 0.\n".
std::string fault_message(Fault fault);

// Reports the fault on the error output and ends the process with status 3
// at once: no stream is flushed, so buffered progress output is dropped.
[[noreturn]] void end_run_on_fault(Fault fault);

}  // namespace swirl
