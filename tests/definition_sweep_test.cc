// The differential sweep: whole tables and fault outcomes of the built
// swirlgen, every evaluation in it as it runs, against the definition written
// out on MPFR (definition_mpfr.h), over the pairs of every class of
// sweep_pairs.h, on all the machine's cores. swirlgen leaves no table after a
// fault and does not say at which entry it struck, so the entry, and the
// entries the table fills before it, are compared through the library's
// swirl_table, which swirlgen's own tables come from.
// Beside it, the definition's own check against the cases the table's
// description states.
//
// Environment, for longer runs by hand and for other machines:
//   SWIRL_SWEEP_PAIRS     how many pairs (default 420); the classes take turns
//   SWIRL_SWEEP_SEED      the seed they are drawn from (default 16)
//   SWIRL_SWEEP_SWIRLGEN  the swirlgen to run (default the one built here)
//   SWIRL_SWEEP_RUNNER    a command to run it through, words split at blanks
//                         (qemu-aarch64 for an aarch64 build)
//   SWIRL_SWEEP_CLASS     only the pairs of this class ("large offset", ...)
//   SWIRL_SWEEP_THREADS   how many pairs at once (default one per core)
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "definition_mpfr.h"
#include "run_util.h"
#include "swirl.h"
#include "sweep_pairs.h"

