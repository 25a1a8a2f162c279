// Computing the whole table in memory: the exact reference evaluation and
// the fast evaluation side by side, for the default parameters and for
// parameters that put many coordinates on integers (all exact fallbacks).
#include <benchmark/benchmark.h>

#include <limits>

#include "table.h"

namespace {

using swirl::Params;
using swirl::Table;

void BM_Exact(benchmark::State& state, Params p) {
  Table t;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swirl::make_table_exact(p, t));
    benchmark::ClobberMemory();
  }
}

void BM_Fast(benchmark::State& state, Params p) {
  Table t;
  swirl::TableOutcome out;
  for (auto _ : state) {
    out = swirl::make_table(p, t);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.counters["exact_entries"] = out.exact;
}

const Params kDefault{};
const Params kNoTwist{std::numeric_limits<double>::infinity(), 0.0};

BENCHMARK_CAPTURE(BM_Exact, default, kDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, default, kDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, no_twist_on_integers, kNoTwist)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
