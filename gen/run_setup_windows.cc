// The generator's process set-up on Windows. Standard output and error in
// binary mode, since the C library's text mode would turn each "\n" into
// "\r\n" (a console shows a plain "\n" as a line end all the same); and
// standard output given a buffer of its own, as on Linux (where it is the
// file's block, 4096 bytes): without one the C library flushes it after
// every printf, and a run ended by a fault would show the progress that a
// Linux run drops. Windows has no file-size signal. A run ends at once by
// TerminateProcess: _exit would let the C library flush the streams on its
// way out.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <cstdio>

#include "run_setup.h"

void prepare_output() {
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  std::setvbuf(stdout, nullptr, _IOFBF, 4096);
}

void prepare_process() {}

void end_process_now(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  _exit(status);  // only should the system refuse
}
