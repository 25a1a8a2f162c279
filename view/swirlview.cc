// swirlview: shows what a swirl table does to a picture, by applying it to a
// picture (or a built-in test card) and writing the result as PNG or GIF.
#include <fcntl.h>
#include <getopt.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#ifdef SWIRL_HAVE_GIF
#include "gif_file.h"
#include "gif_palette.h"
#endif
#include "dos_picture.h"
#include "options.h"
#include "picture_file.h"
#include "png_file.h"
#include "progress.h"
#include "render.h"
#include "signal_route.h"
#include "standard_output.h"
#include "swirl.h"
#include "table.h"

using namespace swirl;
using namespace swirl::view;

namespace {

constexpr const char* kUsage =
    "usage: swirlview [--input PICTURE] [--output FILE.png|FILE.gif] [--background RRGGBB]\n"
    "                 [--resize fit|fill|stretch] [--dither none|ordered|fs]\n"
    "                 [--iterations K | --frames N] [--delay CS] [--hold CS] [--scale S]\n"
    "                 [--side-by-side] [--cang CANG] [--crad CRAD | TABLE]\n"
    "       swirlview [--input PICTURE] --dos-picture DIR [--cang CANG] [--crad CRAD | TABLE]\n";

constexpr const char* kHelp =
    "Applies a swirl table (default vorl.dat) to a picture of 320 x 200 and\n"
    "writes the result as PNG, or as GIF where the output's name ends in .gif.\n"
    "With --cang or --crad the table is computed, as swirlgen computes it, and\n"
    "no file is read or written for it. '-' as TABLE, PICTURE or FILE.png is\n"
    "standard input or output (PNG).\n"
    "\n"
    "  -i, --input PICTURE      the source picture, PNG, JPEG, GIF, WebP or BMP\n"
    "                           (default: a built-in test card); one of another\n"
    "                           size or format is resampled to 320 x 200 and its\n"
    "                           colours put in a palette of 256\n"
    "  -o, --output FILE        where to write: a name ending in .png for PNG, in\n"
    "                           .gif for GIF (default swirl.png); another\n"
    "                           extension is refused, and no extension is PNG\n"
    "  -b, --background RRGGBB  colour for sources off the picture, and for the\n"
    "                           border of a fitted picture (default 000000;\n"
    "                           #RRGGBB also)\n"
    "      --resize HOW         fit: the whole picture, bordered (the default);\n"
    "                           fill: the screen filled, the overflow cut off;\n"
    "                           stretch: to 320 x 200 whatever its shape\n"
    "      --dither HOW         for a picture of more than 256 colours: none,\n"
    "                           ordered, or fs, error diffusion (the default)\n"
    "      --cang CANG          compute the table: the twist divisor (default 400)\n"
    "      --crad CRAD          compute the table: the radial offset (default 1.5)\n"
    "  -k, --iterations K       apply the table K times, 1 to 100000 (default 1)\n"
    "  -f, --frames N           iterations 1 to N: NAME-0001.png ... NAME-N.png, or\n"
    "                           one animated NAME.gif, looping (N 1 to 9999)\n"
    "  -d, --delay CS           hundredths of a second between GIF frames, 1 to\n"
    "                           65535 (default 3)\n"
    "      --hold CS            how long the GIF's last frame stays, 1 to 65535\n"
    "                           (default: the delay)\n"
    "  -s, --scale S            enlarge by a whole factor, 1 to 16 (default 1)\n"
    "      --side-by-side       put the source to the left of the result\n"
    "      --dos-picture DIR    write the picture and the table for SWIRL.COM into\n"
    "                           DIR instead: PICTURE.RAW, PICTURE.PAL, VORL.DAT\n"
    "  -h, --help               show this help\n"
    "  -V, --version            show the version\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written,\n"
    "2 for a usage error, 3 when the parameters fault.\n";

int usage_error(const std::string& message) { return view::usage_error("swirlview", kUsage, message); }

bool ends_in(const std::string& name, const char* ext) {
  const std::size_t n = std::strlen(ext);
  return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

// NAME-0001.png for output NAME.png and frame 1.
std::string frame_name(const std::string& output, int frame) {
  std::string base = output;
  if (ends_in(base, ".png")) base.resize(base.size() - 4);
  char number[16];
  std::snprintf(number, sizeof number, "-%04d.png", frame);
  return base + number;
}

bool is_gif(const std::string& name) { return ends_in(name, ".gif"); }

// Whether the last component of name has a dot after its first character.
bool has_extension(const std::string& name) {
  const auto slash = name.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot > start;
}

// "-" stands for standard input or output, as with most Unix tools.
bool is_stdio(const std::string& name) { return name == "-"; }

std::string shown_name(const std::string& name, const char* stdio_name) {
  return is_stdio(name) ? stdio_name : name;
}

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

// Whether a signal of set that was not blocked before (old) is waiting and
// not ignored: an ignored one is dropped when the mask comes back.
bool signal_waiting(const sigset_t& set, const sigset_t& old) {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&set, sig) != 1 || sigismember(&pending, sig) != 1 || sigismember(&old, sig) != 0) continue;
    struct sigaction action;
    if (sigaction(sig, nullptr, &action) != 0 || (action.sa_flags & SA_SIGINFO) != 0 || action.sa_handler != SIG_IGN) {
      return true;
    }
  }
  return false;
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

