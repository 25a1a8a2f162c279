// The exact table against the obvious double loop (naive_table.h), in one
// process, for the default and each class of parameters that costs the
// exact table most: swirl_table's time and the loop's, taking turns, each
// the median of many repetitions, and at the end a class a row with the
// median of the repetitions' ratios exact / naive and the count of entries
// that the exact mapping computed.
//
//   build/ratio_bench [Google Benchmark's options]
//   (defaults: --benchmark_repetitions=31 --benchmark_min_time=0.05)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "naive_table.h"
#include "numeric/fp_env.h"
#include "swirl.h"
#include "swirl/fast/fast_table.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Class {
  const char* name;  // the pair as swirlgen's arguments
  double cang;
  double crad;
};

// The classes of the computation (docs/performance.md) and the slowest
// complete pairs of bench/screen.sh.
const Class kClasses[] = {
    {"default", SWIRL_DEFAULT_CANG, SWIRL_DEFAULT_CRAD},
    {"400 2000000", 400.0, 2000000.0},
    {"inf 0", kInf, 0.0},
    {"1e-16 3", 1e-16, 3.0},
    {"0.01 140000", 0.01, 140000.0},
    {"-0.5 1e12", -0.5, 1e12},
    {"-400 1e17", -400.0, 1e17},
    {"1e10 5e18", 1e10, 5e18},
    {"-1e5 5e18", -1e5, 5e18},
    {"-1e16 -9.2e18", -1e16, -9.2e18},
    {"1e30 -9.2e18", 1e30, -9.2e18},
    {"1e30 9e18", 1e30, 9e18},
};

// Each iteration computes the class's table both ways, one after the
// other, so that the machine's load falls on both alike: the benchmark's
// time is the two together, exact_us and naive_us each one's mean, and a
// repetition's ratio is the exact table's total time over the loop's.
void BM_Pair(benchmark::State& state, Class c) {
  using Clock = std::chrono::steady_clock;
  std::vector<uint16_t> exact(SWIRL_ENTRIES);
  std::vector<uint16_t> naive(SWIRL_ENTRIES);
  double exact_s = 0.0;
  double naive_s = 0.0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(swirl_table(c.cang, c.crad, exact.data(), nullptr));
    benchmark::ClobberMemory();
    const Clock::time_point t1 = Clock::now();
    naive_table(c.cang, c.crad, naive.data());
    benchmark::ClobberMemory();
    const Clock::time_point t2 = Clock::now();
    exact_s += std::chrono::duration<double>(t1 - t0).count();
    naive_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  // What swirl_table computed, once more, for its counts.
  swirl::Table t;
  const swirl::FpEnvScope env;
  const swirl::TableOutcome out = swirl::make_table(swirl::Params{c.cang, c.crad}, t);
  state.counters["exact_entries"] = out.exact;
  state.counters["wide_values"] = out.wide;
  const double n = static_cast<double>(state.iterations());
  state.counters["exact_us"] = exact_s * 1e6 / n;
  state.counters["naive_us"] = naive_s * 1e6 / n;
  state.counters["ratio"] = exact_s / naive_s;
}

// The console's report, and the medians kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      const auto counter = [&r](const char* name) {
        const auto k = r.counters.find(name);
        return k == r.counters.end() ? -1.0 : k->second.value;
      };
      medians_[r.run_name.function_name] = {counter("exact_us"), counter("naive_us"), counter("ratio"),
                                            counter("exact_entries")};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    char line[128];
    std::snprintf(line, sizeof line, "\n%-16s %12s %12s %8s %14s\n", "class", "exact (us)", "naive (us)", "ratio",
                  "exact entries");
    out << line;
    for (const Class& c : kClasses) {
      const auto m = medians_.find(c.name);
      if (m == medians_.end()) continue;
      std::snprintf(line, sizeof line, "%-16s %12.1f %12.1f %8.2f %14.0f\n", c.name, m->second.exact_us,
                    m->second.naive_us, m->second.ratio, m->second.exact_entries);
      out << line;
    }
  }

 private:
  struct Median {
    double exact_us;
    double naive_us;
    double ratio;  // the median of the repetitions' ratios
    double exact_entries;
  };
  std::map<std::string, Median> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  // The defaults first, so that the caller's options override them.
  std::vector<char*> args{argv[0]};
  std::string repetitions = "--benchmark_repetitions=31";
  std::string min_time = "--benchmark_min_time=0.05";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  args.push_back(repetitions.data());
  args.push_back(min_time.data());
  args.push_back(aggregates.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int n = static_cast<int>(args.size());
  for (const Class& c : kClasses) {
    benchmark::RegisterBenchmark(c.name, BM_Pair, c)->UseManualTime()->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
