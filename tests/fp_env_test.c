/* A caller's floating-point environment changes nothing the library
 * computes, and the library leaves it as it was. For every x87 precision
 * (24, 53 and 64 bits, on x86), every rounding mode and exception traps off
 * and on (where the machine has them), each pair must give the table, fault
 * and fault index that it gives in the environment a process starts with,
 * raise no signal, and leave the caller's modes, control words and status
 * flags exactly as they were; parameters read in that environment must be
 * the same numbers. Whether those tables are the definition's is the
 * sweep's check; this one holds them to themselves across environments.
 * Linked against the shared library, as a consumer links it. */
#define _GNU_SOURCE /* feenableexcept, fegetexcept */
#include <fenv.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "swirl.h"

#if defined(__x86_64__) || defined(__i386__)
#define HAVE_X87 1
static unsigned read_x87_control(void) {
  unsigned short cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  return cw;
}
static void write_x87_control(unsigned cw) {
  unsigned short w = (unsigned short)cw;
  __asm__ __volatile__("fldcw %0" : : "m"(w) : "memory");
}
static unsigned read_mxcsr(void) {
  unsigned m;
  __asm__ __volatile__("stmxcsr %0" : "=m"(m));
  return m;
}
#else
#define HAVE_X87 0
#endif

/* glibc's feenableexcept; RISC-V has no floating-point traps, and glibc
 * has only stubs there that always fail. */
#if defined(__GLIBC__) && !defined(__riscv)
#define HAVE_TRAPS 1
#else
#define HAVE_TRAPS 0
#endif

/* What the caller's environment is made of, as far as a program can see. */
struct env {
  int round;
  int flags;
  int traps;
  unsigned x87_control;
  unsigned mxcsr;
};

static struct env read_env(void) {
  struct env e;
  memset(&e, 0, sizeof e);
  e.round = fegetround();
  e.flags = fetestexcept(FE_ALL_EXCEPT);
#if HAVE_TRAPS
  e.traps = fegetexcept();
#endif
#if HAVE_X87
  e.x87_control = read_x87_control();
  e.mxcsr = read_mxcsr();
#endif
  return e;
}

static int same_env(const struct env *a, const struct env *b) {
  return a->round == b->round && a->flags == b->flags && a->traps == b->traps && a->x87_control == b->x87_control &&
         a->mxcsr == b->mxcsr;
}

static void print_env(const char *what, const struct env *e) {
  fprintf(stderr, "  %s: rounding %#x, flags %#x, traps %#x, x87 control %#06x, MXCSR %#010x\n", what,
          (unsigned)e->round, (unsigned)e->flags, (unsigned)e->traps, e->x87_control, e->mxcsr);
}

struct pair {
  const char *name;
  double cang, crad;
};

/* The default; a huge twist; a tiny divisor; an infinite one; two faults. */
static const struct pair kPairs[] = {
    {"400 1.5", 400.0, 1.5},    {"1e-16 3", 1e-16, 3.0},   {"1e-300 1.5", 1e-300, 1.5},
    {"inf 0", INFINITY, 0.0},   {"0 1.5", 0.0, 1.5},       {"inf inf", INFINITY, INFINITY},
};
#define NPAIRS (sizeof kPairs / sizeof kPairs[0])

static const char *const kTexts[] = {"0.1", "1e-16", "2.2250738585072011e-308", "1.5"};
#define NTEXTS (sizeof kTexts / sizeof kTexts[0])

struct outcome {
  enum swirl_fault fault;
  uint32_t index;
  uint16_t table[SWIRL_ENTRIES];
};

static struct outcome expected[NPAIRS], got;
static double expected_read[NTEXTS];

/* The row a signal interrupted, for the message. */
static char row[160];

static void on_signal(int sig) {
  static const char kText[] = "fp_env_test: a floating-point signal reached the caller in the row: ";
  (void)sig;
  ssize_t n = write(STDERR_FILENO, kText, sizeof kText - 1);
  n = write(STDERR_FILENO, row, strlen(row));
  n = write(STDERR_FILENO, "\n", 1);
  (void)n;
  _exit(1);
}

static int compare(const struct outcome *want, const struct outcome *have) {
  if (want->fault != have->fault) return 0;
  const uint32_t n = want->fault == SWIRL_FAULT_NONE ? SWIRL_ENTRIES : want->index;
  if (want->fault != SWIRL_FAULT_NONE && want->index != have->index) return 0;
  return memcmp(want->table, have->table, n * sizeof want->table[0]) == 0;
}

static void describe(const struct outcome *o, char *buf, size_t n) {
  if (o->fault == SWIRL_FAULT_NONE)
    snprintf(buf, n, "a complete table");
  else
    snprintf(buf, n, "\"%s\" at entry %u", swirl_fault_name(o->fault), (unsigned)o->index);
}