namespace swirl::testing {
namespace {

using definition::DefinedTable;

struct Options {
  int pairs = 420;
  std::uint64_t seed = 16;
  std::string swirlgen = SWIRLGEN_PATH;
  std::vector<std::string> runner;  // empty: run swirlgen itself
  int klass = -1;  // every class, or only this one
  unsigned threads = 1;
};

Options options_from_environment() {
  Options o;
  if (const char* v = std::getenv("SWIRL_SWEEP_PAIRS")) o.pairs = std::atoi(v);
  if (const char* v = std::getenv("SWIRL_SWEEP_SEED")) o.seed = std::strtoull(v, nullptr, 0);
  // Absolute, since it runs in a directory of its own.
  if (const char* v = std::getenv("SWIRL_SWEEP_SWIRLGEN"); v && *v) o.swirlgen = std::filesystem::absolute(v);
  if (const char* v = std::getenv("SWIRL_SWEEP_RUNNER")) {
    std::istringstream words(v);
    for (std::string w; words >> w;) o.runner.push_back(w);
  }
  if (const char* v = std::getenv("SWIRL_SWEEP_CLASS"); v && *v) o.klass = sweep_class_index(v);
  o.threads = std::max(1u, std::thread::hardware_concurrency());
  if (const char* v = std::getenv("SWIRL_SWEEP_THREADS")) o.threads = static_cast<unsigned>(std::max(1, std::atoi(v)));
  // MPFR keeps its exponent range and flags per thread only when built so.
  if (!mpfr_buildopt_tls_p()) o.threads = 1;
  return o;
}

std::string format(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

std::string describe(const SweepPair& p) {
  return "swirlgen '" + p.cang_text + "' '" + p.crad_text + "' (cang " + format("%.17g", p.cang) + " = " +
         format("%a", p.cang) + ", crad " + format("%.17g", p.crad) + " = " + format("%a", p.crad) + ")";
}

// An entry as its source pixel, "column,row", or "off" for the marker.
std::string source(std::uint16_t e) {
  if (e >= SWIRL_OFFSCREEN) return e == SWIRL_OFFSCREEN ? "off" : "bad entry " + std::to_string(e);
  return std::to_string(e % SWIRL_WIDTH) + "," + std::to_string(e / SWIRL_WIDTH);
}

// How many entries differ, and the first few: index, destination, sources.
// Of a faulting table, the entries before the fault, which it fills.
std::string differences(const std::uint16_t* got, const char* got_name, const DefinedTable& want) {
  std::ostringstream s;
  int count = 0;
  for (int i = 0; i < want.index; ++i) {
    if (got[i] == want.entries[static_cast<std::size_t>(i)]) continue;
    if (++count <= 5) {
      const int x = (i / 16000) + 4 * (i % 80), y = (i / 80) % 200;
      s << "\n  entry " << i << " (destination " << x << "," << y << "): " << got_name << " " << source(got[i])
        << ", definition " << source(want.entries[static_cast<std::size_t>(i)]);
    }
  }
  if (count == 0) return "";
  const std::string of = want.index < SWIRL_ENTRIES ? " of the " + std::to_string(want.index) + " before the fault" : "";
  return std::to_string(count) + " entries" + of + " differ" + s.str();
}

std::string outcome_of(const std::string& fault, int index) {
  return fault.empty() ? "a complete table" : "\"" + fault + "\" at entry " + std::to_string(index);
}

struct PairResult {
  std::string outcome;   // the definition's: "table" or the fault's name
  std::string mismatch;  // empty where everything agrees
  double definition_seconds = 0, run_seconds = 0;
};

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The program to start and its arguments, with the runner in front.
std::pair<std::string, std::vector<std::string>> command(const Options& o, const SweepPair& p) {
  std::vector<std::string> args(o.runner.begin(), o.runner.end());
  args.push_back(o.swirlgen);
  args.push_back(p.cang_text);
  args.push_back(p.crad_text);
  std::string program = args.front();
  args.erase(args.begin());
  program = program.find('/') == std::string::npos ? which(program) : std::filesystem::absolute(program).string();
  return {program, args};
}

PairResult check(const Options& o, const SweepPair& p) {
  PairResult res;
  std::ostringstream bad;

  auto t = std::chrono::steady_clock::now();
  const DefinedTable want = definition::define_table(p.cang, p.crad);
  res.definition_seconds = seconds_since(t);
  res.outcome = want.fault.empty() ? "table" : want.fault;

  // swirlgen: the table file, or the fault's message and status and no file.
  t = std::chrono::steady_clock::now();
  ScratchDir dir;
  const auto [program, args] = command(o, p);
  const RunResult r = run(program, args, dir.path());
  res.run_seconds = seconds_since(t);
  if (want.fault.empty()) {
    const std::string bytes = read_file(dir / "vorl.dat");
    if (!r.exited(0) || bytes.size() != SWIRL_FILE_BYTES) {
      bad << "\n  swirlgen: wait status " << r.status << ", " << bytes.size() << " bytes of table, stderr \"" << r.err
          << "\"; the definition gives " << outcome_of(want.fault, want.index);
    } else {
      std::vector<std::uint16_t> got(SWIRL_ENTRIES);
      for (std::size_t i = 0; i < got.size(); ++i) {
        got[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
      }
      if (const std::string d = differences(got.data(), "swirlgen", want); !d.empty()) bad << "\n  swirlgen: " << d;
    }
  } else {
    const std::string message = "Floating point error: " + want.fault + ".\nAbnormal program termination\r\n";
    if (!r.exited(3) || r.err != message || !dir.names().empty()) {
      bad << "\n  swirlgen: wait status " << r.status << ", stderr \"" << r.err << "\", files left "
          << dir.names().size() << "; the definition gives " << outcome_of(want.fault, want.index);
    }
  }

  // The library: the same table, or the same fault at the same entry with
  // the same entries before it.
  std::vector<std::uint16_t> table(SWIRL_ENTRIES);
  std::uint32_t index = SWIRL_ENTRIES;
  const std::string fault = swirl_fault_name(swirl_table(p.cang, p.crad, table.data(), &index));
  if (fault != want.fault || (!fault.empty() && static_cast<int>(index) != want.index)) {
    bad << "\n  swirl_table: " << outcome_of(fault, static_cast<int>(index)) << "; the definition gives "
        << outcome_of(want.fault, want.index);
  } else {
    if (const std::string d = differences(table.data(), "swirl_table", want); !d.empty()) {
      bad << "\n  swirl_table: " << d;
    }
  }
  res.mismatch = bad.str();
  return res;
}

// The definition itself, before it judges anything: the cases the
// description of the table states (the default table's pixels, the centre's
// carried angle, ties and coordinates past 2^51), and where each fault
// strikes.
TEST(Definition, GivesTheDocumentedCases) {
  constexpr std::uint16_t kOff = SWIRL_OFFSCREEN;
  const auto at = [](int column, int row) { return static_cast<std::uint16_t>(column + SWIRL_WIDTH * row); };
  struct Case {
    const char* name;
    double cang, crad;
    unsigned x, y;      // the destination, or where the fault strikes
    std::uint16_t entry;  // there, for a complete table
    const char* fault;
  };
  const Case cases[] = {
      {"first entry", 400, 1.5, 0, 0, kOff, ""},
      {"right of the centre", 400, 1.5, 161, 100, at(162, 100), ""},
      {"top middle", 400, 1.5, 160, 0, at(185, 1), ""},
      {"left middle", 400, 1.5, 0, 100, at(11, 36), ""},
      {"row -0.27 truncates to 0", 400, 1.5, 152, 0, at(177, 0), ""},
      {"centre carries column 156's angle", 400, 1.5, 160, 100, at(158, 99), ""},
      {"last entry", 400, 1.5, 319, 199, kOff, ""},
      {"centre, where double precision differs", 400, -4, 160, 100, at(164, 99), ""},
      {"a tie of atan2 + rad / cang", 4.7908143109470272e+17, 0, 207, 159, at(206, 159), ""},
      {"a coordinate between 2^51 and 2^52", INFINITY, 3e15, 76, 84, at(236, 116), ""},
      {"cang 0", 0, 1.5, 0, 0, 0, "Divide by 0"},
      {"rad / cang beyond double", 1e-310, 1.5, 0, 0, 0, "Overflow"},
      {"inf / inf", INFINITY, INFINITY, 0, 0, 0, "Domain"},
      {"a NaN angle", 400, NAN, 0, 0, 0, "Domain"},
      {"a coordinate of 2^63", INFINITY, 0x1p63, 164, 100, 0, "Domain"},
  };
  for (const Case& c : cases) {
    const DefinedTable t = definition::define_table(c.cang, c.crad);
    const int index = static_cast<int>(swirl_entry_index(c.x, c.y));
    if (*c.fault != '\0') {
      EXPECT_EQ(t.fault, c.fault) << c.name;
      EXPECT_EQ(t.index, index) << c.name;
    } else {
      ASSERT_EQ(t.fault, "") << c.name;
      EXPECT_EQ(source(t.entries[static_cast<std::size_t>(index)]), source(c.entry)) << c.name;
    }
  }
}

TEST(Definition, SweepAgreesWithSwirlgen) {
  const Options o = options_from_environment();
  ASSERT_GT(o.pairs, 0) << "SWIRL_SWEEP_PAIRS must be a positive number";
  if (const char* v = std::getenv("SWIRL_SWEEP_CLASS"); v && *v) {
    ASSERT_GE(o.klass, 0) << "SWIRL_SWEEP_CLASS: no class \"" << v << "\"";
  }
  if (!o.runner.empty()) {
    ASSERT_FALSE(command(o, SweepPair{}).first.empty()) << "SWIRL_SWEEP_RUNNER: " << o.runner[0] << " is not installed";
  }
  const auto start = std::chrono::steady_clock::now();

  std::vector<SweepPair> pairs;
  // With one class, its members in turn: every class-th pair of the sweep.
  const int classes = static_cast<int>(sweep_classes().size());
  for (int i = 0; i < o.pairs; ++i) pairs.push_back(sweep_pair(o.seed, o.klass < 0 ? i : i * classes + o.klass));
  std::vector<PairResult> results(pairs.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next++) < pairs.size();) {
      try {
        results[i] = check(o, pairs[i]);
      } catch (const std::exception& e) {
        results[i].mismatch = std::string("\n  ") + e.what();
      }
    }
    mpfr_free_cache();  // this thread's constants
  };
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < std::min<std::size_t>(o.threads, pairs.size()); ++k) pool.emplace_back(work);
  for (auto& t : pool) t.join();

