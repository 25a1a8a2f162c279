// Safe replacement of a file: write a temporary file in the same directory
// (so the rename cannot cross file systems), sync it, and rename it over the
// target. The directory is not synced: until the file system commits the
// rename, a crash brings back the earlier file whole, never a damaged one.
// SIGINT, SIGTERM and SIGHUP are held while the temporary file exists, so
// they cannot leave it behind; one that arrives is acted on after the
// temporary file has been removed, before the rename.
#include "replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace swirl {

std::string describe(const ReplaceError& error) {
  return error.file + ": " + error.step + ": " + std::strerror(error.err);
}

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links from path to the file that writing through it would
// reach, which need not exist yet.
int resolve_links(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    if (hops == kMaxLinks) return ELOOP;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(target.c_str(), buf.data(), buf.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) == buf.size()) return ENAMETOOLONG;  // the link changed under us
    const std::string link(buf.data(), static_cast<std::size_t>(n));
    target = link[0] == '/' ? link : directory_of(target) + link;
  }
}

// A name beside target that nobody else is likely to pick; the exclusive
// create makes a clash harmless anyway.
std::string temporary_name(const std::string& target) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char r[6];
  if (getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    unsigned long v = static_cast<unsigned long>(ts.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 20);
    for (auto& c : r) c = static_cast<unsigned char>(v >>= 5);
  }
  std::string name = target + ".tmp-";
  for (unsigned char c : r) name += kChars[c % (sizeof kChars - 1)];
  return name;
}

int write_all(int fd, const unsigned char* p, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Holds SIGINT, SIGTERM and SIGHUP for its lifetime; one that arrived is
// delivered, with its usual effect, when the old mask comes back.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigprocmask(SIG_BLOCK, &held, &old_);
  }
  ~HeldSignals() { release(); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // Whether one of them arrived that the caller had not blocked itself.
  bool pending() const {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      if (sigismember(&pending, sig) == 1 && sigismember(&old_, sig) == 0) return true;
    }
    return false;
  }

  void release() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

std::optional<ReplaceError> replace_file(const std::string& path, const void* data, std::size_t size) {
  std::string target;
  const int link_err = resolve_links(path, target);
  const std::string file = target == path ? path : path + " -> " + target;
  if (link_err != 0) return ReplaceError{file, "resolve link", link_err};

  HeldSignals held;

  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = temporary_name(target);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) return ReplaceError{file, "create", errno};
  }
  auto fail = [&](const char* step, int err) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return ReplaceError{file, step, err};
  };

  // Replacing an existing file keeps its permission bits, as writing into
  // it would have.
  struct stat old;
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) && fchmod(fd, old.st_mode & 07777) != 0) {
    return fail("set mode", errno);
  }
  if (int err = write_all(fd, static_cast<const unsigned char*>(data), size)) return fail("write", err);
  if (fsync(fd) != 0) return fail("sync", errno);
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) return fail("close", errno);

  // Last point at which the old file is still in place: a termination
  // request that came in meanwhile is honoured here, without a leftover.
  if (held.pending()) {
    unlink(temp.c_str());
    held.release();  // delivered now, and normally ends the process
    return ReplaceError{file, "replace", EINTR};
  }
  if (rename(temp.c_str(), target.c_str()) != 0) return fail("rename", errno);

  return std::nullopt;
}

}  // namespace swirl
