// Fault injection against the built swirlgen: each row sets up a directory
// holding an earlier table, injects one fault (a limit, a full file system,
// a failing system call, short writes, a signal at the worst moment, a
// device or a planted link in the way) and states the outcome. Every row
// shares the same checks: the exit status, the exact message, the earlier
// table byte for byte intact (or the new one in place), its owner and mode,
// no temporary file.
#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>

#include "run_util.h"

namespace swirl {
namespace {

using testing::read_file;
using testing::run;
using testing::RunResult;
using testing::same_bytes;
using testing::ScratchDir;
using testing::which;
using testing::table_file_bytes;
using testing::write_file;

const std::string kSwirlgen = SWIRLGEN_PATH;
const std::string kShortWrites = SHORT_WRITES_PATH;
const std::string kEarlier(128000, 'E');  // an earlier table, as far as size goes

// Whether the executable asks for a dynamic loader, so that a preload reaches it.
bool dynamically_linked(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr eh{};
  if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh)) return false;
  for (int i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph{};
    in.seekg(static_cast<std::streamoff>(eh.e_phoff + static_cast<std::uint64_t>(i) * eh.e_phentsize));
    if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) return false;
    if (ph.p_type == PT_INTERP) return true;
  }
  return false;
}

// What a reader of the FIFO at path receives from the first writer, waiting
// at most 20 seconds: a run that replaced the FIFO must fail the row, not
// hang it. Opened without waiting for a writer, then polled.
std::string read_fifo(const std::string& path) {
  std::string got;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool writer_seen = false;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      got.append(buf, static_cast<std::size_t>(n));
      writer_seen = true;
    } else if (n == 0 && writer_seen) {
      break;  // the writer closed its end
    } else if (n == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // no writer yet
    }
  }
  close(fd);
  return got;
}

bool is_temporary(const std::string& name) { return name.rfind("vorl.dat.tmp-", 0) == 0; }

// strace running swirlgen with one injected fault, on the when-th call of
// a system call (the first write is the table's: standard output is
// buffered). LeakSanitizer cannot run under ptrace; the environment of the
// row turns it off.
std::vector<std::string> strace_inject(const std::string& syscall, const std::string& what, int when = 1) {
  return {"-f", "-qq",
          "-o", "/dev/null",
          "-e", "trace=" + syscall,
          "-e", "inject=" + syscall + ":" + what + ":when=" + std::to_string(when),
          "--", kSwirlgen};
}

void no_leak_check() { setenv("ASAN_OPTIONS", "detect_leaks=0", 1); }

// A sanitizer's runtime catches the fault signals to report them; for the
// rows that send them, they must keep their default action, as in a plain
// build.
void default_fault_signals() {
  const char* no_handlers = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
                            "handle_sigtrap=0";
  setenv("ASAN_OPTIONS", (std::string("detect_leaks=0:") + no_handlers).c_str(), 1);
  setenv("UBSAN_OPTIONS", no_handlers, 1);
}

// In a child before exec: every fsync raises a real SIGSYS, from the kernel,
// as a fault of the program would (seccomp's trap). Exits 125 where a
// filter cannot be installed.
void fsync_faults() {
  struct sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog prog = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  const struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0) _exit(125);
}

// In a child before exec: drop to user and group nobody (65534), or fail.
void become_nobody() {
  if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
}

// Which close is the table's: the first after its fsync. A dynamically
// linked program closes files before main, so it is found by a dry run.
int table_close_number() {
  ScratchDir dir;
  const std::string log = dir / "trace.log";
  const RunResult r = run(which("strace"), {"-f", "-qq", "-o", log, "-e", "trace=fsync,close", "--", kSwirlgen},
                          dir.path(), no_leak_check);
  if (!r.exited(0)) return 1;
  std::ifstream in(log);
  int closes = 0;
  bool synced = false;
  for (std::string line; std::getline(in, line);) {
    const bool close = line.find("close(") != std::string::npos;
    if (close) ++closes;
    if (close && synced) return closes;
    synced = synced || line.find("fsync(") != std::string::npos;
  }
  return 1;
}

