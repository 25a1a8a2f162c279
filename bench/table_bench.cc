// Computing the whole table in memory: the exact mapping and the fast
// tiers side by side, for the default parameters
// and for each class of parameters that defeats the rotation tier; and
// what the C interface adds, its switch of floating-point environment.
#include <benchmark/benchmark.h>

#include <limits>

#include "numeric/fp_env.h"
#include "swirl.h"
#include "swirl/fast/fast_table.h"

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
  state.counters["wide_values"] = out.wide;
}

// The default table through swirl_table: make_table inside the library's
// floating-point environment, the caller's saved and restored.
void BM_Api(benchmark::State& state, Params p) {
  Table t;
  uint32_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swirl_table(p.cang, p.crad, t.data(), &at));
    benchmark::ClobberMemory();
  }
}

// The switch alone: the caller's environment saved, the library's set, the
// caller's restored.
void BM_FpEnvSwitch(benchmark::State& state) {
  for (auto _ : state) {
    const swirl::FpEnvScope env;
    benchmark::ClobberMemory();
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
const Params kDefault{};

BENCHMARK_CAPTURE(BM_Exact, default, kDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, default, kDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Api, default, kDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FpEnvSwitch);
BENCHMARK_CAPTURE(BM_Fast, no_twist_inf_0, Params{kInf, 0.0})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, tie_4_79e17_0, Params{4.7908143109470272e+17, 0.0})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, huge_angles_1e_16_3, Params{1e-16, 3.0})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, strong_twist_0_01_140000, Params{0.01, 140000.0})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, big_offset_400_2000000, Params{400.0, 2000000.0})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, huge_offset_0_5_1e12, Params{0.5, 1e12})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, huge_offset_m400_1e17, Params{-400.0, 1e17})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, huge_offset_4_79e17_9e18, Params{4.79e17, 9e18})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, huge_offset_1e10_5e18, Params{1e10, 5e18})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, huge_offset_m2_4_5e18, Params{-2.0, 4.5e18})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, huge_offset_0_5_1e18, Params{0.5, 1e18})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fast, huge_offset_1e30_m9_2e18, Params{1e30, -9.2e18})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
