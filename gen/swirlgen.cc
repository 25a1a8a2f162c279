// swirlgen: computes the swirl displacement table for a 320 x 200 picture of
// one byte per pixel and writes it to "vorl.dat" in the current directory.
//
//   swirlgen [CANG CRAD]
//
// CANG is the twist divisor (default 400), CRAD the radial offset (default
// 1.5). Alone, -h/--help and -V/--version print the usage or the version
// and write nothing; any other lone argument is ignored. Exit status: 0
// with the table in place, 1 when it could not be written (the earlier
// table is kept), 3 after an arithmetic fault.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fp_fault.h"
#include "run_setup.h"
#include "swirl.h"

namespace {

constexpr const char* kHelp =
    "usage: swirlgen [CANG CRAD]\n"
    "\n"
    "Computes the swirl displacement table for a 320 x 200 picture of one byte\n"
    "per pixel and writes it to vorl.dat in the current directory. An earlier\n"
    "vorl.dat is replaced only by a complete new table.\n"
    "\n"
    "  CANG           the twist divisor (default 400)\n"
    "  CRAD           the radial offset (default 1.5)\n"
    "  -h, --help     show this help and write nothing\n"
    "  -V, --version  show the version and write nothing\n"
    "\n"
    "Both numbers are given, or neither; any other lone argument is ignored.\n"
    "Exit status: 0 with the table in place, 1 when it could not be written,\n"
    "3 after an arithmetic fault.\n";

// What the arguments ask for. Only these four words, and only alone, ask
// for the help or the version: any other lone argument is ignored, as it
// always was, and the default table is written.
enum class Request { table, help, version };

Request request_of(int argc, char** argv) {
  if (argc != 2) return Request::table;
  const std::string_view arg = argv[1];
  if (arg == "-h" || arg == "--help") return Request::help;
  if (arg == "-V" || arg == "--version") return Request::version;
  return Request::table;
}

}  // namespace

int main(int argc, char** argv) {
  prepare_output();
  if (const Request request = request_of(argc, argv); request != Request::table) {
    const int put = request == Request::help ? std::fputs(kHelp, stdout) : std::printf("swirlgen %s\n", swirl_version());
    if (put < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "swirlgen: standard output: write: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }

  establish_fp_environment();
  prepare_process();

  double cang = SWIRL_DEFAULT_CANG;
  double crad = SWIRL_DEFAULT_CRAD;
  swirl_params_from_args(argc, argv, &cang, &crad);

  // The table takes about a millisecond, so the progress lines, one every
  // 16 rows of each plane, follow it up to the row where it stopped.
  uint16_t table[SWIRL_ENTRIES];
  uint32_t fault_index = 0;
  const enum swirl_fault fault = swirl_table(cang, crad, table, &fault_index);
  const uint32_t last = fault == SWIRL_FAULT_NONE ? SWIRL_ENTRIES - 1 : fault_index;

  // Progress lines end in a carriage return only, so on a terminal they
  // must go out unbuffered to be seen at all; elsewhere they are buffered.
  // A failed write is seen by the stream's error flag as well: mingw's
  // printf returns its count even when the write under it failed.
  if (isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IONBF, 0);
  int out_err = 0;
  constexpr uint32_t kRow = SWIRL_WIDTH / 4;  // a plane's row of entries
  for (uint32_t i = 0; i <= last; i += kRow) {
    unsigned x = 0, y = 0;
    swirl_entry_destination(i, &x, &y);  // x is the plane: the row's first column
    if (y % 16 == 0 && (std::printf(" p(%u):%u%%...\t   \r", x, y / 2) < 0 || std::ferror(stdout)) && out_err == 0) {
      out_err = errno;
    }
  }
  if (fault != SWIRL_FAULT_NONE) end_run_on_fault(fault);

  // The table's own storage becomes the file's bytes.
  auto* bytes = reinterpret_cast<uint8_t*>(table);
  swirl_encode(table, bytes);
  struct swirl_file_error err;
  if (swirl_write_file(SWIRL_FILE_NAME, bytes, SWIRL_FILE_BYTES, &err) != 0) {
    char text[sizeof err.file + 256];
    std::fprintf(stderr, "swirlgen: %s\n", swirl_describe_file_error(&err, text, sizeof text));
    return 1;
  }
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && out_err == 0) out_err = errno;
  if (out_err != 0) {
    std::fprintf(stderr, "swirlgen: standard output: write: %s\n", std::strerror(out_err));
    return 1;
  }
  return 0;
}
