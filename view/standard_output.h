// Text for standard output that must be seen to arrive: the help and the
// version, whose loss to a full disk or a closed pipe is an error.
#pragma once

#include <string>

namespace swirl::view {

// Writes text to standard output and flushes it. Returns the exit status:
// 0, or 1 after "PROGRAM: standard output: write: REASON" on standard error.
int print_to_stdout(const char* program, const std::string& text);

}  // namespace swirl::view
