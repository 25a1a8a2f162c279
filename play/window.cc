// Opening swirlplay's window and drawing the screen and the keys into it.
#include "window.h"

#include <SDL_test_font.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render.h"
#include "signal_route.h"
#include "table.h"

namespace swirl::play {

using view::kHeight;
using view::kWidth;

namespace {

// The keys as drawn over the picture: 8-pixel letters on the 320 x 200
// screen, so at most 40 a line.
constexpr const char* kKeyLines[] = {
    "Right Left  more / less twist",
    "n           turn the other way",
    "Up Down     sources out / in",
    "a           animated / repeated",
    "r           the source again",
    "Space       pause, resume",
    ".           one frame, paused",
    "s           save the table",
    "p           save the screen",
    "h F1        these keys on / off",
    "q Escape    quit",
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

// The largest whole factor up to scale at which the window fits the
// display's usable area (the screen less panels and docks), at least 1.
long fitting_scale(long scale) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return scale;  // then the window manager decides
  while (scale > 1 && (kWidth * scale > usable.w || kHeight * scale > usable.h)) --scale;
  return scale;
}

}  // namespace

Window::~Window() {
  SDLTest_CleanupTextDrawing();  // its letters are textures of the renderer
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_Quit();
}

bool open_window(Window& w, long scale) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const auto no_window = [] {
    std::fprintf(stderr, "swirlplay: cannot open a window: %s\n", SDL_GetError());
    return false;
  };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return no_window();
  // After SDL_Init, which makes SIGINT and SIGTERM a request to quit.
  view::route_signals_to_main_thread();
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
  return true;
}

void present(Window& w, const view::Picture& screen, bool keys, std::vector<std::uint32_t>& rgb) {
  view::to_rgb(screen, rgb);
  SDL_UpdateTexture(w.texture, nullptr, rgb.data(), kWidth * 4);
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  if (keys) draw_keys(w);
  SDL_RenderPresent(w.renderer);
}

}  // namespace swirl::play