#ifdef SWIRL_HAVE_GIF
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
int write_animation(const Picture& picture, const Table& table, Rgb background, int frames, int iterations,
                    int scale, bool side_by_side, int delay, int hold, const std::string& path) {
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
    std::fprintf(stderr, "swirlview: %s\n",
                 own ? (path + ": encode: " + encode_error).c_str() : err->text.c_str());
    return 1;
  }
  return 0;
}
#endif

// The directory that holds path, where it does not exist: swirlview makes
// none, so that a mistyped name does not scatter directories.
std::optional<std::string> missing_directory(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::nullopt;
  const std::string dir = path.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 ? S_ISDIR(st.st_mode) : errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  return dir;
}

// What an input name ("-" for standard input) or an output name ("-" for
// standard output) reaches, through links or another name.
bool file_of(const std::string& name, int stdio_fd, struct stat& st) {
  return is_stdio(name) ? fstat(stdio_fd, &st) == 0 : stat(name.c_str(), &st) == 0;
}

// Only a file or a disk holds what it is given; a terminal or a pipe both
// read and written is no table to lose.
bool same_file(const struct stat& a, const struct stat& b) {
  return (S_ISREG(a.st_mode) || S_ISBLK(a.st_mode)) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The picture and the table as SWIRL.COM reads them, into dir. Returns the
// exit status.
int write_dos_picture(const Picture& source, const Table& table, const std::string& dir) {
  std::string error;
  const auto dos = dos_picture(source, error);
  if (!dos) {
    std::fprintf(stderr, "swirlview: %s: %s\n", dir.c_str(), error.c_str());
    return 1;
  }
  if (dos->colours_before > 0) {
    std::fprintf(stderr, "swirlview: %s/PICTURE.RAW: %d colours reduced to %d by %s\n", dir.c_str(),
                 dos->colours_before, dos->colours, dos->reduced_by);
  }
  if (const auto err = write_dos_files(*dos, table, dir)) {
    std::fprintf(stderr, "swirlview: %s\n", err->c_str());
    return 1;
  }
  return 0;
}

}  // namespace

