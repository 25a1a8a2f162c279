// swirlplay: the swirl running live in a window, with the parameters on the
// keys and the table computed anew at once: animated, a new table applied to
// the picture every frame, or as an effect that applies the table to its own
// screen every frame.
#include <SDL.h>
#include <SDL_test_font.h>
#include <getopt.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "picture_file.h"
#include "player.h"
#include "render.h"
#include "signal_route.h"
#include "standard_output.h"
#include "swirl.h"
#include "table.h"

using namespace swirl;
using namespace swirl::play;
using namespace swirl::view;

namespace {

constexpr const char* kUsage =
    "usage: swirlplay [--input PICTURE] [--background RRGGBB] [--resize fit|fill|stretch]\n"
    "                 [--dither none|ordered|fs] [--scale S] [--fps N] [--paused]\n"
    "                 [--animate | --repeat] [--table FILE | --cang CANG --crad CRAD | [--] CANG CRAD]\n";

constexpr const char* kHelp =
    "Runs the swirl live in a window. It starts animated: CANG and CRAD swing\n"
    "about their values and every frame is a new table applied to the picture.\n"
    "Repeated (the a key, --repeat, or a --table file), every frame applies the\n"
    "table to the screen, the result becoming the next screen. Without --table\n"
    "the table is computed from CANG and CRAD (default 400 and 1.5), as swirlgen\n"
    "computes it; put -- before a negative CANG, or give it as --cang=CANG.\n"
    "\n"
    "  -i, --input PICTURE      the source picture, PNG, JPEG, GIF, WebP or BMP\n"
    "                           (default: a test card); one of another size or\n"
    "                           format is resampled to 320 x 200 and its colours\n"
    "                           put in a palette of 256\n"
    "  -b, --background RRGGBB  colour for sources off the picture, and for the\n"
    "                           border of a fitted picture (default 000000;\n"
    "                           #RRGGBB also)\n"
    "      --resize HOW         fit: the whole picture, bordered (the default);\n"
    "                           fill: the screen filled, the overflow cut off;\n"
    "                           stretch: to 320 x 200 whatever its shape\n"
    "      --dither HOW         for a picture of more than 256 colours: none,\n"
    "                           ordered, or fs, error diffusion (the default)\n"
    "      --cang CANG          the twist divisor to start with (default 400)\n"
    "      --crad CRAD          the radial offset to start with (default 1.5)\n"
    "  -s, --scale S            enlarge the window by a whole factor, 1 to 16\n"
    "                           (default 3; at most what the display has room for)\n"
    "      --fps N              frames a second, 0 to 1000; 0 is as fast as possible\n"
    "                           (default 70)\n"
    "      --paused             start paused\n"
    "  -a, --animate            start animated, the parameters moving by themselves\n"
    "                           (the default without --table)\n"
    "      --repeat             start with the table applied to the screen again\n"
    "                           and again (the default with --table)\n"
    "  -t, --table FILE         run a table file (- for standard input) instead of\n"
    "                           computing one\n"
    "  -h, --help               show this help\n"
    "  -V, --version            show the version\n"
    "\n";

constexpr const char* kKeys =
    "Keys:\n"
    "  Right / Left   more / less twist (cang divided / multiplied by 1.25; from 0,\n"
    "                 an infinity or a NaN, cang starts again at 400 with its sign)\n"
    "  n              turn the other way (cang negated)\n"
    "  Up / Down      sources further out / further in (crad + / - 0.25)\n"
    "  a              animated or repeated: animated, crad and cang swing about\n"
    "                 their values and every frame is a new table applied to the\n"
    "                 source picture; repeated, every frame applies the table to\n"
    "                 the screen\n"
    "  r              restore the source picture\n"
    "  Space          pause and resume\n"
    "  .              one frame, while paused\n"
    "  s              save the table of the parameters shown as vorl.dat\n"
    "  p              save the screen as swirlplay-NNNN.png\n"
    "  h, F1          show or hide the keys over the picture\n"
    "  q, Escape      quit\n";

constexpr const char* kExitStatus =
    "Exit status: 0 when quit, 1 when a file cannot be read or no window can be\n"
    "opened, 2 for a usage error.\n";

// The keys as drawn over the picture: 8-pixel letters on the 320 x 200
// screen, so at most 40 a line.
constexpr const char* kKeyLines[] = {
    "Right Left  more / less twist", "n           turn the other way", "Up Down     sources out / in",
    "a           animated / repeated",  "r           the source again",   "Space       pause, resume",
    ".           one frame, paused", "s           save the table",     "p           save the screen",
    "h F1        these keys on / off", "q Escape    quit",
};

enum { kFps = view::kOwnOption, kPaused, kRepeat };
const std::vector<option> kOptions = view::with_shared_options({
    {"fps", required_argument, nullptr, kFps},
    {"paused", no_argument, nullptr, kPaused},
    {"animate", no_argument, nullptr, 'a'},
    {"repeat", no_argument, nullptr, kRepeat},
    {"table", required_argument, nullptr, 't'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
});
constexpr const char* kShortOptions = ":i:b:s:t:ahV";

int usage_error(const std::string& message) { return view::usage_error("swirlplay", kUsage, message); }

// Whether text reads as a negative number, which getopt would take for
// options: a minus, then a digit, a point, "inf" or "nan".
bool looks_negative(const char* text) {
  if (text[0] != '-' || text[1] == '\0') return false;
  return std::strchr("0123456789.", text[1]) != nullptr || std::strncmp(text + 1, "inf", 3) == 0 ||
         std::strncmp(text + 1, "nan", 3) == 0;
}

// Whether the argument after arg is arg's value, as getopt takes it: arg is
// a short option with a value ("-s"), or a long one or getopt's abbreviation
// of it ("--scale", "--sc") without "=".
bool value_follows(const char* arg) {
  if (arg[0] != '-' || arg[1] == '\0') return false;
  if (arg[1] != '-') {
    const char* o = std::strchr(kShortOptions, arg[1]);
    return arg[2] == '\0' && o != nullptr && arg[1] != ':' && o[1] == ':';
  }
  const char* name = arg + 2;
  if (std::strchr(name, '=') != nullptr) return false;
  const std::size_t n = std::strlen(name);
  bool any = false, all = true;
  for (const option* o = kOptions.data(); o->name != nullptr; ++o) {
    if (std::strncmp(o->name, name, n) != 0) continue;
    if (std::strlen(o->name) == n) return o->has_arg == required_argument;
    any = true;
    all = all && o->has_arg == required_argument;
  }
  return any && all;
}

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

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ~Window() {
    SDLTest_CleanupTextDrawing();  // its letters are textures of the renderer
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// The keys in white on a dark box over the upper left of the picture, in
// the screen's own pixels: drawn into the frame, they leave the window and
// its events alone.
void draw_keys(Window& w) {
  constexpr int kLine = 10, kMargin = 6;
  int longest = 0;
  for (const char* line : kKeyLines) longest = std::max(longest, static_cast<int>(std::strlen(line)));
  const int lines = static_cast<int>(sizeof kKeyLines / sizeof kKeyLines[0]);
  const SDL_Rect box{kMargin, kMargin, longest * FONT_CHARACTER_SIZE + 2 * kMargin, lines * kLine + 2 * kMargin - 2};
  SDL_SetRenderDrawBlendMode(w.renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 200);
  SDL_RenderFillRect(w.renderer, &box);
  SDL_SetRenderDrawColor(w.renderer, 255, 255, 255, 255);
  for (int i = 0; i < lines; ++i) SDLTest_DrawString(w.renderer, 2 * kMargin, 2 * kMargin + i * kLine, kKeyLines[i]);
}

// The screen shown with whole-pixel scaling, letterboxed in the window.
void present(Window& w, const view::Picture& screen, bool keys, std::vector<std::uint32_t>& rgb) {
  view::to_rgb(screen, rgb);
  SDL_UpdateTexture(w.texture, nullptr, rgb.data(), kWidth * 4);
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  if (keys) draw_keys(w);
  SDL_RenderPresent(w.renderer);
}

// The largest whole factor up to scale at which the window fits the
// display's usable area (the screen less panels and docks), at least 1.
long fitting_scale(long scale) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return scale;  // then the window manager decides
  while (scale > 1 && (kWidth * scale > usable.w || kHeight * scale > usable.h)) --scale;
  return scale;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows up as a write error

  view::SharedOptions shared;
  shared.scale = 3;
  std::string table_path;
  long fps = 70;
  bool paused = false;
  std::optional<bool> animate;  // unsaid: animated, but for a table file

  // A negative CANG would be read as options ("-400", "-inf"): it goes after
  // "--". An option's own value ("--scale -1") is that option's business.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (value_follows(argv[i])) {
      ++i;
    } else if (looks_negative(argv[i])) {
      return usage_error(std::string("'") + argv[i] + "': put -- before a negative number");
    }
  }
  opterr = 0;  // messages of our own, with the usage line
  for (int c; (c = getopt_long(argc, argv, kShortOptions, kOptions.data(), nullptr)) != -1;) {
    std::string error;
    if (view::read_shared_option(c, optarg, shared, error)) {
      if (!error.empty()) return usage_error(error);
      continue;
    }
    switch (c) {
      case kFps:
        if (const auto err = view::read_count("--fps", optarg, 0, 1000, fps)) return usage_error(*err);
        break;
      case kPaused:
        paused = true;
        break;
      case 'a':
        animate = true;
        break;
      case kRepeat:
        animate = false;
        break;
      case 't':
        if (*optarg == '\0') return usage_error("empty table name");
        table_path = optarg;
        break;
      case 'h':
        return print_to_stdout("swirlplay", std::string(kUsage) + "\n" + kHelp + kKeys + "\n" + kExitStatus);
      case 'V':
        return print_to_stdout("swirlplay", std::string("swirlplay ") + SWIRL_VERSION + "\n");
      default:
        return usage_error(view::getopt_mistake(c, argv));
    }
  }
  const std::string& input = shared.input;
  const view::Rgb background = shared.conversion.background;
  const bool params_given = shared.params_given;
  Params& params = shared.params;
  long scale = shared.scale;
  const int numbers = argc - optind;
  if (numbers != 0 && numbers != 2) return usage_error("give both CANG and CRAD, or neither");
  if (numbers == 2 && !table_path.empty()) return usage_error("--table and CANG CRAD exclude each other");
  if (params_given && !table_path.empty()) return usage_error("--table and --cang, --crad exclude each other");
  if (params_given && numbers == 2) return usage_error("--cang, --crad and CANG CRAD: give the parameters once");
  if (table_path == "-" && input == "-") return usage_error("--table - and --input - both name standard input");
  if (numbers == 2) {
    if (const auto err = view::read_param("CANG", argv[optind], params.cang)) return usage_error(*err);
    if (const auto err = view::read_param("CRAD", argv[optind + 1], params.crad)) return usage_error(*err);
  }

