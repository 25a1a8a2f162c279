// swirlplay: the swirl running live in a window, with the parameters on the
// keys and the table computed anew at once: animated, a new table applied to
// the picture every frame, or as an effect that applies the table to its own
// screen every frame. Its outline: read the command line, read the table
// file and the picture, open the window, run until the user quits.
#include <signal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "event_loop.h"
#include "load_inputs.h"
#include "play_options.h"
#include "player.h"
#include "render.h"
#include "table.h"
#include "window.h"

using namespace swirl;
using namespace swirl::play;

namespace {

// What swirlplay reads before a window opens.
struct Inputs {
  std::optional<Table> table;  // a table file's, or none: computed from the parameters
  view::Picture source;
};

// Reads the table file and the picture of o. Nullopt after the message.
std::optional<Inputs> read_inputs(const PlayOptions& o) {
  Inputs in;
  if (!o.table_path.empty()) {
    in.table.emplace();
    if (!view::load_table_file("swirlplay", o.table_path, *in.table)) return std::nullopt;
  }
  auto pic = view::load_picture("swirlplay", o.shared, false);
  if (!pic) return std::nullopt;
  in.source = std::move(*pic);
  return in;
}

// The player of the inputs, started as o says.
Player start_player(const PlayOptions& o, Inputs& in) {
  std::vector<std::uint8_t> bg =
      view::background_pixel(in.source, o.shared.conversion.background);  // may add a palette entry
  const std::string table_name = o.table_path == "-" ? "standard input" : o.table_path;
  return in.table ? Player(std::move(in.source), std::move(bg), *in.table, table_name)
                  : Player(std::move(in.source), std::move(bg), o.shared.params);
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows up as a write error

  PlayOptions options;
  if (const auto status = read_play_options(argc, argv, options)) return *status;
  // Everything is read and checked before a window opens.
  auto inputs = read_inputs(options);
  if (!inputs) return 1;
  Player player = start_player(options, *inputs);
  player.paused = options.paused;
  // Animated, the picture stays on the screen from the first frame, where
  // fed on itself it wears away to the background within two seconds; a
  // table file cannot be animated, so it runs as it is.
  if (options.animate.value_or(options.table_path.empty())) player.animate(true);

  Window window;
  if (!open_window(window, options.shared.scale)) return 1;
  run_event_loop(window, player, options.fps);
  return 0;
}
