// The generator's process set-up on Windows: standard output and error in
// binary mode, since the C library's text mode would turn each "\n" into
// "\r\n" (a console shows a plain "\n" as a line end all the same). Windows
// has no file-size signal.
#include <fcntl.h>
#include <io.h>

#include "run_setup.h"

void prepare_output() {
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

void prepare_process() {}
