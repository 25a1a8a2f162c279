// Reading swirlview's table and picture, and refusing outputs that would
// overwrite them: the table and the picture being read are refused as
// outputs under any name ("-" either way, a link, standard output
// redirected onto one).
#include "view_inputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "load_inputs.h"
#include "output_names.h"
#include "swirl.h"

namespace swirl::view {

namespace {

// The directory that holds path, where it does not exist: swirlview makes
// none, so that a mistyped name does not scatter directories.
std::optional<std::string> missing_directory(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::nullopt;
  const std::string dir = path.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 ? S_ISDIR(st.st_mode) : errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  return dir;
}

// What an input name ("-" for standard input) or an output name ("-" for
// standard output) reaches, through links or another name.
bool file_of(const std::string& name, int stdio_fd, struct stat& st) {
  return is_stdio(name) ? fstat(stdio_fd, &st) == 0 : stat(name.c_str(), &st) == 0;
}

// Only a file or a disk holds what it is given; a terminal or a pipe both
// read and written is no table to lose.
bool same_file(const struct stat& a, const struct stat& b) {
  return (S_ISREG(a.st_mode) || S_ISBLK(a.st_mode)) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<int> read_view_inputs(const ViewOptions& o, Table& table, Picture& source) {
  const SharedOptions& shared = o.shared;
  if (shared.params_given) {
    // As swirlgen ends on a fault, with its message and status.
    if (const Fault fault = make_table(shared.params, table); fault != SWIRL_FAULT_NONE) {
      std::fprintf(stderr, "swirlview: Floating point error: %s.\n", swirl_fault_name(fault));
      return 3;
    }
  } else if (!load_table_file("swirlview", o.table_path, table)) {
    return 1;
  }
  struct stat read_st[2];
  const bool known[2] = {!shared.params_given && file_of(o.table_path, STDIN_FILENO, read_st[0]),
                         !shared.input.empty() && file_of(shared.input, STDIN_FILENO, read_st[1])};
  const char* const what[2] = {"table", "picture"};
  const bool numbered = o.frames > 0 && !o.gif;
  for (int k = 1; k <= (numbered ? o.frames : 1); ++k) {
    const std::string name = numbered ? frame_name(o.output, k) : o.output;
    struct stat st;
    if (!file_of(name, STDOUT_FILENO, st)) continue;
    for (int i = 0; i < 2; ++i) {
      if (known[i] && same_file(st, read_st[i])) {
        std::fprintf(stderr, "swirlview: %s: is the %s being read; not overwritten\n",
                     shown_name(name, "standard output").c_str(), what[i]);
        return 1;
      }
    }
  }
  if (!is_stdio(o.output)) {
    if (const auto dir = missing_directory(o.output)) {
      std::fprintf(stderr, "swirlview: %s: the directory %s does not exist\n", o.output.c_str(), dir->c_str());
      return 1;
    }
  }
  auto pic = load_picture("swirlview", shared, true);
  if (!pic) return 1;
  source = std::move(*pic);
  return std::nullopt;
}

}  // namespace swirl::view
