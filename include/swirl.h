/* libswirl: the exact swirl displacement table of a 320 x 200 screen of one
 * byte per pixel, as swirlgen writes it to "vorl.dat", and what a program
 * needs to use it: the table in memory, one frame of the effect, the file's
 * 128,000 bytes, and writing that file safely.
 *
 * Every function is reentrant and thread-safe; none keeps state, installs a
 * signal handler, prints or lets an exception out, and none exits but in one
 * case no argument is known to reach: a sin, cos or atan2 too close to a
 * rounding boundary for every precision tried aborts rather than guess. A
 * pointer argument must not be NULL unless its function says what NULL does.
 * Arithmetic faults are returned, never raised. Those that compute in
 * floating point set the environment they need and restore the caller's
 * before returning, flags included, so the caller's rounding mode, x87
 * precision or enabled traps change no result and no trap reaches the
 * caller. The manual page is swirl(3). */
#ifndef SWIRL_H
#define SWIRL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the shared library exports; everything else in it is hidden. */
#if defined(__GNUC__)
#define SWIRL_API __attribute__((visibility("default")))
#else
#define SWIRL_API
#endif

#define SWIRL_WIDTH 320
#define SWIRL_HEIGHT 200
#define SWIRL_ENTRIES 64000    /* SWIRL_WIDTH * SWIRL_HEIGHT */
#define SWIRL_OFFSCREEN 64000  /* the entry of a source outside the picture */
#define SWIRL_FILE_BYTES 128000
#define SWIRL_FILE_NAME "vorl.dat"
#define SWIRL_DEFAULT_CANG 400.0
#define SWIRL_DEFAULT_CRAD 1.5

/* The version of this header; swirl_version() gives the library's. */
#define SWIRL_VERSION_MAJOR 1
#define SWIRL_VERSION_MINOR 0
#define SWIRL_VERSION_PATCH 0

/* The arithmetic faults that end a table: each has swirlgen's name. */
enum swirl_fault {
  SWIRL_FAULT_NONE = 0,
  SWIRL_FAULT_DOMAIN,
  SWIRL_FAULT_DIVIDE_BY_ZERO,
  SWIRL_FAULT_OVERFLOW
};

/* Fills table (not NULL) with the 64,000 entries for twist divisor cang and radial
 * offset crad, in file order (plane by plane; swirl_entry_index), and returns
 * SWIRL_FAULT_NONE. Or returns the fault that ends the table: then the
 * entries before *fault_index (when fault_index is not NULL) are filled, the
 * others are unspecified. The entries are swirlgen's, bit for bit. */
SWIRL_API enum swirl_fault swirl_table(double cang, double crad, uint16_t table[SWIRL_ENTRIES], uint32_t *fault_index);

/* "Domain", "Divide by 0" or "Overflow"; "" for SWIRL_FAULT_NONE and any
 * other value. The string is static: never freed or changed. */
SWIRL_API const char *swirl_fault_name(enum swirl_fault fault);

/* One frame of the effect on a linear screen of 320 x 200 bytes:
 * dst[x + 320 y] = src[entry of (x, y)], or background where the entry is
 * SWIRL_OFFSCREEN. table, src and dst are not NULL; src and dst must not
 * overlap. */
SWIRL_API void swirl_apply(const uint16_t table[SWIRL_ENTRIES], const uint8_t *src, uint8_t *dst, uint8_t background);

/* The library's version, "MAJOR.MINOR.PATCH", a static string. */
SWIRL_API const char *swirl_version(void);

/* Reads the number at the start of text into *value as swirlgen reads its
 * arguments, whatever the caller's locale: leading white space is skipped and
 * the longest number taken ("800x" is 800; inf, nan and hexadecimal forms as
 * C's strtod reads them). Returns 1, or 0 with *value unchanged where text
 * does not start with a number, or where text or value is NULL. */
SWIRL_API int swirl_read_param(const char *text, double *value);

/* The parameters of a swirlgen command line: the defaults, or with exactly
 * two arguments (argc 3) the numbers read from them; other counts, and a
 * NULL argv or argument, are ignored. argv is main's own (char **) and its
 * strings are only read; a C++ caller may pass const char * strings as
 * well. A NULL cang or crad is not stored. */
SWIRL_API void swirl_params_from_args(int argc, char *const *argv, double *cang, double *crad);

/* The index in the table of destination column x (0-319), row y (0-199):
 * (x % 4) * 16000 + y * 80 + x / 4, in unsigned arithmetic; and its
 * inverse, for an index 0-63999. Neither checks its range: outside it the
 * result names no pixel of its own (swirl_entry_index(320, 0) is 80, the
 * index of (0, 1)), and the coordinates that the inverse gives for an index
 * of 64000 or more are unspecified; a NULL x or y is not stored. */
