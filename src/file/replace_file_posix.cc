// Safe replacement of a file on a POSIX system: write a temporary file in
// the same directory (so the rename cannot cross file systems), sync it, and
// rename it over the target. The directory is not synced: until the file
// system commits the rename, a crash brings back the earlier file whole,
// never a damaged one.
// Every catchable signal whose default action ends the process is held while
// the temporary file exists, so none sent by another process can leave it
// behind; one that arrives is acted on after the temporary file has been
// removed, before the rename. A real fault of the program is not held.
// Holding is blocking, in the calling thread's signal mask, which is put
// back as it was: no handler is installed and nothing outlives the call. (In
// a program of several threads, a signal sent to the process may be taken
// by another thread that does not block it.)
//
// Only regular files are replaced. A device, FIFO or socket in the way is
// written into, as a plain open for writing would: replacing it with a
// regular file would destroy the node (a /dev/null turned into a file).
#include "file/replace_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace swirl {

// strerror_r, GNU's form (it returns the text), since strerror may share
// one buffer among all threads.
const char* reason_text(int err, char* buf, std::size_t n) { return strerror_r(err, buf, n); }

std::string describe(const ReplaceError& error) {
  char buf[256];
  return error.file + ": " + error.step + ": " + reason_text(error.err, buf, sizeof buf);
}

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// In a sticky world-writable directory (such as /tmp) a link is followed
// only when it belongs to the follower or to the directory's owner: anyone
// may plant a link there, and following it would let them choose the file
// that is replaced. The kernel applies this rule only to the links it
// follows itself, and only where the system enables it; the links resolved
// here are read one by one, so the rule is applied here, always.
int may_follow(const std::string& link, const struct stat& link_st) {
  const std::string dir = directory_of(link);
  struct stat dir_st;
  if (stat(dir.empty() ? "." : dir.c_str(), &dir_st) != 0) return errno;
  const bool sticky_shared = (dir_st.st_mode & S_ISVTX) != 0 && (dir_st.st_mode & S_IWOTH) != 0;
  if (sticky_shared && link_st.st_uid != geteuid() && link_st.st_uid != dir_st.st_uid) return EACCES;
  return 0;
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
    if (const int err = may_follow(target, st)) return err;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(target.c_str(), buf.data(), buf.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) == buf.size()) return ENAMETOOLONG;  // the link changed under us
    const std::string link(buf.data(), static_cast<std::size_t>(n));
    target = link[0] == '/' ? link : directory_of(target) + link;
  }
}

// A name beside target that nobody else is likely to pick; the exclusive
// create makes a clash harmless anyway. Where target's own name is too long
// to take the suffix in its directory, it is cut short first, so that the
// temporary file can be made wherever the final name can.
std::string temporary_name(const std::string& target) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr std::size_t kSuffix = sizeof ".tmp-" - 1 + 6;
  const std::string dir = directory_of(target);
  const long name_max = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  const std::size_t room =
      name_max > static_cast<long>(kSuffix) ? static_cast<std::size_t>(name_max) - kSuffix : 255 - kSuffix;
  std::string name = target.size() - dir.size() > room ? target.substr(0, dir.size() + room) : target;
  unsigned char r[6];
  if (getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    unsigned long v = static_cast<unsigned long>(ts.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 20);
    for (auto& c : r) c = static_cast<unsigned char>(v >>= 5);
  }
  name += ".tmp-";
  for (unsigned char c : r) name += kChars[c % (sizeof kChars - 1)];
  return name;
}

}  // namespace

int write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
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

// The catchable signals whose default action ends the process, those that
// dump core among them. Holding a fault signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGSYS) holds only the copies that another process sends
// with kill: one that the kernel raises for a real fault here cannot wait,
// so the kernel unblocks it, restores its default action and delivers it
// at once. A real fault still dumps core, then, and may leave the temporary
// file behind, as a run killed outright may; a kill-sent one is held like
// SIGTERM. SIGABRT likewise: abort() unblocks it before raising it.
std::vector<int> terminating_signals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGABRT,
                              SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGTRAP, SIGSYS};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  std::sort(signals.begin(), signals.end());  // in the order of their numbers, as they always came
  return signals;
}

