// The trapping reference evaluation. It runs in a forked child, because a
// trapped floating-point exception cannot be resumed: the child records the
// index of each entry before computing it in memory shared with the parent,
// and its SIGFPE handler records the signal's code and ends it. This file is
// compiled with strict floating-point semantics, so that the compiler keeps
// every operation, and the rounding-mode switches, where they are written.
#include "trap_reference.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace swirl::fuzz {

namespace {

struct Shared {
  volatile int index;
  volatile int code;  // the SIGFPE's si_code, 0 for none
  Table table;
};

Shared* shared = nullptr;  // the child's view of the shared page, for its signal handler

void on_fpe(int, siginfo_t* info, void*) {
  shared->code = info->si_code;
  _exit(42);
}

[[noreturn]] void evaluate(const Params& p) {
  struct sigaction sa {};
  sa.sa_sigaction = on_fpe;
  sa.sa_flags = SA_SIGINFO;
  sigaction(SIGFPE, &sa, nullptr);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  const double cang = p.cang;
  const double crad = p.crad;
  double ang = 0.0;
  int index = 0;
  for (int plane = 0; plane < kPlanes; ++plane) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = plane; x < kWidth; x += kPlanes, ++index) {
        shared->index = index;
        const double ox = x - 160.0;
        const double oy = y - 100.0;
        const double rad = static_cast<double>(sqrtl(static_cast<long double>(ox * ox + oy * oy)) + crad);
        if (ox != 0.0 || oy != 0.0) ang = static_cast<double>(atan2l(oy, ox) + static_cast<long double>(rad) / cang);
        // The truncating conversion: rounding toward zero for it alone.
        const long double vx = cosl(ang) * rad + 160.0L;
        fesetround(FE_TOWARDZERO);
        const long long tx = llrintl(vx);
        fesetround(FE_TONEAREST);
        const long double vy = sinl(ang) * rad + 100.0L;
        fesetround(FE_TOWARDZERO);
        const long long ty = llrintl(vy);
        fesetround(FE_TONEAREST);
        const auto nx =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long long>(tx) & 0xFFFF));
        const auto ny =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long long>(ty) & 0xFFFF));
        shared->table[static_cast<std::size_t>(index)] =
            nx < 0 || nx > 319 || ny < 0 || ny > 199 ? kOffscreen : static_cast<std::uint16_t>(nx + 320 * ny);
      }
    }
  }
  _exit(0);
}

}  // namespace

TableOutcome trap_reference(const Params& params, Table& table) {
  void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) std::abort();
  auto* sh = new (page) Shared{};
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    shared = sh;
    evaluate(params);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  TableOutcome out;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 42) {
    out.index = sh->index;
    switch (sh->code) {
      case FPE_FLTINV:
        out.fault = Fault::domain;
        break;
      case FPE_FLTDIV:
        out.fault = Fault::divide_by_zero;
        break;
      case FPE_FLTOVF:
        out.fault = Fault::overflow;
        break;
      default:
        std::fprintf(stderr, "trap reference: unexpected SIGFPE code %d\n", sh->code);
        std::abort();
    }
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "trap reference: child ended with status %d\n", status);
    std::abort();
  }
  table = sh->table;
  munmap(page, sizeof(Shared));
  return out;
}

}  // namespace swirl::fuzz