// Runs swirlgen under strace with its first write held up for seconds, and
// sends sig once the temporary file exists.
RunResult signal_during_write(const ScratchDir& dir, int sig) {
  RunResult result;
  const pid_t strace_pid = fork();
  if (strace_pid == 0) {
    // Standard output to a file, so that progress is buffered and the
    // first write is the table's. No core file: some signals dump one.
    const int null = open("/dev/null", O_RDWR);
    std::FILE* out = std::tmpfile();
    if (null < 0 || out == nullptr) _exit(125);
    const struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    default_fault_signals();
    dup2(null, 0);
    dup2(fileno(out), 1);
    dup2(null, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    std::vector<std::string> args = strace_inject("write", "delay_enter=2000000");
    std::vector<char*> argv{const_cast<char*>("strace")};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string strace = which("strace");
    execv(strace.c_str(), argv.data());
    _exit(127);
  }
  // Wait for the temporary file, then find swirlgen, strace's only child.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    for (const auto& n : dir.names()) seen = seen || is_temporary(n);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream children("/proc/" + std::to_string(strace_pid) + "/task/" + std::to_string(strace_pid) + "/children");
  pid_t child = 0;
  if (seen && (children >> child) && child > 0) kill(child, sig);
  waitpid(strace_pid, &result.status, 0);
  if (!seen || child <= 0) result.status = -1;  // reported by the row's checks
  return result;
}

// Runs swirlgen unhindered, runs times, and sends sig as soon as its
// temporary file shows up, at whatever point of the write that is. Each run
// must end by the signal or complete, leaving vorl.dat the earlier table or
// the new one and no temporary file; the earlier table is put back for the
// next run. Returns the last run that the signal ended.
RunResult signal_at_random(const ScratchDir& dir, int sig, int runs, const std::string& new_table) {
  const std::string earlier = read_file(dir / "vorl.dat");
  RunResult ended;
  int left = 0;
  for (int i = 0; i < runs; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      const struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      default_fault_signals();
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      execl(kSwirlgen.c_str(), "swirlgen", static_cast<char*>(nullptr));
      _exit(127);
    }
    RunResult r;
    bool sent = false;
    while (waitpid(pid, &r.status, WNOHANG) == 0) {
      if (sent) continue;
      const auto names = dir.names();
      if (std::any_of(names.begin(), names.end(), is_temporary)) sent = kill(pid, sig) == 0;
    }
    if (r.killed_by(sig)) ended = r;
    EXPECT_TRUE(r.killed_by(sig) || r.exited(0)) << "run " << i << ": status " << r.status;
    const std::string now = read_file(dir / "vorl.dat");
    EXPECT_TRUE(now == earlier || now == new_table) << "run " << i << ": vorl.dat is neither table";
    for (const auto& n : dir.names()) {
      if (is_temporary(n)) {
        ++left;
        std::filesystem::remove(dir / n);
      }
    }
    write_file(dir / "vorl.dat", earlier);
  }
  EXPECT_EQ(left, 0) << left << " of " << runs << " runs left a temporary file";
  return ended;
}

class FaultInjection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A mount namespace of its own, for a small file system to fill; where
    // that is not allowed the row says so and is skipped.
    can_mount_ =
        geteuid() == 0 && unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }
  static bool can_mount_;
};
bool FaultInjection::can_mount_ = false;