namespace {

bool ignored(int sig) {
  struct sigaction action;
  return sigaction(sig, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

sigset_t terminating_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : terminating_signals()) sigaddset(&set, sig);
  return set;
}

// Holds the terminating signals for its lifetime, in the calling thread's
// mask; no handler is installed. One that arrived is delivered, with its
// usual effect, when the old mask comes back.
class HeldSignals {
 public:
  HeldSignals() : held_(terminating_signal_set()) { pthread_sigmask(SIG_BLOCK, &held_, &old_); }
  ~HeldSignals() { release(); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // Whether one of them arrived that the caller had not blocked itself and
  // does not ignore. An ignored one stays pending while it is blocked, but
  // the kernel drops it when the mask comes back: it changes nothing (a
  // run under nohup that receives SIGHUP, a SIGXFSZ the program ignores).
  bool pending() const {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigismember(&held_, sig) == 1 && sigismember(&pending, sig) == 1 && sigismember(&old_, sig) == 0 &&
          !ignored(sig)) {
        return true;
      }
    }
    return false;
  }

  void release() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t held_;
  sigset_t old_;
};

// fsync, retried when a signal interrupts it.
int sync_file(int fd) {
  while (fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool is_special(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// Writes into a device, FIFO or socket as a plain open would (a FIFO's open
// waits for a reader). Nothing is replaced, so there is nothing to clean up.
// A block device is synced, as the file it stands for would be. Returns
// false, leaving error unset, where the node turned out to be a regular
// file after all (replaced meanwhile): that is replaced as usual.
bool write_into_node(const std::string& path, const std::string& file,
                     const std::function<int(const PutBytes&)>& produce, std::optional<ReplaceError>& error) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = ReplaceError{file, "open", errno};
    return true;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  int err = produce([fd](const void* data, std::size_t size) { return write_all(fd, data, size); });
  const char* step = "write";
  if (err == 0 && S_ISBLK(st.st_mode) && (err = sync_file(fd)) != 0) step = "sync";
  if (close(fd) != 0 && errno != EINTR && err == 0) {
    err = errno;
    step = "close";
  }
  if (err != 0) error = ReplaceError{file, step, err};
  return true;
}

// The new file gets the old one's owner and group where this process may
// give them (as root, or the group alone for a member of it), so that
// replacing another user's file does not lock its owner out; elsewhere it
// stays the creator's, as it always was.
int take_over_owner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return 0;
  if (errno != EPERM) return errno;
  if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0 || errno == EPERM) return 0;
  return errno;
}

}  // namespace

std::optional<ReplaceError> replace_file(const std::string& path, const void* data, std::size_t size) {
  return replace_file_with(path, [data, size](const PutBytes& put) { return put(data, size); });
}

std::optional<ReplaceError> replace_file_with(const std::string& path,
                                              const std::function<int(const PutBytes&)>& produce) {
  std::string target;
  const int link_err = resolve_links(path, target);
  const std::string file = target == path ? path : path + " -> " + target;
  if (link_err != 0) return ReplaceError{file, "resolve link", link_err};

  // The target itself, or, where its name cannot be had (a descriptor's
  // entry in /proc such as /dev/stdout names "pipe:[...]"), what the path
  // reaches.
  struct stat st;
  const bool named = lstat(target.c_str(), &st) == 0;
  if (named ? is_special(st.st_mode) : stat(path.c_str(), &st) == 0 && is_special(st.st_mode)) {
    std::optional<ReplaceError> error;
    if (write_into_node(named ? target : path, named ? file : path, produce, error)) return error;
  }

  HeldSignals held;

  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = temporary_name(target);
    do {
      fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) return ReplaceError{file, "create", errno};
  }
  auto fail = [&](const char* step, int err) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return ReplaceError{file, step, err};
  };

  // Replacing an existing file keeps its owner and permission bits, as
  // writing into it would have. Only the permission bits: a set-user-ID,
  // set-group-ID or sticky bit would be granted to contents nobody checked.
  // Each is set only where the new file's differs (mostly neither does):
  // every change of the new inode costs time at the sync.
  struct stat old;
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    struct stat now;
    const bool known = fstat(fd, &now) == 0;
    if (!known || now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
      if (const int err = take_over_owner(fd, old)) return fail("set owner", err);
    }
    if ((!known || (now.st_mode & 07777) != (old.st_mode & 0777)) && fchmod(fd, old.st_mode & 0777) != 0) {
      return fail("set mode", errno);
    }
  }
  const auto put = [fd, &held](const void* data, std::size_t size) {
    return held.pending() ? EINTR : write_all(fd, data, size);
  };
  int produced = 0;
  try {
    produced = produce(put);
  } catch (...) {  // a C++ producer's exception leaves no temporary file either
    close(fd);
    unlink(temp.c_str());
    throw;
  }
  if (produced != 0) return fail("write", produced);
  if (const int err = sync_file(fd)) return fail("sync", err);
  // On Linux the descriptor is gone even when close is interrupted, and the
  // contents are synced already: EINTR there is no failure.
  const int closed = close(fd);
  fd = -1;
  if (closed != 0 && errno != EINTR) return fail("close", errno);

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