  // Everything is read and checked before a window opens.
  std::optional<Table> table;
  const std::string table_name = table_path == "-" ? "standard input" : table_path;
  if (!table_path.empty()) {
    table.emplace();
    if (const auto err = table_path == "-" ? read_table(stdin, *table) : load_table(table_path, *table)) {
      std::fprintf(stderr, "swirlplay: %s: %s\n", table_name.c_str(), err->c_str());
      return 1;
    }
  }
  view::Picture source;
  if (input.empty()) {
    source = view::test_card();
  } else {
    std::string error;
    view::Converted converted;
    auto pic = view::read_picture_file(input, shared.conversion, converted, error);
    if (!pic) {
      std::fprintf(stderr, "swirlplay: %s: %s\n", input == "-" ? "standard input" : input.c_str(), error.c_str());
      return 1;
    }
    source = std::move(*pic);
  }
  std::vector<std::uint8_t> bg = view::background_pixel(source, background);  // may add a palette entry

  Player player = table ? Player(std::move(source), std::move(bg), *table, table_name)
                        : Player(std::move(source), std::move(bg), params);
  player.paused = paused;
  // Animated, the picture stays on the screen from the first frame, where
  // fed on itself it wears away to the background within two seconds; a
  // table file cannot be animated, so it runs as it is.
  if (animate.value_or(table_path.empty())) player.animate(true);

