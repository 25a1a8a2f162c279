// The handler that routes terminating signals to the main thread.
#include "signal_route.h"

#include <signal.h>
#include <unistd.h>

#include "table.h"

namespace swirl::view {

namespace {

bool is_fault_signal(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP || sig == SIGSYS;
}

// Only system calls, so that it is safe in a handler: the main thread's
// task id is the process id.
void on_signal(int sig, siginfo_t* info, void*) {
  const pid_t pid = getpid();
  // A fault the kernel raised for an instruction of this thread.
  const bool fault = is_fault_signal(sig) && info->si_code > 0;
  // abort() in this thread, which goes on to end the process itself.
  const bool aborted = sig == SIGABRT && info->si_code == SI_TKILL && info->si_pid == pid && gettid() != pid;
  if (gettid() != pid && !fault && !aborted) {
    tgkill(pid, pid, sig);
    return;
  }
  // The default effect: the signal is blocked while this handler runs, and
  // is delivered as it returns (a fault, as its instruction runs again).
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  if (!fault) raise(sig);
}

}  // namespace

void route_signals_to_main_thread() {
  const sigset_t set = terminating_signals();
  struct sigaction route {};
  route.sa_sigaction = on_signal;
  route.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&route.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction now;
    if (sigismember(&set, sig) != 1 || sigaction(sig, nullptr, &now) != 0) continue;
    if ((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL) sigaction(sig, &route, nullptr);
  }
}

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

}  // namespace swirl::view
