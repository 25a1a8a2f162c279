// swirlplay's command line: its options, CANG and CRAD, and the rules
// between them, read into one set of choices before anything is opened.
#pragma once

#include <optional>
#include <string>

#include "options.h"

namespace swirl::play {

struct PlayOptions {
  view::SharedOptions shared;  // the scale from 3, at most what the display has room for
  std::string table_path;      // a table file to run, "-" for standard input, or ""
  long fps = 70;               // frames a second; 0 as fast as possible
  bool paused = false;
  std::optional<bool> animate;  // unsaid: animated, but for a table file
  PlayOptions() { shared.scale = 3; }
};

// Reads the command line into o. Returns the exit status where the run
// ends here (--help, --version, a usage error, told on the way), or nullopt.
std::optional<int> read_play_options(int argc, char** argv, PlayOptions& o);

}  // namespace swirl::play
