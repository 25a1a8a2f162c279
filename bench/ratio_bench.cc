// The exact table against the obvious double loop (naive_table.h), in one
// process, for the default and each class of parameters that costs the
// exact table most: swirl_table's time and the loop's, each the median of
// many repetitions, and at the end their ratio exact / naive a class a row,
// with the count of entries that the exact mapping computed.
//
//   build/ratio_bench [Google Benchmark's options]
//   (defaults: --benchmark_repetitions=31 --benchmark_min_time=0.05)
#include <benchmark/benchmark.h>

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
};

void BM_Exact(benchmark::State& state, Class c) {
  std::vector<uint16_t> table(SWIRL_ENTRIES);
  for (auto _ : state) {
    benchmark::DoNotOptimize(swirl_table(c.cang, c.crad, table.data(), nullptr));
    benchmark::ClobberMemory();
  }
  // What swirl_table computed, once more, for its counts.
  swirl::Table t;
  const swirl::FpEnvScope env;
  const swirl::TableOutcome out = swirl::make_table(swirl::Params{c.cang, c.crad}, t);
  state.counters["exact_entries"] = out.exact;
  state.counters["wide_values"] = out.wide;
}

void BM_Naive(benchmark::State& state, Class c) {
  std::vector<uint16_t> table(SWIRL_ENTRIES);
  for (auto _ : state) {
    naive_table(c.cang, c.crad, table.data());
    benchmark::ClobberMemory();
  }
}

// The console's report, and the medians kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      const std::string& name = r.run_name.function_name;  // "exact/CLASS" or "naive/CLASS"
      const std::size_t slash = name.find('/');
      Median& m = medians_[name.substr(slash + 1)];
      if (name.compare(0, slash, "exact") == 0) {
        m.exact_us = r.GetAdjustedRealTime();
        const auto e = r.counters.find("exact_entries");
        m.exact_entries = e == r.counters.end() ? -1.0 : e->second.value;
      } else {
        m.naive_us = r.GetAdjustedRealTime();
      }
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
      if (m == medians_.end() || m->second.exact_us < 0 || m->second.naive_us < 0) continue;
      std::snprintf(line, sizeof line, "%-16s %12.1f %12.1f %8.2f %14.0f\n", c.name, m->second.exact_us,
                    m->second.naive_us, m->second.exact_us / m->second.naive_us, m->second.exact_entries);
      out << line;
    }
  }

 private:
  struct Median {
    double exact_us = -1.0;
    double naive_us = -1.0;
    double exact_entries = -1.0;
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
    benchmark::RegisterBenchmark((std::string("exact/") + c.name).c_str(), BM_Exact, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("naive/") + c.name).c_str(), BM_Naive, c)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