  Window w;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const auto no_window = [] {
    std::fprintf(stderr, "swirlplay: cannot open a window: %s\n", SDL_GetError());
    return 1;
  };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return no_window();
  // After SDL_Init, which makes SIGINT and SIGTERM a request to quit.
  route_signals_to_main_thread();
  // Where there is no display SDL falls back on drivers that draw nowhere;
  // only someone who asks for one by name (SDL_VIDEODRIVER) gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      (asked == nullptr || std::strcmp(asked, driver) != 0)) {
    SDL_SetError("no display (SDL found only its %s driver)", driver);
    return no_window();
  }
  scale = fitting_scale(scale);
  const int width = kWidth * static_cast<int>(scale), height = kHeight * static_cast<int>(scale);
  // Hidden until the renderer is made: a GL renderer may have SDL make the
  // window anew, and a window shown before that would be a different one.
  w.window = SDL_CreateWindow("swirlplay", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (w.window == nullptr) return no_window();
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (w.renderer == nullptr) return no_window();
  SDL_RenderSetLogicalSize(w.renderer, kWidth, kHeight);
  SDL_RenderSetIntegerScale(w.renderer, SDL_TRUE);
  w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (w.texture == nullptr) return no_window();
  SDL_ShowWindow(w.window);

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
      timeout_ms = fps == 0 || t >= next_frame ? 0 : static_cast<int>(static_cast<double>(next_frame - t) * 1000.0 / ticks_per_second);
    }
    if ((player.computing() || player.animated()) && timeout_ms > 2) timeout_ms = 2;  // look for the new table soon
    for (bool have = SDL_WaitEventTimeout(&ev, timeout_ms) != 0; have; have = SDL_PollEvent(&ev) != 0) {
      if (ev.type == SDL_QUIT) running = false;
      if (ev.type == SDL_WINDOWEVENT) dirty = true;  // exposed or resized: draw again
      if (ev.type != SDL_KEYDOWN) continue;
      switch (ev.key.keysym.sym) {
        case SDLK_RIGHT: player.more_twist(); break;
        case SDLK_LEFT: player.less_twist(); break;
        case SDLK_n: player.negate_twist(); break;
        case SDLK_UP: player.shift_out(); break;
        case SDLK_DOWN: player.shift_in(); break;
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
        case SDLK_p: report(player.save_screen()); break;
        case SDLK_h:
        case SDLK_F1:
          keys_shown = !keys_shown;
          dirty = true;
          break;
        case SDLK_q:
        case SDLK_ESCAPE: running = false; break;
        default: break;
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
  return 0;
}
