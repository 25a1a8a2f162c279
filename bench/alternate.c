/* alternate: times two commands run in turn, A B A B ..., each in a scratch
 * directory of its own, and prints the median and quartiles of the paired
 * ratios B/A. Pairing each B with the A just before it cancels most of the
 * drift of a shared, noisy machine.
 *
 * Each program is first copied into its scratch directory and run from
 * there, so that both are read from page-cache pages written the same way:
 * on the machine these figures come from, a program as the linker wrote it
 * ran up to 10 % slower than a copy of itself, enough to tilt a ratio.
 *
 *   alternate ROUNDS DIR_A DIR_B COMMAND_A -- COMMAND_B
 */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double run(char **argv, const char *dir) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (chdir(dir) != 0) { perror(dir); exit(1); }
  struct timespec a, b;
  pid_t pid;
  int status;
  clock_gettime(CLOCK_MONOTONIC, &a);
  if (posix_spawn(&pid, argv[0], &fa, NULL, argv, environ) != 0) { perror(argv[0]); exit(1); }
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "alternate: %s failed\n", argv[0]);
    exit(1);
  }
  clock_gettime(CLOCK_MONOTONIC, &b);
  posix_spawn_file_actions_destroy(&fa);
  return (double)(b.tv_sec - a.tv_sec) * 1e3 + (double)(b.tv_nsec - a.tv_nsec) / 1e6;
}

/* Copies the program at path to dir/name, executable, and returns the copy's
 * path. */
static char *fresh_copy(const char *path, const char *dir, const char *name) {
  static char buf[1 << 16];
  size_t len = strlen(dir) + strlen(name) + 2;
  char *copy = malloc(len);
  snprintf(copy, len, "%s/%s", dir, name);
  int in = open(path, O_RDONLY), out = open(copy, O_WRONLY | O_CREAT | O_TRUNC, 0755);
  if (in < 0 || out < 0) { perror(path); exit(1); }
  for (ssize_t n; (n = read(in, buf, sizeof buf)) != 0;) {
    if (n < 0 || write(out, buf, (size_t)n) != n) { perror(copy); exit(1); }
  }
  if (close(out) != 0) { perror(copy); exit(1); }
  close(in);
  return copy;
}

static int by_value(const void *x, const void *y) {
  const double a = *(const double *)x, b = *(const double *)y;
  return (a > b) - (a < b);
}

int main(int argc, char **argv) {
  if (argc < 7) {
    fprintf(stderr, "usage: alternate ROUNDS DIR_A DIR_B COMMAND_A -- COMMAND_B\n");
    return 2;
  }
  const int rounds = atoi(argv[1]);
  char *dir_a = realpath(argv[2], NULL), *dir_b = realpath(argv[3], NULL);
  if (dir_a == NULL || dir_b == NULL) { perror("alternate: directory"); return 2; }
  char **cmd_a = argv + 4, **cmd_b = NULL;
  for (int i = 4; i < argc; i++) {
    if (strcmp(argv[i], "--") == 0) { argv[i] = NULL; cmd_b = argv + i + 1; }
  }
  if (rounds < 1 || cmd_b == NULL || cmd_b[0] == NULL) return 2;
  cmd_a[0] = fresh_copy(cmd_a[0], dir_a, ".program");
  cmd_b[0] = fresh_copy(cmd_b[0], dir_b, ".program");

  double *ta = calloc((size_t)rounds, sizeof *ta), *tb = calloc((size_t)rounds, sizeof *tb);
  double *ratio = calloc((size_t)rounds, sizeof *ratio);
  for (int i = 0; i < 10; i++) { run(cmd_a, dir_a); run(cmd_b, dir_b); }  /* warm-up */
  for (int i = 0; i < rounds; i++) {
    ta[i] = run(cmd_a, dir_a);
    tb[i] = run(cmd_b, dir_b);
    ratio[i] = tb[i] / ta[i];
  }
  qsort(ta, (size_t)rounds, sizeof *ta, by_value);
  qsort(tb, (size_t)rounds, sizeof *tb, by_value);
  qsort(ratio, (size_t)rounds, sizeof *ratio, by_value);
  const int q1 = rounds / 4, md = rounds / 2, q3 = (3 * rounds) / 4;
  printf("  A median %.3f ms, B median %.3f ms over %d rounds\n", ta[md], tb[md], rounds);
  printf("  B/A: median %.2f, quartiles %.2f to %.2f\n", ratio[md], ratio[q1], ratio[q3]);
  return 0;
}