SWIRL_API uint32_t swirl_entry_index(unsigned x, unsigned y);
SWIRL_API void swirl_entry_destination(uint32_t index, unsigned *x, unsigned *y);

/* The file's bytes: each entry little-endian, in table order. bytes may be
 * the table's own storage, (uint8_t *)table, which encodes it in place.
 * Neither is NULL. */
SWIRL_API void swirl_encode(const uint16_t table[SWIRL_ENTRIES], uint8_t bytes[SWIRL_FILE_BYTES]);

/* The table of a file's bytes (neither NULL). Returns 1, or 0 where an entry exceeds
 * SWIRL_OFFSCREEN; then *bad_index (when not NULL) is the first such entry. */
SWIRL_API int swirl_decode(const uint8_t bytes[SWIRL_FILE_BYTES], uint16_t table[SWIRL_ENTRIES], uint32_t *bad_index);

/* Where writing a file failed. */
struct swirl_file_error {
  const char *step; /* "create", "write", "sync", "close", "rename", ... */
  int err;          /* the errno of that step */
  char file[4096];  /* the path, with " -> TARGET" where it is a link */
};

/* Replaces the file at path with size bytes of data as swirlgen replaces
 * "vorl.dat": written to a temporary file beside it, synced and renamed over
 * it, so that a reader sees the old file or the whole new one, and a failure
 * or a terminating signal leaves the old one. The terminating signals are
 * blocked in the calling thread while the temporary file exists (no handler
 * is installed; the mask is restored); one that arrived meanwhile is then
 * delivered, and should the caller's handler return, the file is not
 * replaced (step "replace", EINTR). A link at path is followed to the file
 * it names; a device, FIFO or socket is written into. Returns 0, or -1 with
 * *error (when not NULL) filled: a NULL path, or NULL data with a size, is
 * refused (step "check arguments", EINVAL), and memory that runs out is
 * step "allocate", ENOMEM. */
SWIRL_API int swirl_write_file(const char *path, const void *data, size_t size, struct swirl_file_error *error);

/* The same for contents made piece by piece, so that they need not be held
 * in memory: produce(context, put, put_context) is called once and writes
 * them through put(put_context, data, size), which returns 0 or an errno
 * (EINTR once a terminating signal is waiting: give up then). produce
 * returns 0, or an errno to give up with (put's, or one of its own); the
 * error's step is then "write". A NULL produce is refused as a NULL path
 * is. */
typedef int (*swirl_put_fn)(void *put_context, const void *data, size_t size);
typedef int (*swirl_produce_fn)(void *context, swirl_put_fn put, void *put_context);
SWIRL_API int swirl_write_file_with(const char *path, swirl_produce_fn produce, void *context,
                                    struct swirl_file_error *error);

/* The signals that the writer holds while its temporary file exists: the
 * catchable ones whose default action ends the process. A caller that
 * writes a set of files can hold them too, to remove the set when one
 * comes. Stores up to n of their numbers in signals (none where it is
 * NULL) and returns how many there are. */
SWIRL_API size_t swirl_terminating_signals(int *signals, size_t n);

/* Writes all size bytes to the open descriptor fd, going on after short
 * writes and interruptions: the writer's own loop, for a pipe or standard
 * output. Returns 0, or the errno of the write that failed (EINVAL for NULL
 * data with a size). */
SWIRL_API int swirl_write_all(int fd, const void *data, size_t size);

/* "FILE: STEP: REASON" for a failed write into buf of size n, truncated
 * where it does not fit; returns buf, the caller's storage. FILE is read no
 * further than the array's end, a NULL step reads "(no step)", and a NULL
 * error gives "no error given". Nothing is stored where buf is NULL or n
 * is 0. */
SWIRL_API char *swirl_describe_file_error(const struct swirl_file_error *error, char *buf, size_t n);

/* The test card: a 320 x 200 indexed picture with a grid, rings about the
 * centre and an upright F in the upper left, so that a flip, a transpose or
 * an off-by-one centre shows at once. Fills pixels and, when palette is not
 * NULL, its colours as red, green, blue bytes; returns how many colours. */
SWIRL_API unsigned swirl_test_card(uint8_t pixels[SWIRL_ENTRIES], uint8_t palette[256 * 3]);

#ifdef __cplusplus
}

/* In C++ a const char *const * does not convert to char *const *: the
 * same function for an array of const strings. */
inline void swirl_params_from_args(int argc, const char *const *argv, double *cang, double *crad) {
  swirl_params_from_args(argc, const_cast<char *const *>(argv), cang, crad);
}
#endif

#endif
