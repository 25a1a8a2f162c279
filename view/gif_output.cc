// swirlview's GIF output: one picture, or an animation written frame by
// frame through the safe replacement of files.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "gif_file.h"
#include "gif_palette.h"
#include "progress.h"
#include "render.h"
#include "signal_route.h"
#include "view_outputs.h"

namespace swirl::view {

namespace {

// Whether the table sends any pixel off the picture, so that the background
// shows.
bool uses_background(const Table& table) {
  for (const auto e : table) {
    if (e == kOffscreen) return true;
  }
  return false;
}

// The GIF output: iterations 1 to frames as a looping animation, or with
// frames 0 the one picture of the given iterations. GIF holds 256 colours,
// so the source goes to a palette first; every frame, being its pixels
// moved, keeps it. Each frame goes to the file as it is made, through the
// safe replacement of files: memory stays the same whatever the number of
// frames, and a failure or a terminating signal leaves the earlier file.
// Returns the exit status.
int write_animation(const Picture& picture, const Table& table, Rgb background, int frames, int iterations, int scale,
                    bool side_by_side, int delay, int hold, const std::string& path) {
  const GifPicture gif = gif_indexed(picture, background, uses_background(table));
  if (gif.colours_before > 0) {
    std::fprintf(stderr, "swirlview: %s: %d colours reduced to %zu by %s\n", path.c_str(), gif.colours_before,
                 gif.picture.palette.size(), gif.reduced_by);
  }
  const Picture& source = gif.picture;
  const std::vector<std::uint8_t> bg = {gif.background};
  const int steps = frames > 0 ? frames : iterations;
  Progress progress(frames > 0 ? "frame" : "iteration", steps);
  std::string encode_error;
  // Frames that change little are put in pieces far apart: a terminating
  // signal is looked for at every frame too.
  const sigset_t held = terminating_signals();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, nullptr, &old);
  const auto err = replace_file_with(path, [&](const PutBytes& put) {
    GifAnimation animation(kWidth * scale * (side_by_side ? 2 : 1), kHeight * scale, source.palette, frames > 1, put);
    Picture frame = source;
    for (int k = 1; k <= steps; ++k) {
      if (signal_waiting(held, old)) return EINTR;
      frame = apply_table(table, frame, bg);
      progress.step(k);
      if (frames == 0 && k < steps) continue;
      const int shown_for = frames == 0 ? 0 : k == steps && hold > 0 ? hold : delay;
      if (const auto e = animation.add(compose_view(source, frame, scale, side_by_side), shown_for)) {
        encode_error = *e;
        return animation.put_error() != 0 ? animation.put_error() : ECANCELED;
      }
    }
    if (const auto e = animation.finish()) {
      encode_error = *e;
      return animation.put_error() != 0 ? animation.put_error() : ECANCELED;
    }
    return 0;
  });
  progress.clear();
  if (err) {
    const bool own = err->err == ECANCELED && !encode_error.empty();
    std::fprintf(stderr, "swirlview: %s\n", own ? (path + ": encode: " + encode_error).c_str() : err->text.c_str());
    return 1;
  }
  return 0;
}
}  // namespace

int write_gif_output(const ViewOptions& o, const Table& table, const Picture& source) {
  return write_animation(source, table, o.shared.conversion.background, static_cast<int>(o.frames),
                         static_cast<int>(o.iterations), static_cast<int>(o.shared.scale), o.side_by_side,
                         static_cast<int>(o.delay), static_cast<int>(o.hold), o.output);
}

}  // namespace swirl::view
