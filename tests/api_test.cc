// The C interface (swirl.h) as a consumer sees it, linked to the shared
// library alone: a table of parameter pairs with what swirl_table must give
// (checked against swirlgen's own file and the published digest), the file's
// bytes and their checks, the parameters read in any locale, and one frame
// of the effect against swirlview's picture of it.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "swirl.h"
#ifdef SWIRLVIEW_PATH
#include "png_rgb.h"
#endif

// Allocation that fails on demand: while fail_in is positive, each
// operator new counts it down, and the one that brings it to 0 throws, as
// the allocator does when memory runs out. Replacing the global operator
// reaches the library's allocations too.
namespace {
int fail_in = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (fail_in > 0 && --fail_in == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// The pair is malloc and free, which the compiler cannot see once it has
// inlined them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// A scratch directory of the test's own, removed afterwards.
struct Scratch {
  std::string path;
  Scratch() {
    char tmpl[] = "/tmp/swirl-api-XXXXXX";
    const char* d = mkdtemp(tmpl);
    path = d != nullptr ? d : "";
  }
  ~Scratch() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a program of the build in dir, standard error kept in dir/err.
int run_in(const Scratch& dir, const std::string& command) {
  return std::system(("cd '" + dir.path + "' && " + command + " >/dev/null 2>err").c_str());
}

std::string encoded(const std::vector<uint16_t>& table) {
  std::string bytes(SWIRL_FILE_BYTES, '\0');
  swirl_encode(table.data(), reinterpret_cast<uint8_t*>(&bytes[0]));
  return bytes;
}

struct Case {
  const char* name;
  const char* cang;  // as swirlgen's arguments
  const char* crad;
  enum swirl_fault fault;
  uint32_t index;    // where the fault strikes
  int entry;         // the entry that names the row's point, or -1
  uint16_t value;    // its value
};

// inf 9223372036854775808 strikes at column 164 of row 100, the entry at
// (164 mod 4) * 16000 + 100 * 80 + 164 / 4 = 8041. The tie pair takes the
// source of column 207, row 159 (entry 3 * 16000 + 159 * 80 + 51 = 60771)
// from column 206 of the same row: 206 + 320 * 159 = 51086.
const Case kCases[] = {
    {"defaults", "400", "1.5", SWIRL_FAULT_NONE, 0, 0, SWIRL_OFFSCREEN},
    {"tie of atan2 + rad/cang", "4.7908143109470272e+17", "0", SWIRL_FAULT_NONE, 0, 60771, 51086},
    {"no twist", "inf", "0", SWIRL_FAULT_NONE, 0, -1, 0},
    {"divide by zero", "0", "1.5", SWIRL_FAULT_DIVIDE_BY_ZERO, 0, -1, 0},
    {"overflow", "1e-310", "1.5", SWIRL_FAULT_OVERFLOW, 0, -1, 0},
    {"source beyond 64 bits", "inf", "9223372036854775808", SWIRL_FAULT_DOMAIN, 8041, -1, 0},
};

TEST(SwirlApi, TablesAndFaultsAsSwirlgenGivesThem) {
  for (const Case& c : kCases) {
    double cang = 0.0, crad = 0.0;
    ASSERT_EQ(swirl_read_param(c.cang, &cang), 1) << c.name;
    ASSERT_EQ(swirl_read_param(c.crad, &crad), 1) << c.name;
    std::vector<uint16_t> table(SWIRL_ENTRIES, 0xFFFF);
    uint32_t at = 12345;
    const enum swirl_fault f = swirl_table(cang, crad, table.data(), &at);
    ASSERT_EQ(f, c.fault) << c.name << ": " << swirl_fault_name(f);
    // The same without anywhere to put the index.
    std::vector<uint16_t> again(SWIRL_ENTRIES);
    EXPECT_EQ(swirl_table(cang, crad, again.data(), nullptr), c.fault) << c.name;

    Scratch dir;
    const int status = run_in(dir, std::string("'") + SWIRLGEN_PATH + "' " + c.cang + " " + c.crad);
    if (c.fault == SWIRL_FAULT_NONE) {
      ASSERT_EQ(status, 0) << c.name;
      EXPECT_TRUE(encoded(table) == slurp(dir / "vorl.dat")) << c.name << ": not swirlgen's table";
      EXPECT_TRUE(again == table) << c.name << ": a second table differs";
      if (c.entry >= 0) {
        EXPECT_EQ(table[static_cast<std::size_t>(c.entry)], c.value) << c.name;
      }
    } else {
      EXPECT_EQ(at, c.index) << c.name;
      EXPECT_NE(status, 0) << c.name;
      const std::string err = slurp(dir / "err");
      EXPECT_NE(err.find(std::string("Floating point error: ") + swirl_fault_name(f) + "."), std::string::npos)
          << c.name << ": swirlgen says " << err;
      for (uint32_t i = 0; i < c.index; ++i) {
        ASSERT_LE(table[i], SWIRL_OFFSCREEN) << c.name << ": entry " << i << " before the fault is not filled";
      }
    }
  }
}

TEST(SwirlApi, DefaultTableHasThePublishedDigest) {
  std::vector<uint16_t> table(SWIRL_ENTRIES);
  ASSERT_EQ(swirl_table(SWIRL_DEFAULT_CANG, SWIRL_DEFAULT_CRAD, table.data(), nullptr), SWIRL_FAULT_NONE);
  Scratch dir;
  swirl_file_error err{};
  const std::string bytes = encoded(table);
  ASSERT_EQ(swirl_write_file((dir / SWIRL_FILE_NAME).c_str(), bytes.data(), bytes.size(), &err), 0) << err.step;
  FILE* p = popen(("sha256sum '" + (dir / SWIRL_FILE_NAME) + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char digest[65] = {};
  const bool read = std::fscanf(p, "%64s", digest) == 1;
  pclose(p);
  if (!read) GTEST_SKIP() << "sha256sum (coreutils) did not run";
  EXPECT_STREQ(digest, "5a4aee1961450d42a90fdc7fea2c22c32a646f4ce1a6db1397c3be58ad046f45");
}

// Contents made piece by piece land whole; a producer that gives up leaves
// the earlier file, with the step "write" and the producer's errno.
TEST(SwirlApi, WritingPieceByPiece) {
  struct Pieces {
    const char* text[3];
    int give_up;  // after the first piece, or 0
  };
  const auto produce = [](void* context, swirl_put_fn put, void* put_context) {
    const auto* p = static_cast<const Pieces*>(context);
    for (int i = 0; i < 3; ++i) {
      if (const int err = put(put_context, p->text[i], std::strlen(p->text[i]))) return err;
      if (p->give_up != 0) return p->give_up;
    }
    return 0;
  };
  Scratch dir;
  const std::string path = dir / "out";
  Pieces whole{{"one ", "two ", "three"}, 0};
  swirl_file_error err{};
  ASSERT_EQ(swirl_write_file_with(path.c_str(), produce, &whole, &err), 0) << err.step;
  EXPECT_EQ(slurp(path), "one two three");
  Pieces cut{{"four ", "five ", "six"}, ECANCELED};
  ASSERT_EQ(swirl_write_file_with(path.c_str(), produce, &cut, &err), -1);
  EXPECT_STREQ(err.step, "write");
  EXPECT_EQ(err.err, ECANCELED);
  EXPECT_EQ(slurp(path), "one two three") << "the earlier file is kept";
  char text[sizeof err.file + 64];
  EXPECT_EQ(std::string(swirl_describe_file_error(&err, text, sizeof text)), path + ": write: " + std::strerror(ECANCELED));
  int signals[128];
  const std::size_t n = swirl_terminating_signals(signals, 128);
  ASSERT_LE(n, 128u);
  const std::vector<int> held(signals, signals + n);
  EXPECT_NE(std::find(held.begin(), held.end(), SIGTERM), held.end());
  EXPECT_EQ(std::find(held.begin(), held.end(), SIGKILL), held.end()) << "SIGKILL cannot be held";
  EXPECT_EQ(swirl_terminating_signals(nullptr, 0), n) << "the count alone";
}

// The names in dir.
std::vector<std::string> names_in(const Scratch& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.path.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int write_signalled(void* context, swirl_put_fn put, void* put_context) {
  if (const int err = put(put_context, "one ", 4)) return err;
  raise(*static_cast<int*>(context));
  return put(put_context, "two", 3);
}

// A terminating signal that the caller ignores changes nothing, though it
// comes while the writer holds it; the caller's actions stay as they were.
TEST(SwirlApi, AnIgnoredSignalChangesNothing) {
  for (int sig : {SIGTERM, SIGHUP, SIGXFSZ}) {
    Scratch dir;
    const std::string path = dir / "out.dat";
    struct sigaction ignore {}, before {}, after {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(sig, &ignore, &before), 0);
    swirl_file_error err{};
    const int r = swirl_write_file_with(path.c_str(), write_signalled, &sig, &err);
    sigaction(sig, &before, &after);
    EXPECT_EQ(r, 0) << sigabbrev_np(sig) << ": " << (err.step != nullptr ? err.step : "") << ": "
                    << std::strerror(err.err);
    EXPECT_EQ(slurp(path), "one two") << sigabbrev_np(sig);
    EXPECT_TRUE(after.sa_handler == SIG_IGN) << sigabbrev_np(sig) << ": the caller's action is kept";
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"out.dat"}) << sigabbrev_np(sig);
  }
}

int write_abc(void*, swirl_put_fn put, void* put_context) { return put(put_context, "abc", 3); }

// Memory that runs out at any of the writer's allocations is an error
// returned (ENOMEM), never an exception through the caller; the earlier
// file stays and no temporary file is left.
TEST(SwirlApi, WritersReportMemoryRunningOut) {
  struct Row {
    const char* what;
    int (*write)(const char* path, swirl_file_error* err);
  };
  const Row rows[] = {
      {"swirl_write_file", [](const char* path, swirl_file_error* err) { return swirl_write_file(path, "abc", 3, err); }},
      {"swirl_write_file_with",
       [](const char* path, swirl_file_error* err) { return swirl_write_file_with(path, write_abc, nullptr, err); }},
  };
  for (const Row& row : rows) {
    Scratch dir;
    const std::string path = dir / "out.dat";
    std::ofstream(path) << "earlier";
    int n = 1;
    for (;; ++n) {
      swirl_file_error err{};
      fail_in = n;
      const int r = row.write(path.c_str(), &err);
      const bool failed = fail_in == 0;
      fail_in = 0;
      if (!failed) {
        EXPECT_EQ(r, 0) << row.what << ": " << (err.step != nullptr ? err.step : "");
        EXPECT_EQ(slurp(path), "abc") << row.what;
        break;
      }
      EXPECT_EQ(r, -1) << row.what << ", allocation " << n;
      EXPECT_EQ(err.err, ENOMEM) << row.what << ", allocation " << n;
      EXPECT_STREQ(err.step, "allocate") << row.what << ", allocation " << n;
      EXPECT_EQ(slurp(path), "earlier") << row.what << ", allocation " << n;
      EXPECT_EQ(names_in(dir), std::vector<std::string>{"out.dat"}) << row.what << ", allocation " << n;
    }
    EXPECT_GT(n, 1) << row.what << ": the writer allocates, so some allocation must have failed";
  }
}

// A name as long as the directory allows (255 bytes here) is written; the
// temporary file beside it must fit too. One byte more is the system's
// error, and leaves nothing behind.
TEST(SwirlApi, NamesUpToTheLongestAreWritten) {
  struct Row {
    std::size_t length;
    int result;
    int err;
  };
  const Row rows[] = {{244, 0, 0}, {245, 0, 0}, {250, 0, 0}, {255, 0, 0}, {256, -1, ENAMETOOLONG}};
  for (const Row& row : rows) {
    Scratch dir;
    const std::string name(row.length, 'n');
    swirl_file_error err{};
    EXPECT_EQ(swirl_write_file((dir / name).c_str(), "abc", 3, &err), row.result)
        << row.length << ": " << (err.step != nullptr ? err.step : "") << ": " << std::strerror(err.err);
    EXPECT_EQ(err.err, row.err) << row.length;
    EXPECT_EQ(names_in(dir), row.result == 0 ? std::vector<std::string>{name} : std::vector<std::string>{})
        << row.length;
    if (row.result == 0) {
      EXPECT_EQ(slurp(dir / name), "abc") << row.length;
    }
  }
}

// Arguments a caller may plausibly get wrong are refused, not followed.
TEST(SwirlApi, WrongArgumentsAreRefused) {
  Scratch dir;
  const std::string path = dir / "out.dat";
  struct Row {
    const char* what;
    int (*write)(const char* path, swirl_file_error* err);
  };
  const Row rows[] = {
      {"a NULL path", [](const char*, swirl_file_error* err) { return swirl_write_file(nullptr, "abc", 3, err); }},
      {"NULL data with a size",
       [](const char* p, swirl_file_error* err) { return swirl_write_file(p, nullptr, 3, err); }},
      {"a NULL path to write piece by piece",
       [](const char*, swirl_file_error* err) { return swirl_write_file_with(nullptr, write_abc, nullptr, err); }},
      {"a NULL producer",
       [](const char* p, swirl_file_error* err) { return swirl_write_file_with(p, nullptr, nullptr, err); }},
  };
  for (const Row& row : rows) {
    swirl_file_error err{};
    EXPECT_EQ(row.write(path.c_str(), &err), -1) << row.what;
    EXPECT_STREQ(err.step, "check arguments") << row.what;
    EXPECT_EQ(err.err, EINVAL) << row.what;
    EXPECT_EQ(row.write(path.c_str(), nullptr), -1) << row.what << ", no error wanted";
  }
  EXPECT_EQ(names_in(dir), std::vector<std::string>{}) << "nothing written";
  EXPECT_EQ(swirl_write_file(path.c_str(), nullptr, 0, nullptr), 0) << "no data, no size: an empty file";
  EXPECT_EQ(swirl_write_all(1, nullptr, 5), EINVAL);

  // The error's text from a zeroed error, one whose name fills the whole
  // array with no terminator, and none.
  struct Text {
    const char* what;
    swirl_file_error err;
    std::string want;
  };
  swirl_file_error full{};
  full.step = "write";
  full.err = ENOSPC;
  std::memset(full.file, 'f', sizeof full.file);
  Text texts[] = {
      {"a zeroed error", swirl_file_error{}, std::string(": (no step): ") + std::strerror(0)},
      {"an unterminated name", full, std::string(sizeof full.file, 'f') + ": write: " + std::strerror(ENOSPC)},
  };
  for (const Text& t : texts) {
    std::vector<char> buf(sizeof(swirl_file_error) + 256, 'x');
    EXPECT_EQ(std::string(swirl_describe_file_error(&t.err, buf.data(), buf.size())), t.want) << t.what;
    char small[8];
    EXPECT_EQ(std::string(swirl_describe_file_error(&t.err, small, sizeof small)), t.want.substr(0, 7)) << t.what;
  }
  char buf[64];
  EXPECT_STREQ(swirl_describe_file_error(nullptr, buf, sizeof buf), "no error given");
  EXPECT_EQ(swirl_describe_file_error(&full, nullptr, 10), nullptr);

  double v = 7.0;
  EXPECT_EQ(swirl_read_param(nullptr, &v), 0);
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(swirl_read_param("1.5", nullptr), 0);
  double cang = 1.0, crad = 2.0;
  const char* holes[] = {"swirlgen", nullptr, "2.5"};
  swirl_params_from_args(3, holes, &cang, &crad);
  EXPECT_EQ(cang, SWIRL_DEFAULT_CANG);
  EXPECT_EQ(crad, SWIRL_DEFAULT_CRAD);
  swirl_params_from_args(3, static_cast<char* const*>(nullptr), nullptr, nullptr);
  EXPECT_EQ(swirl_terminating_signals(nullptr, 5), swirl_terminating_signals(nullptr, 0));
}

TEST(SwirlApi, DecodingFindsTheFirstBadEntry) {
  std::vector<uint16_t> table(SWIRL_ENTRIES);
  ASSERT_EQ(swirl_table(SWIRL_DEFAULT_CANG, SWIRL_DEFAULT_CRAD, table.data(), nullptr), SWIRL_FAULT_NONE);
  std::string bytes = encoded(table);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x00);  // 64000, low byte first
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFA);
  std::vector<uint16_t> back(SWIRL_ENTRIES);
  uint32_t bad = 7;
  ASSERT_EQ(swirl_decode(reinterpret_cast<const uint8_t*>(bytes.data()), back.data(), &bad), 1);
  EXPECT_TRUE(back == table);
  EXPECT_EQ(bad, 7u) << "left alone when every entry is good";
  for (const uint32_t i : {900u, 70u}) {
    bytes[2 * i] = 0x01;  // 64001
    bytes[2 * i + 1] = static_cast<char>(0xFA);
  }
  EXPECT_EQ(swirl_decode(reinterpret_cast<const uint8_t*>(bytes.data()), back.data(), &bad), 0);
  EXPECT_EQ(bad, 70u);
  EXPECT_EQ(swirl_decode(reinterpret_cast<const uint8_t*>(bytes.data()), back.data(), nullptr), 0);
}

TEST(SwirlApi, EntryIndexIsThePlaneOrder) {
  struct Row {
    unsigned x, y;
    uint32_t index;
  };
  const Row rows[] = {{0, 0, 0}, {4, 0, 1}, {0, 1, 80}, {1, 0, 16000}, {319, 199, 63999}, {160, 100, 8040}};
  // Off the screen the formula goes on, unchecked, in unsigned arithmetic:
  // no overflow, whatever the caller passes.
  const Row off[] = {{320, 0, 80}, {0, 200, 16000}, {0, 30000000, 2400000000u}, {3, 53687091, 47984u}};
  for (const Row& r : off) EXPECT_EQ(swirl_entry_index(r.x, r.y), r.index) << r.x << "," << r.y;
  for (const uint32_t index : {uint32_t{SWIRL_ENTRIES}, uint32_t{4000000000u}}) {
    unsigned x = 0, y = 0;
    swirl_entry_destination(index, &x, &y);  // unspecified, but some pixel and no overflow
    EXPECT_LT(x, unsigned{SWIRL_WIDTH}) << index;
    EXPECT_LT(y, unsigned{SWIRL_HEIGHT}) << index;
  }
  swirl_entry_destination(5, nullptr, nullptr);
  for (const Row& r : rows) {
    EXPECT_EQ(swirl_entry_index(r.x, r.y), r.index) << r.x << "," << r.y;
    unsigned x = 999, y = 999;
    swirl_entry_destination(r.index, &x, &y);
    EXPECT_EQ(x, r.x) << r.index;
    EXPECT_EQ(y, r.y) << r.index;
  }
}

// The header's version numbers, the library's string and the project's
// version are one version.
TEST(SwirlApi, VersionIsTheHeadersAndTheProjects) {
  const std::string header = std::to_string(SWIRL_VERSION_MAJOR) + "." + std::to_string(SWIRL_VERSION_MINOR) + "." +
                             std::to_string(SWIRL_VERSION_PATCH);
  EXPECT_EQ(header, SWIRL_PROJECT_VERSION);
  EXPECT_STREQ(swirl_version(), SWIRL_PROJECT_VERSION);
}

// main's own argv (char **) and an array of const strings both compile
// without a cast, and read alike.
TEST(SwirlApi, ParametersFromEitherKindOfArgv) {
  char name[] = "swirlgen", cang_text[] = "800", crad_text[] = "-3";
  char* mutable_args[] = {name, cang_text, crad_text, nullptr};
  char** argv = mutable_args;
  const char* const_args[] = {"swirlgen", "800", "-3", nullptr};
  double cang = 0.0, crad = 0.0;
  swirl_params_from_args(3, argv, &cang, &crad);
  EXPECT_EQ(cang, 800.0) << "char **";
  EXPECT_EQ(crad, -3.0) << "char **";
  cang = crad = 0.0;
  swirl_params_from_args(3, const_args, &cang, &crad);
  EXPECT_EQ(cang, 800.0) << "const char **";
  EXPECT_EQ(crad, -3.0) << "const char **";
}

// A caller's locale with a decimal comma changes nothing: swirlgen's
// arguments are read as in the "C" locale.
TEST(SwirlApi, ParametersIgnoreTheCallersLocale) {
  const auto comma_locale = [] {
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
  };
  // Where the system has none installed, one made here from glibc's
  // sources (the locales package), found through LOCPATH.
  Scratch dir;
  if (!comma_locale()) {
    std::system(("localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8") + "' >/dev/null 2>&1").c_str());
    setenv("LOCPATH", dir.path.c_str(), 1);
  }
  const bool have = comma_locale();
  unsetenv("LOCPATH");
  if (!have) {
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no locale with a decimal comma, and localedef (locales) could not make de_DE.UTF-8";
  }
  const char* comma = "de_DE.UTF-8";
  double v = 0.0;
  const int ok = swirl_read_param(" 1.75x", &v);
  double cang = 0.0, crad = 0.0;
  const char* args[] = {"swirlgen", "8e2", "2.5"};
  swirl_params_from_args(3, args, &cang, &crad);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(ok, 1) << comma;
  EXPECT_EQ(v, 1.75) << comma;
  EXPECT_EQ(cang, 800.0) << comma;
  EXPECT_EQ(crad, 2.5) << comma;
}

#ifdef SWIRLVIEW_PATH
// Three frames of the effect on the test card by the library, and
// swirlview's picture of the same three iterations, pixel by pixel.
TEST(SwirlApi, ApplyGivesSwirlviewsPicture) {
  Scratch dir;
  ASSERT_EQ(run_in(dir, std::string("'") + SWIRLGEN_PATH + "'"), 0);
  ASSERT_EQ(run_in(dir, std::string("'") + SWIRLVIEW_PATH + "' --iterations 3 --output k3.png"), 0)
      << slurp(dir / "err");
  const swirl::testing::Rgb8 want = swirl::testing::read_rgb(dir / "k3.png");
  ASSERT_EQ(want.width, SWIRL_WIDTH);

  std::vector<uint16_t> table(SWIRL_ENTRIES);
  ASSERT_EQ(swirl_table(SWIRL_DEFAULT_CANG, SWIRL_DEFAULT_CRAD, table.data(), nullptr), SWIRL_FAULT_NONE);
  // Off-screen sources are black in swirlview's picture: the test card has
  // no black, so the library's frame marks them with an unused index.
  std::vector<uint8_t> c(SWIRL_ENTRIES), d(SWIRL_ENTRIES), palette(256 * 3);
  const unsigned colours = swirl_test_card(c.data(), palette.data());
  ASSERT_LT(colours, 256u);
  const auto marker = static_cast<uint8_t>(colours);
  for (int k = 0; k < 3; ++k) {
    swirl_apply(table.data(), c.data(), d.data(), marker);
    c.swap(d);
  }
  swirl::testing::Rgb8 got;
  got.width = SWIRL_WIDTH;
  got.height = SWIRL_HEIGHT;
  for (int i = 0; i < SWIRL_ENTRIES; ++i) {
    const uint8_t p = c[static_cast<std::size_t>(i)];
    for (int k = 0; k < 3; ++k) got.pixels.push_back(p == marker ? 0 : palette[3u * p + static_cast<unsigned>(k)]);
  }
  EXPECT_EQ(swirl::testing::first_difference(got, want), "");
}
#endif

}  // namespace
