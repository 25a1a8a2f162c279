// The event loop: it waits for an event at most until the next frame is
// due, acts on the keys, steps the player, shows the screen where it
// changed and measures the frame rate over each second of running.
#include "event_loop.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "swirl.h"

namespace swirl::play {

namespace {

// The title: what runs (the parameters, or the table file), the frame, the
// frame rate once it is measured and, animated, the tables' computation time
// beside it.
std::string title_of(const Player& player, std::optional<double> fps, double table_seconds, const std::string& note) {
  char text[256];
  if (!player.table_name().empty()) {
    std::snprintf(text, sizeof text, "swirlplay: table %s, frame %ld", player.table_name().c_str(), player.frame());
  } else {
    std::snprintf(text, sizeof text, "swirlplay: cang %.17g, crad %.17g, frame %ld", player.params().cang,
                  player.params().crad, player.frame());
  }
  std::string title = text;
  if (fps) {
    std::snprintf(text, sizeof text, ", %.1f fps", *fps);
    title += text;
  }
  if (player.animated()) {
    std::snprintf(text, sizeof text, ", table %.2f ms, animated", table_seconds * 1000.0);
    title += text;
  } else if (player.computing()) {
    title += ", computing";
  }
  if (player.fault() != SWIRL_FAULT_NONE) title += std::string(", ") + swirl_fault_name(player.fault());
  if (player.paused) title += ", paused";
  if (player.saving()) title += ", saving when ready";
  if (!note.empty()) title += ", " + note;
  return title;
}

}  // namespace

void run_event_loop(Window& w, Player& player, long fps) {
  const double ticks_per_second = static_cast<double>(SDL_GetPerformanceFrequency());
  const auto now = [] { return SDL_GetPerformanceCounter(); };
  const std::uint64_t period = fps > 0 ? static_cast<std::uint64_t>(ticks_per_second / static_cast<double>(fps)) : 0;
  std::uint64_t next_frame = now();
  // The frame rate is measured over each second of running, and unknown
  // before the first such second and while paused.
  std::uint64_t rate_start = now();
  long rate_base = player.frames_made();
  std::optional<double> achieved;
  const auto restart_rate = [&] {
    rate_start = now();
    rate_base = player.frames_made();
    achieved.reset();
  };
  double table_seconds = 0.0;
  std::string note, shown_title;
  std::vector<std::uint32_t> rgb;
  bool dirty = true;  // the screen changed since it was last shown
  bool keys_shown = false;
  const auto report = [&note](const Player::Saved& saved) {
    if (saved.ok) {
      std::printf("%s\n", saved.line.c_str());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "swirlplay: %s\n", saved.line.c_str());
    }
    note = saved.line;
  };

  for (bool running = true; running;) {
    // Wait for an event, at most until the next frame is due.
    SDL_Event ev;
    int timeout_ms = 100;
    if (!player.paused) {
      const std::uint64_t t = now();
      timeout_ms = fps == 0 || t >= next_frame
                       ? 0
                       : static_cast<int>(static_cast<double>(next_frame - t) * 1000.0 / ticks_per_second);
    }
    if ((player.computing() || player.animated()) && timeout_ms > 2) timeout_ms = 2;  // look for the new table soon
    for (bool have = SDL_WaitEventTimeout(&ev, timeout_ms) != 0; have; have = SDL_PollEvent(&ev) != 0) {
      if (ev.type == SDL_QUIT) running = false;
      if (ev.type == SDL_WINDOWEVENT) dirty = true;  // exposed or resized: draw again
      if (ev.type != SDL_KEYDOWN) continue;
      switch (ev.key.keysym.sym) {
        case SDLK_RIGHT:
          player.more_twist();
          break;
        case SDLK_LEFT:
          player.less_twist();
          break;
        case SDLK_n:
          player.negate_twist();
          break;
        case SDLK_UP:
          player.shift_out();
          break;
        case SDLK_DOWN:
          player.shift_in();
          break;
        case SDLK_r:
          player.restore();
          dirty = true;
          break;
        case SDLK_SPACE:
          player.paused = !player.paused;
          next_frame = now();
          restart_rate();
          break;
        case SDLK_PERIOD:
          if (player.paused) {
            player.step();
            dirty = true;
          }
          break;
        case SDLK_a:
          player.animate(!player.animated());
          next_frame = now();
          break;
        case SDLK_s:
          // The table of the parameters in the title, once it is ready.
          if (const auto saved = player.save_table()) {
            report(*saved);
          } else {
            note.clear();
          }
          break;
        case SDLK_p:
          report(player.save_screen());
          break;
        case SDLK_h:
        case SDLK_F1:
          keys_shown = !keys_shown;
          dirty = true;
          break;
        case SDLK_q:
        case SDLK_ESCAPE:
          running = false;
          break;
        default:
          break;
      }
    }
    if (player.poll()) dirty = true;
    if (const auto saved = player.take_saved()) report(*saved);

    const std::uint64_t t = now();
    if (!player.paused && (fps == 0 || t >= next_frame)) {
      player.step();  // animated, the frame may wait for its table
      dirty = true;
      next_frame = fps == 0 || t - next_frame > period ? t + period : next_frame + period;
    }
    if (dirty) {
      present(w, player.screen(), keys_shown, rgb);
      dirty = false;
    }
    if (t - rate_start >= static_cast<std::uint64_t>(ticks_per_second)) {
      if (!player.paused) {
        achieved = static_cast<double>(player.frames_made() - rate_base) * ticks_per_second /
                   static_cast<double>(t - rate_start);
      }
      table_seconds = player.take_table_seconds();
      rate_start = t;
      rate_base = player.frames_made();
    }
    // In the first second, the first tables' time.
    const double shown_seconds = table_seconds > 0.0 ? table_seconds : player.last_table_seconds();
    const std::string title = title_of(player, player.paused ? std::nullopt : achieved, shown_seconds, note);
    if (title != shown_title) {
      SDL_SetWindowTitle(w.window, title.c_str());
      shown_title = title;
    }
  }
}

}  // namespace swirl::play