static uint32_t first_difference(const struct outcome *want, const struct outcome *have) {
  uint32_t i = 0;
  while (i < SWIRL_ENTRIES && want->table[i] == have->table[i]) ++i;
  return i;
}

int main(void) {
  signal(SIGFPE, on_signal);
  fenv_t start;
  fegetenv(&start);
#if HAVE_X87
  const unsigned start_cw = read_x87_control();
#endif

  for (size_t p = 0; p < NPAIRS; ++p)
    expected[p].fault = swirl_table(kPairs[p].cang, kPairs[p].crad, expected[p].table, &expected[p].index);
  for (size_t t = 0; t < NTEXTS; ++t) swirl_read_param(kTexts[t], &expected_read[t]);
  fesetenv(&start);

#if HAVE_X87
  /* Precision control, bits 8 and 9 of the control word. */
  static const struct {
    const char *name;
    unsigned bits;
  } kPrecisions[] = {{"x87 24-bit", 0x000}, {"x87 53-bit", 0x200}, {"x87 64-bit", 0x300}};
#else
  static const struct {
    const char *name;
    unsigned bits;
  } kPrecisions[] = {{"native", 0}};
#endif
  static const struct {
    const char *name;
    int mode;
  } kRoundings[] = {
      {"to nearest", FE_TONEAREST}, {"upward", FE_UPWARD}, {"downward", FE_DOWNWARD}, {"toward zero", FE_TOWARDZERO}};

  int failures = 0;
  int traps_ran = 0;
  for (size_t pr = 0; pr < sizeof kPrecisions / sizeof kPrecisions[0]; ++pr) {
    for (size_t r = 0; r < sizeof kRoundings / sizeof kRoundings[0]; ++r) {
      for (int traps = 0; traps < 2; ++traps) {
        for (size_t p = 0; p <= NPAIRS; ++p) {
          /* The caller's environment. Without traps a flag is left raised,
           * which the library must keep; with traps none is, and the
           * library must raise none. */
          fesetenv(&start);
          feclearexcept(FE_ALL_EXCEPT);
          if (fesetround(kRoundings[r].mode) != 0) {
            fprintf(stderr, "rounding %s cannot be set here: its rows skipped\n", kRoundings[r].name);
            continue;
          }
#if HAVE_X87
          write_x87_control((read_x87_control() & ~0x300u) | kPrecisions[pr].bits);
#endif
          if (traps) {
#if HAVE_TRAPS
            if (feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) == -1) continue; /* said below */
            traps_ran = 1;
#else
            continue;
#endif
          } else {
            feraiseexcept(FE_INEXACT);
          }
          const struct env before = read_env();
          snprintf(row, sizeof row, "%s, rounding %s, traps %s, %s", kPrecisions[pr].name, kRoundings[r].name,
                   traps ? "on" : "off", p < NPAIRS ? kPairs[p].name : "reading parameters");

          int ok = 1, env_kept = 1;
          char what[200] = "";
          struct env left;
          if (p < NPAIRS) {
            memset(&got, 0xA5, sizeof got);
            got.fault = swirl_table(kPairs[p].cang, kPairs[p].crad, got.table, &got.index);
            const struct env after = read_env();
            if (!compare(&expected[p], &got)) {
              char have[64], want[64];
              ok = 0;
              describe(&got, have, sizeof have);
              describe(&expected[p], want, sizeof want);
              snprintf(what, sizeof what, "%s, first differing entry %u; the default environment gives %s", have,
                       (unsigned)first_difference(&expected[p], &got), want);
            }
            env_kept = same_env(&before, &after);
            left = after;
          } else {
            for (size_t t = 0; t < NTEXTS; ++t) {
              double v = 0.0;
              swirl_read_param(kTexts[t], &v);
              if (memcmp(&v, &expected_read[t], sizeof v) != 0) {
                ok = 0;
                snprintf(what, sizeof what, "\"%s\" read as %a, not %a", kTexts[t], v, expected_read[t]);
              }
            }
            left = read_env();
            env_kept = same_env(&before, &left);
          }
          fesetenv(&start);
#if HAVE_X87
          write_x87_control(start_cw);
#endif
          if (!ok) fprintf(stderr, "FAIL %s: %s\n", row, what);
          if (!env_kept) {
            fprintf(stderr, "FAIL %s: the caller's environment changed\n", row);
            print_env("before", &before);
            print_env("after", &left);
          }
          if (!ok || !env_kept) ++failures;
        }
      }
    }
  }
  if (!traps_ran) fprintf(stderr, "exception traps cannot be enabled on this machine: the rows with traps skipped\n");
  if (failures != 0) {
    fprintf(stderr, "%d rows failed\n", failures);
    return 1;
  }
  printf("every environment gave the default environment's tables and was left as it was\n");
  return 0;
}
