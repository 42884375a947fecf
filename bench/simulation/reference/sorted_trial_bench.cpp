// One trial of the straightforward path: draw, sort, test.
#include <benchmark/benchmark.h>

#include <vector>

#include "simulation/reference/random_source.h"
#include "simulation/reference/sorted_trial.h"
#include "simulation/reference/sorting_loop.h"

namespace coincidenze {
namespace {

void BM_OneTrialBySorting(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto k = static_cast<std::int32_t>(state.range(1));
  const auto z = static_cast<std::int32_t>(state.range(2));
  std::vector<std::int32_t> sample(sample_entries(k));
  sample.back() = sentinel_for(n);
  // Seeded once, outside the loop, so each iteration draws a fresh trial and hit_ratio averages
  // over them; reseeding inside would repeat a single trial and give 0 or 1.
  seed_generator(1);
  std::int64_t hits = 0;
  for (auto _ : state) {
    draw_sample(n, k, sample.data());
    // Both bounds are inclusive: 0 to 22 for k = 23, which leaves the sentinel out.
    partition_sort(0, k - 1, sample.data());
    hits += has_equal_run(z, k, sample.data()) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
// The classic birthday problem, so hit_ratio should settle near 0.507.
BENCHMARK(BM_OneTrialBySorting)->Args({365, 23, 2});

}  // namespace
}  // namespace coincidenze
