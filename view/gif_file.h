// Writing the animation as one GIF file with giflib: the screen's own
// palette and indices, so that decoding frame K gives exactly the pixels of
// K iterations.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"

namespace swirl::view {

// The source as GIF can hold it: an indexed picture of at most 256 colours
// that shows the same. An indexed picture is kept as it is and an 8-bit (or
// lower) grey one gets a grey palette, both losslessly; a colour or 16-bit
// picture gets an exact palette where it has at most 255 colours (one slot
// stays free for the background), and giflib's quantizer reduces it to 255
// otherwise, with colours_before set to how many it had (0 when nothing was
// reduced). Every frame is the source's pixels moved, so the source's
// palette serves them all.
Picture gif_indexed(const Picture& source, int& colours_before);

// An animated GIF being built in memory, frame by frame. Frames after the
// first store only the rectangle that changed.
class GifAnimation {
 public:
  // loop: repeat forever (the NETSCAPE2.0 extension), for more than one
  // frame. Every frame has the size and palette of the first.
  GifAnimation(int width, int height, const std::vector<Rgb>& palette, bool loop);
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // Adds frame (indexed, one index a byte) shown for delay_cs hundredths of
  // a second. On failure returns giflib's reason, and the animation is done.
  std::optional<std::string> add(const Picture& frame, int delay_cs);

  // The complete file, or giflib's reason for failing.
  std::optional<std::vector<std::uint8_t>> finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace swirl::view
