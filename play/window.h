// swirlplay's window: opened at a whole scale that fits the display, and
// showing the screen with whole-pixel scaling, the keys drawn over it on
// request.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "picture.h"

namespace swirl::play {

// The window and what draws into it, closed with SDL at the end.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ~Window();
};

// Starts SDL and opens w, scale times 320 x 200 or less where the display
// has no room. False after "swirlplay: cannot open a window: REASON".
bool open_window(Window& w, long scale);

// The screen shown with whole-pixel scaling, letterboxed in the window,
// with the keys over it where keys; rgb is room for its colours.
void present(Window& w, const view::Picture& screen, bool keys, std::vector<std::uint32_t>& rgb);

}  // namespace swirl::play
