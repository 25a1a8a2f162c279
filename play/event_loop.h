// swirlplay's event loop: the keys, the frames at their rate, the title
// kept up to date, until the window is closed or q is pressed.
#pragma once

#include "player.h"
#include "window.h"

namespace swirl::play {

// Runs player in w at fps frames a second (0: as fast as possible) until
// the user quits.
void run_event_loop(Window& w, Player& player, long fps);

}  // namespace swirl::play
