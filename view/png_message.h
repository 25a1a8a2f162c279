// libpng's messages as the reader and the writer keep them: an error is
// recorded and jumps back to the set-up point; a warning is benign.
#pragma once

#include <png.h>

#include <cstdio>

namespace swirl::view {

// What libpng said last; the error callback records it and jumps.
struct PngMessage {
  char text[256] = "";
};

inline void on_error(png_structp png, png_const_charp message) {
  auto* m = static_cast<PngMessage*>(png_get_error_ptr(png));
  std::snprintf(m->text, sizeof m->text, "%s", message);
  png_longjmp(png, 1);
}

inline void on_warning(png_structp, png_const_charp) {}  // benign by definition; the picture is still read

}  // namespace swirl::view