  struct Totals {
    int pairs = 0, tables = 0, faults = 0, mismatches = 0;
    double definition_seconds = 0, run_seconds = 0;
  };
  std::map<std::string, Totals> totals;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const PairResult& r = results[i];
    Totals& t = totals[pairs[i].klass];
    ++t.pairs;
    ++(r.outcome == "table" ? t.tables : t.faults);
    t.definition_seconds += r.definition_seconds;
    t.run_seconds += r.run_seconds;
    if (!r.mismatch.empty()) {
      ++t.mismatches;
      ADD_FAILURE() << "class " << pairs[i].klass << ", pair " << i << " of seed " << o.seed << ": " << describe(pairs[i])
                    << r.mismatch;
    }
  }

  std::printf("%-14s %6s %7s %7s %10s %14s %12s\n", "class", "pairs", "tables", "faults", "mismatch",
              "definition s", "swirlgen s");
  for (const char* klass : sweep_classes()) {
    const Totals& t = totals[klass];
    std::printf("%-14s %6d %7d %7d %10d %14.1f %12.1f\n", klass, t.pairs, t.tables, t.faults, t.mismatches,
                t.definition_seconds, t.run_seconds);
  }
  std::printf("%d pairs from seed %llu on %u threads in %.1f s; swirlgen %s%s\n", o.pairs,
              static_cast<unsigned long long>(o.seed), o.threads, seconds_since(start),
              o.runner.empty() ? "" : (o.runner[0] + " ").c_str(), o.swirlgen.c_str());
}

}  // namespace
}  // namespace swirl::testing
