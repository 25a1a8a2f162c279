// swirlview: shows what a swirl table does to a picture, by applying it to a
// picture (or a built-in test card) and writing the result as PNG or GIF.
// Its outline: read the command line, read and check everything that is
// read, then write.
#include <signal.h>

#include <cstdio>
#include <new>

#include "picture.h"
#include "signal_route.h"
#include "table.h"
#include "view_inputs.h"
#include "view_options.h"
#include "view_outputs.h"

using namespace swirl;
using namespace swirl::view;

namespace {

int run_swirlview(int argc, char** argv) {
  // A file-size limit then shows up as a write error instead of a signal.
  signal(SIGXFSZ, SIG_IGN);
  route_signals_to_main_thread();

  ViewOptions options;
  if (const auto status = read_view_options(argc, argv, options)) return *status;
  // Everything is read and checked before anything is written.
  Table table;
  Picture source;
  if (const auto status = read_view_inputs(options, table, source)) return *status;

  if (!options.dos_dir.empty()) return write_dos_output(options, table, source);
#ifdef SWIRL_HAVE_GIF
  if (options.gif) return write_gif_output(options, table, source);
#endif
  return write_png_output(options, table, source);
}

}  // namespace

// Memory that runs out ends the run with one line and status 1: the writer
// has removed its temporary file on the way.
int main(int argc, char** argv) {
  try {
    return run_swirlview(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "swirlview: out of memory\n");
    return 1;
  }
}