static int run_swirlview(int argc, char** argv) {
  // A file-size limit then shows up as a write error instead of a signal.
  signal(SIGXFSZ, SIG_IGN);
  route_signals_to_main_thread();

  SharedOptions shared;
  std::string output = "swirl.png";
  long iterations = 1;
  long frames = 0;
  long delay = 3;
  long hold = 0;
  bool side_by_side = false;
  bool iterations_given = false;
  bool delay_given = false;

  std::string dos_dir;
  enum { kSideBySide = kOwnOption, kHold, kDosPicture };
  static const std::vector<option> kOptions = with_shared_options({
      {"output", required_argument, nullptr, 'o'},
      {"iterations", required_argument, nullptr, 'k'},
      {"frames", required_argument, nullptr, 'f'},
      {"delay", required_argument, nullptr, 'd'},
      {"hold", required_argument, nullptr, kHold},
      {"side-by-side", no_argument, nullptr, kSideBySide},
      {"dos-picture", required_argument, nullptr, kDosPicture},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
  });
  opterr = 0;  // messages of our own, with the usage line
  for (int c; (c = getopt_long(argc, argv, ":i:o:b:k:f:d:s:hV", kOptions.data(), nullptr)) != -1;) {
    std::string error;
    if (read_shared_option(c, optarg, shared, error)) {
      if (!error.empty()) return usage_error(error);
      continue;
    }
    std::optional<std::string> err;
    switch (c) {
      case 'o':
        if (*optarg == '\0') return usage_error("empty output name");
        output = optarg;
        break;
      case 'k':
        iterations_given = true;
        err = read_count("--iterations", optarg, 1, 100000, iterations);
        break;
      case 'f': err = read_count("--frames", optarg, 1, 9999, frames); break;
      case 'd':
        delay_given = true;
        err = read_count("--delay", optarg, 1, 65535, delay, " hundredths of a second");
        break;
      case kHold: err = read_count("--hold", optarg, 1, 65535, hold, " hundredths of a second"); break;
      case kSideBySide:
        side_by_side = true;
        break;
      case kDosPicture:
        if (*optarg == '\0') return usage_error("empty directory name");
        dos_dir = optarg;
        break;
      case 'h':
        return print_to_stdout("swirlview", std::string(kUsage) + "\n" + kHelp);
      case 'V':
        return print_to_stdout("swirlview", std::string("swirlview ") + SWIRL_VERSION + "\n");
      default:
        return usage_error(getopt_mistake(c, argv));
    }
    if (err) return usage_error(*err);
  }
  const std::string& input = shared.input;
  const Rgb background = shared.conversion.background;
  const bool params_given = shared.params_given;
  const long scale = shared.scale;
  if (argc - optind > 1) return usage_error("more than one table given");
  if (params_given && optind < argc) return usage_error("--cang and --crad compute the table; no TABLE with them");
  if (frames > 0 && iterations_given) return usage_error("--frames and --iterations exclude each other");
  const std::string table_path = optind < argc ? argv[optind] : kTableFileName;
  if (table_path.empty()) return usage_error("empty table name");
  if (is_stdio(table_path) && is_stdio(input)) return usage_error("the table and the picture cannot both be '-'");
  if (frames > 0 && is_stdio(output)) return usage_error("--frames writes numbered files, not to '-'");
  const bool gif = is_gif(output);
  // The format follows the name: nothing is written under a name that says
  // another. A name without an extension (a device such as /dev/stdout) is
  // PNG, as '-' is.
  if (!gif && !ends_in(output, ".png") && has_extension(output)) {
    return usage_error("'" + output + "': the output's name must end in .png or .gif");
  }
  if ((delay_given || hold > 0) && !(gif && frames > 0)) {
    return usage_error("--delay and --hold are for a GIF animation: --frames N --output NAME.gif");
  }
#ifndef SWIRL_HAVE_GIF
  if (gif) return usage_error(".gif output is not available: swirlview was built without giflib");
#endif

  // Everything is read and checked before anything is written.
  Table table;
  if (params_given) {
    // As swirlgen ends on a fault, with its message and status.
    if (const Fault fault = make_table(shared.params, table); fault != SWIRL_FAULT_NONE) {
      std::fprintf(stderr, "swirlview: Floating point error: %s.\n", swirl_fault_name(fault));
      return 3;
    }
  } else if (const auto table_err = is_stdio(table_path) ? read_table(stdin, table) : load_table(table_path, table)) {
    std::fprintf(stderr, "swirlview: %s: %s\n", shown_name(table_path, "standard input").c_str(), table_err->c_str());
    return 1;
  }
  // The table and the picture being read are refused as outputs, under
  // any name: "-" either way, a link, standard output redirected onto one.
  struct stat read_st[2];
  const bool known[2] = {!params_given && file_of(table_path, STDIN_FILENO, read_st[0]),
                         !input.empty() && file_of(input, STDIN_FILENO, read_st[1])};
  const char* const what[2] = {"table", "picture"};
  const bool numbered = frames > 0 && !gif;
  for (int k = 1; k <= (numbered ? frames : 1); ++k) {
    const std::string name = numbered ? frame_name(output, k) : output;
    struct stat st;
    if (!file_of(name, STDOUT_FILENO, st)) continue;
    for (int i = 0; i < 2; ++i) {
      if (known[i] && same_file(st, read_st[i])) {
        std::fprintf(stderr, "swirlview: %s: is the %s being read; not overwritten\n",
                     shown_name(name, "standard output").c_str(), what[i]);
        return 1;
      }
    }
  }
  if (!is_stdio(output)) {
    if (const auto dir = missing_directory(output)) {
      std::fprintf(stderr, "swirlview: %s: the directory %s does not exist\n", output.c_str(), dir->c_str());
      return 1;
    }
  }
  Picture source;
  if (input.empty()) {
    source = test_card();
  } else {
    std::string error;
    Converted converted;
    auto pic = read_picture_file(input, shared.conversion, converted, error);
    if (!pic) {
      std::fprintf(stderr, "swirlview: %s: %s\n", shown_name(input, "standard input").c_str(), error.c_str());
      return 1;
    }
    if (converted.colours_before > 0) {
      std::fprintf(stderr, "swirlview: %s: %d colours reduced to %zu by libimagequant\n",
                   shown_name(input, "standard input").c_str(), converted.colours_before, pic->palette.size());
    }
    source = std::move(*pic);
  }
  if (!dos_dir.empty()) return write_dos_picture(source, table, dos_dir);

  const int s = static_cast<int>(scale);
#ifdef SWIRL_HAVE_GIF
  if (gif) return write_animation(source, table, background, frames > 0 ? static_cast<int>(frames) : 0,
                                  static_cast<int>(iterations), s, side_by_side, static_cast<int>(delay),
                                  static_cast<int>(hold), output);
#endif
  Picture frame = source;
  const std::vector<std::uint8_t> bg = background_pixel(frame, background);  // may add a palette entry
  source.palette = frame.palette;
  if (frames > 0) return write_frames(source, frame, table, bg, static_cast<int>(frames), s, side_by_side, output);
  {
    Progress progress("iteration", static_cast<int>(iterations));
    for (int k = 1; k <= iterations; ++k) {
      frame = apply_table(table, frame, bg);
      progress.step(k);
    }
  }
  if (const auto err = write_picture(compose_view(source, frame, s, side_by_side), output)) {
    std::fprintf(stderr, "swirlview: %s\n", err->c_str());
    return 1;
  }
  return 0;
}

// Memory that runs out ends the run with one line and status 1: the writer
// has removed its temporary file on the way.
int main(int argc, char** argv) {
  try {
    return run_swirlview(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "swirlview: out of memory\n");
    return 1;
  }
}
