// Xvfb started for a test, and its clients.
#include "x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace swirl::testing {

XServer::XServer() {
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (which(tool).empty()) {
      why_not_ = std::string(tool) + " is not installed";
      return;
    }
  }
  // A display number of its own, drawn at random from a range that
  // desktops and the first free numbers leave alone: Xvfb picking the first
  // free one itself relies on its lock files in /tmp, and where those are
  // removed under a running server (a busy shared machine), the next server
  // takes the same number and the first one's socket. A number in use makes
  // Xvfb end at once, and the next is tried.
  std::srand(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(std::time(nullptr)));
  for (int attempt = 0; attempt < 10 && display_.empty(); ++attempt) {
    const std::string number = std::to_string(200 + std::rand() % 800);
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      const std::string display = ":" + number;
      // -noreset: a server that resets when its last client goes refuses
      // the next one for a moment, and each run's window is a last client.
      execl(which("Xvfb").c_str(), "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
            "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The display number and a newline, once it accepts clients. Xvfb
    // writes them in two writes and ends if the second one finds the pipe
    // closed: it is read up to the newline before the pipe is closed.
    std::string line;
    char buf[32];
    while (line.find('\n') == std::string::npos && line.size() < 64) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (line.find('\n') != std::string::npos) {
      display_ = ":" + line.substr(0, line.find('\n'));
    } else if (pid_ > 0) {
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  if (display_.empty()) why_not_ = "Xvfb did not start";
}

XServer::~XServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

RunResult XServer::client(const std::string& tool, const std::vector<std::string>& args) const {
  // A client waits for ever on a window or a server that is gone: after a
  // minute it is ended (the alarm outlives exec), and the test fails.
  const std::string d = display_;
  return run(which(tool), args, "/", [d] {
    setenv("DISPLAY", d.c_str(), 1);
    alarm(60);
  });
}

}  // namespace swirl::testing
