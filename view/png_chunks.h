// The walk over a PNG file's chunks that feeds libpng's progressive reader:
// each chunk's header checked, the chunks the picture is read from handed
// to libpng, every other chunk read past unhanded, and the walk stopped at
// the last row or once the rows can no longer come.
#pragma once

#include <png.h>

#include <cstdio>

namespace swirl::view {

// Every chunk that could carry something is limited to this much: far more
// than any 320 x 200 picture's chunks need (an ICC profile is the largest),
// and it keeps a hostile length from being allocated.
inline constexpr png_alloc_size_t kChunkLimit = 4u << 20;

// How far the rows have come, as libpng's callbacks record it.
struct RowProgress {
  bool done = false;      // the last row has come
  char broken[128] = "";  // why the image data can no longer complete, once it cannot
};

// Feeds png, whose signature it has been handed already, the chunks that
// follow in file until progress is done. Fails on libpng's error path (by
// png_error, which jumps to the caller's set-up point) with the reason: the
// file ends or cannot be read, a chunk's header is invalid, a critical
// chunk is unknown or too large, the rows are broken, or IEND comes first.
// It holds no C++ objects that such a jump would skip.
void feed_chunks(png_structp png, png_infop info, std::FILE* file, const RowProgress& progress);

}  // namespace swirl::view