TEST_F(FaultInjection, EarlierTableSurvivesEveryFault) {
  const std::string new_table_bytes = table_file_bytes(Params{});
  const std::string& new_table = new_table_bytes;
  // strace must be installed and allowed to trace here.
  const bool have_strace =
      !which("strace").empty() && run(which("strace"), {"-qq", "-o", "/dev/null", "true"}, "/").exited(0);
  const bool preload = dynamically_linked(kSwirlgen);
  const bool can_be_nobody = geteuid() == 0 && run("/bin/true", {}, "/", become_nobody).exited(0);

  struct Row {
    std::string what;
    std::string skip;                              // why the row cannot run here, if it cannot
    std::function<void(const ScratchDir&)> setup;  // after the earlier table is in place
    std::string program;                           // swirlgen, or the injector running it
    std::vector<std::string> args;
    std::function<void()> child;                      // in the child just before exec
    std::function<RunResult(const ScratchDir&)> act;  // instead of a plain run
    int status;                                       // the exit status, or -sig for death by signal
    std::string message;                              // standard error, exactly
    bool stale_temp_allowed = false;                  // a killed run may leave one
    bool new_table = false;                           // not a failure: the new table must be in place
    mode_t mode_after = 0;                            // the mode vorl.dat must have after, if not its own
    std::function<void(const ScratchDir&)> verify = {};  // further checks, after the run
  };
  auto strace_row = [&](const std::string& what, const std::string& syscall, const std::string& inject, const char* message,
                        int when = 1) {
    Row r{what,
          have_strace ? "" : "strace is not installed or may not trace here",
          {},
          which("strace"),
          strace_inject(syscall, inject, when),
          no_leak_check,
          {},
          1,
          message};
    return r;
  };
  std::vector<Row> rows = {
      {"vorl.dat is a directory",
       "",
       [](const ScratchDir& d) {
         std::filesystem::remove(d / "vorl.dat");
         mkdir((d / "vorl.dat").c_str(), 0755);
       },
       kSwirlgen,
       {},
       {},
       {},
       1,
       "swirlgen: vorl.dat: rename: Is a directory\n"},
      {"vorl.dat is a link to itself",
       "",
       [](const ScratchDir& d) {
         std::filesystem::remove(d / "vorl.dat");
         symlink("vorl.dat", (d / "vorl.dat").c_str());
       },
       kSwirlgen,
       {},
       {},
       {},
       1,
       "swirlgen: vorl.dat: resolve link: Too many levels of symbolic links\n"},
      {"a file-size limit",
       "",
       {},
       kSwirlgen,
       {},
       [] {
         const struct rlimit lim = {64000, 64000};
         setrlimit(RLIMIT_FSIZE, &lim);
       },
       {},
       1,
       "swirlgen: vorl.dat: write: File too large\n"},
      {"a full file system",
       can_mount_ ? "" : "no mount namespace with a tmpfs can be had here",
       [](const ScratchDir& d) {
         const std::string earlier = read_file(d / "vorl.dat");
         std::filesystem::remove(d / "vorl.dat");
         // 48 pages: the earlier table takes 32, the new one runs out of room.
         ASSERT_EQ(mount("tmpfs", d.path().c_str(), "tmpfs", 0, "size=192k"), 0) << std::strerror(errno);
         write_file(d / "vorl.dat", earlier);
       },
       kSwirlgen,
       {},
       {},
       {},
       1,
       "swirlgen: vorl.dat: write: No space left on device\n"},
      strace_row("a failing write", "write", "error=EIO", "swirlgen: vorl.dat: write: Input/output error\n"),
      strace_row("a failing fsync", "fsync", "error=EIO", "swirlgen: vorl.dat: sync: Input/output error\n"),
      strace_row("a failing close", "close", "error=EIO", "swirlgen: vorl.dat: close: Input/output error\n",
                 have_strace ? table_close_number() : 1),
      strace_row("a failing rename", "rename", "error=EXDEV",
                 "swirlgen: vorl.dat: rename: Invalid cross-device link\n"),
      {"an unwritable directory, as nobody",
       can_be_nobody ? "" : "this process cannot switch to user nobody",
       [](const ScratchDir& d) {
         chmod(d.path().c_str(), 0755);                               // nobody may enter, not write
         std::filesystem::copy_file(kSwirlgen, d / "swirlgen-copy");  // where nobody can run it
       },
       "./swirlgen-copy",
       {},
       become_nobody,
       {},
       1,
       "swirlgen: vorl.dat: create: Permission denied\n"},
      {"an arithmetic fault",
       "",
       {},
       kSwirlgen,
       {"0", "1.5"},
       {},
       {},
       3,
       "Floating point error: Divide by 0.\nAbnormal program termination\r\n"},
      {"SIGTERM while the table is written",
       have_strace ? "" : "strace is not installed or may not trace here",
       {},
       "",
       {},
       {},
       [](const ScratchDir& d) { return signal_during_write(d, SIGTERM); },
       -SIGTERM,
       ""},
      {"SIGKILL while the table is written",
       have_strace ? "" : "strace is not installed or may not trace here",
       {},
       "",
       {},
       {},
       [](const ScratchDir& d) { return signal_during_write(d, SIGKILL); },
       -SIGKILL,
       "",
       true},
  };

  // Devices, FIFOs and sockets are written into, never replaced by a file;
  // nodes are made in the scratch directory, never taken from /dev.
  const std::string root_only = geteuid() == 0 ? "" : "needs root to make device nodes and give files away";
  const auto still_null_device = [](const ScratchDir& d) {
    struct stat st;
    ASSERT_EQ(stat((d / "vorl.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) << "the device node must stay";
  };
  rows.push_back({"vorl.dat is a character device, as root", root_only,
                  [](const ScratchDir& d) {
                    std::filesystem::remove(d / "vorl.dat");
                    ASSERT_EQ(mknod((d / "vorl.dat").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
                  },
                  kSwirlgen, {}, {}, {}, 0, "", false, false, 0, still_null_device});
  rows.push_back({"vorl.dat is a link to a character device, as root", root_only,
                  [](const ScratchDir& d) {
                    std::filesystem::remove(d / "vorl.dat");
                    ASSERT_EQ(mknod((d / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
                    symlink("null", (d / "vorl.dat").c_str());
                  },
                  kSwirlgen, {}, {}, {}, 0, "", false, false, 0, still_null_device});
  // The FIFO's reader must receive the table whole.
  auto fifo_got = std::make_shared<std::string>();
  auto fifo_reader = std::make_shared<std::thread>();
  rows.push_back({"vorl.dat is a FIFO with a reader", "",
                  [fifo_got, fifo_reader](const ScratchDir& d) {
                    std::filesystem::remove(d / "vorl.dat");
                    ASSERT_EQ(mkfifo((d / "vorl.dat").c_str(), 0644), 0) << std::strerror(errno);
                    *fifo_reader = std::thread([fifo_got, path = d / "vorl.dat"] { *fifo_got = read_fifo(path); });
                  },
                  kSwirlgen, {}, {}, {}, 0, "", false, false, 0,
                  [fifo_got, fifo_reader, &new_table = std::as_const(new_table_bytes)](const ScratchDir& d) {
                    fifo_reader->join();
                    EXPECT_TRUE(same_bytes(*fifo_got, new_table)) << "the reader gets the table";
                    struct stat st;
                    EXPECT_TRUE(lstat((d / "vorl.dat").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
                  }});
  rows.push_back({"vorl.dat is a socket", "",
                  [](const ScratchDir& d) {
                    std::filesystem::remove(d / "vorl.dat");
                    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                    sockaddr_un addr{};
                    addr.sun_family = AF_UNIX;
                    const std::string path = d / "vorl.dat";
                    ASSERT_LT(path.size(), sizeof addr.sun_path);
                    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
                    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
                    close(fd);
                  },
                  kSwirlgen, {}, {}, {}, 1, "swirlgen: vorl.dat: open: No such device or address\n"});

  // Another user's file keeps its owner; only permission bits carry over.
  const auto nobodys = [](mode_t mode) {
    return [mode](const ScratchDir& d) {
      ASSERT_EQ(chown((d / "vorl.dat").c_str(), 65534, 65534), 0) << std::strerror(errno);
      ASSERT_EQ(chmod((d / "vorl.dat").c_str(), mode), 0);
    };
  };
  rows.push_back({"a file of nobody's, mode 0600, replaced as root", root_only, nobodys(0600), kSwirlgen, {}, {}, {},
                  0, "", false, true});
  rows.push_back({"a set-user-ID file of nobody's, mode 04755, replaced as root", root_only, nobodys(04755),
                  kSwirlgen, {}, {}, {}, 0, "", false, true, S_IFREG | 0755});

  // A link that another user planted in a sticky shared directory is not
  // followed, whatever the system's own setting; the file it names stays.
  rows.push_back({"a link of nobody's in a sticky 1777 directory, as root", root_only,
                  [](const ScratchDir& d) {
                    std::filesystem::rename(d / "vorl.dat", d / "precious");
                    symlink("precious", (d / "vorl.dat").c_str());
                    ASSERT_EQ(lchown((d / "vorl.dat").c_str(), 65534, 65534), 0) << std::strerror(errno);
                    chmod(d.path().c_str(), 01777);
                  },
                  kSwirlgen, {}, {}, {}, 1, "swirlgen: vorl.dat: resolve link: Permission denied\n"});
  rows.push_back({"a link of the directory owner's in a sticky 1777 directory", "",
                  [](const ScratchDir& d) {
                    std::filesystem::rename(d / "vorl.dat", d / "mine");
                    symlink("mine", (d / "vorl.dat").c_str());
                    chmod(d.path().c_str(), 01777);
                  },
                  kSwirlgen, {}, {}, {}, 0, "", false, true});

  // Every terminating signal is held while the temporary file exists, and
  // acted on once it is gone.
  // Those that dump core too, when another process sends them.
  for (int sig : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT, SIGSEGV, SIGBUS,
                  SIGILL, SIGFPE, SIGSYS, SIGTRAP}) {
    rows.push_back({std::string(sigabbrev_np(sig)) + " while the table is written",
                    have_strace ? "" : "strace is not installed or may not trace here",
                    {},
                    "",
                    {},
                    {},
                    [sig](const ScratchDir& d) { return signal_during_write(d, sig); },
                    -sig,
                    ""});
  }

  // The same at whatever moment of the write the signal lands: 40 runs each.
  for (int sig : {SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGSYS, SIGTRAP}) {
    rows.push_back({std::string(sigabbrev_np(sig)) + " as soon as the temporary file shows, 40 runs", "", {}, "", {},
                    {}, [sig, &new_table](const ScratchDir& d) { return signal_at_random(d, sig, 40, new_table); },
                    -sig, ""});
  }

  // A real fault of the program is not held: it ends the run by its signal
  // at once (and dumps core where core files are allowed), even with the
  // temporary file in place.
  const bool can_trap = run("/bin/true", {}, "/", fsync_faults).exited(0);
  rows.push_back({"a real SIGSYS from the kernel while the table is written",
                  can_trap ? "" : "no seccomp filter can be installed here", {}, kSwirlgen, {},
                  [] {
                    default_fault_signals();
                    fsync_faults();
                  },
                  {}, -SIGSYS, "", true});

  // A signal the process ignores changes nothing, even while its
  // terminating signals are held: SIGXFSZ, which swirlgen ignores, and
  // SIGHUP ignored from the start, as nohup leaves it.
  for (const auto& [sig, ignored_before] : {std::pair{SIGXFSZ, false}, std::pair{SIGHUP, true}}) {
    for (const char* syscall : {"write", "fsync"}) {
      Row r = strace_row(std::string(sigabbrev_np(sig)) + (ignored_before ? ", ignored from the start," : "") +
                             " during the table's " + syscall,
                         syscall, std::string("signal=SIG") + sigabbrev_np(sig), "");
      r.child = [ignored_before = ignored_before] {
        no_leak_check();
        if (ignored_before) signal(SIGHUP, SIG_IGN);
      };
      r.status = 0;
      r.new_table = true;
      rows.push_back(r);
    }
  }

  // Short writes are not a failure: the table must come out whole.
  rows.push_back({"short writes",
                  preload ? "" : "swirlgen is linked statically; the sanitizer builds run this row",
                  {},
                  kSwirlgen,
                  {},
                  [] {
                    setenv("LD_PRELOAD", kShortWrites.c_str(), 1);
                    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
                  },
                  {},
                  0,
                  "",
                  false,
                  true});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.skip.empty()) {
      std::printf("[ SKIPPED  ] %s: %s\n", row.what.c_str(), row.skip.c_str());
      continue;
    }
    ScratchDir dir;
    write_file(dir / "vorl.dat", kEarlier);
    if (row.setup) row.setup(dir);
    // A FIFO or device is not read: the row's own checks look at it.
    struct stat st_before {};
    const bool regular = stat((dir / "vorl.dat").c_str(), &st_before) == 0 && S_ISREG(st_before.st_mode);
    const std::string earlier = regular ? read_file(dir / "vorl.dat") : "";
    struct stat lst_before {};
    lstat((dir / "vorl.dat").c_str(), &lst_before);
    const auto before = dir.names();
    const RunResult r = row.act ? row.act(dir) : run(row.program, row.args, dir.path(), row.child);
    if (row.status >= 0) {
      EXPECT_TRUE(r.exited(row.status)) << "status " << r.status << ", stderr: " << r.err;
    } else {
      EXPECT_TRUE(r.killed_by(-row.status) || r.exited(128 - row.status)) << "status " << r.status;
    }
    EXPECT_EQ(r.err, row.message);
    if (row.verify) row.verify(dir);
    if (row.new_table) {
      EXPECT_TRUE(same_bytes(read_file(dir / "vorl.dat"), new_table));
    } else if (regular) {
      EXPECT_TRUE(same_bytes(read_file(dir / "vorl.dat"), earlier)) << "the earlier table must stay byte for byte";
    }
    // The name and the file it reaches keep their owner and mode.
    struct stat st_after {}, lst_after {};
    stat((dir / "vorl.dat").c_str(), &st_after);
    lstat((dir / "vorl.dat").c_str(), &lst_after);
    EXPECT_EQ(st_after.st_mode, row.mode_after != 0 ? row.mode_after : st_before.st_mode);
    EXPECT_EQ(st_after.st_uid, st_before.st_uid);
    EXPECT_EQ(st_after.st_gid, st_before.st_gid);
    EXPECT_EQ(lst_after.st_mode, row.mode_after != 0 && !S_ISLNK(lst_before.st_mode) ? row.mode_after : lst_before.st_mode);
    EXPECT_EQ(lst_after.st_uid, lst_before.st_uid);
    auto after = dir.names();
    if (row.stale_temp_allowed) {
      after.erase(std::remove_if(after.begin(), after.end(), is_temporary), after.end());
      // The next run is not disturbed by what a killed one left.
      const RunResult next = run(kSwirlgen, {}, dir.path());
      EXPECT_TRUE(next.exited(0)) << next.err;
      EXPECT_TRUE(same_bytes(read_file(dir / "vorl.dat"), new_table));
    }
    EXPECT_EQ(after, before) << "no temporary file may stay";
    if (row.what == "a full file system") umount2(dir.path().c_str(), MNT_DETACH);
  }
}

}  // namespace
}  // namespace swirl
