// swirlview's PNG output: one picture, or numbered frames written as a set,
// waiting for a FIFO's reader without losing a terminating signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "output_names.h"
#include "png_file.h"
#include "progress.h"
#include "render.h"
#include "signal_route.h"
#include "swirl.h"
#include "view_outputs.h"

namespace swirl::view {

namespace {

// Writes picture as PNG into the open descriptor fd, named shown in the line
// that reports a failure.
std::optional<std::string> write_picture_into(const Picture& picture, int fd, const std::string& shown) {
  std::string error;
  const auto png = encode_png(picture, error);
  if (!png) return shown + ": encode: " + error;
  if (const int err = swirl_write_all(fd, png->data(), png->size())) {
    return shown + ": write: " + std::strerror(err);
  }
  return std::nullopt;
}

// Writes picture as PNG at path; on failure returns the line to report.
std::optional<std::string> write_picture(const Picture& picture, const std::string& path) {
  if (!is_stdio(path)) return write_png_file(picture, path);
  return write_picture_into(picture, STDOUT_FILENO, "standard output");
}

// Opens the FIFO at path for writing without waiting in open while the
// terminating signals are held: it looks for a reader every 20 ms, and gives
// up (-1, errno EINTR) once one of those signals is waiting.
int open_fifo(const std::string& path, const sigset_t& held, const sigset_t& old) {
  for (;;) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      const int flags = fcntl(fd, F_GETFL);
      if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // the writes may wait for the reader
      return fd;
    }
    if (errno != ENXIO && errno != EINTR) return -1;  // ENXIO: no reader yet
    if (signal_waiting(held, old)) {
      errno = EINTR;
      return -1;
    }
    usleep(20000);
  }
}

// One frame at path, as write_picture writes it, but into a FIFO as
// open_fifo opens it. Returns the line to report, or "" where a signal came
// while it waited for a reader.
std::optional<std::string> write_frame(const Picture& picture, const std::string& path, const sigset_t& held,
                                       const sigset_t& old) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return write_picture(picture, path);
  const int fd = open_fifo(path, held, old);
  if (fd < 0) return errno == EINTR ? std::string() : path + ": open: " + std::strerror(errno);
  auto err = write_picture_into(picture, fd, path);
  if (close(fd) != 0 && !err && errno != EINTR) err = path + ": close: " + std::strerror(errno);
  return err;
}

// The numbered PNG frames, iterations 1 to frames. They are a set: where one
// cannot be written, or a terminating signal comes (held meanwhile, and
// acted on after), the frames this run has written are removed again, so
// that no partial set is left that looks like a finished one. A name that
// is a link, a device or a FIFO is written through and not removed. Returns
// the exit status.
int write_frames(const Picture& source, Picture frame, const Table& table, const std::vector<std::uint8_t>& bg,
                 int frames, int scale, bool side_by_side, const std::string& output) {
  const sigset_t held = terminating_signals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &held, &old);
  std::vector<std::string> written;
  bool ok = true;
  {
    Progress progress("frame", frames);
    for (int k = 1; k <= frames && ok; ++k) {
      const std::string name = frame_name(output, k);
      struct stat before;
      const bool was_special = lstat(name.c_str(), &before) == 0 && !S_ISREG(before.st_mode);
      std::optional<std::string> err;
      try {
        frame = apply_table(table, frame, bg);
        err = write_frame(compose_view(source, frame, scale, side_by_side), name, held, old);
      } catch (const std::bad_alloc&) {
        err = name + ": out of memory";
      }
      if (err) {
        progress.clear();
        if (!err->empty()) std::fprintf(stderr, "swirlview: %s\n", err->c_str());
        ok = false;
        break;
      }
      if (!was_special) written.push_back(name);
      progress.step(k);
      ok = !signal_waiting(held, old);
    }
  }
  if (!ok) {
    for (const std::string& name : written) unlink(name.c_str());
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);  // a signal that came ends the process now
  return ok ? 0 : 1;
}

}  // namespace

int write_png_output(const ViewOptions& o, const Table& table, const Picture& picture) {
  const int scale = static_cast<int>(o.shared.scale);
  Picture source = picture;
  Picture frame = source;
  const std::vector<std::uint8_t> bg =
      background_pixel(frame, o.shared.conversion.background);  // may add a palette entry
  source.palette = frame.palette;
  if (o.frames > 0) {
    return write_frames(source, frame, table, bg, static_cast<int>(o.frames), scale, o.side_by_side, o.output);
  }
  {
    Progress progress("iteration", static_cast<int>(o.iterations));
    for (int k = 1; k <= o.iterations; ++k) {
      frame = apply_table(table, frame, bg);
      progress.step(k);
    }
  }
  if (const auto err = write_picture(compose_view(source, frame, scale, o.side_by_side), o.output)) {
    std::fprintf(stderr, "swirlview: %s\n", err->c_str());
    return 1;
  }
  return 0;
}

}  // namespace swirl::view
