// swirlview's command line: its options, their values and the rules
// between them, read into one set of choices before anything is opened.
#pragma once

#include <optional>
#include <string>

#include "options.h"
#include "table.h"

namespace swirl::view {

struct ViewOptions {
  SharedOptions shared;
  std::string table_path = kTableFileName;  // unread where the parameters compute it
  std::string output = "swirl.png";
  std::string dos_dir;  // where the files for SWIRL.COM go, or ""
  long iterations = 1;
  long frames = 0;  // 0: one picture
  long delay = 3;
  long hold = 0;  // 0: the delay
  bool side_by_side = false;
  bool gif = false;  // the output's name ends in .gif
};

// Reads the command line into o. Returns the exit status where the run
// ends here (--help, --version, a usage error, told on the way), or nullopt.
std::optional<int> read_view_options(int argc, char** argv, ViewOptions& o);

}  // namespace swirl::view
