// The exact probability's cost on the shapes the page and the documents use: one recurrence in
// the draws (K <= N + 1), Levin's method (K > N + 1), the birthday product at its longest.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "simulation/probability/coincidence_probability.h"

namespace coincidenze {
namespace {

void BM_CoincidenceProbability(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::int64_t k = state.range(1);
  const std::int64_t z = state.range(2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(coincidence_probability(n, k, z));
  }
}
BENCHMARK(BM_CoincidenceProbability)
    ->Args({365, 23, 2})
    ->Args({365, 88, 3})
    ->Args({2147483647, 10000, 3})
    ->Args({10001, 10000, 5})
    ->Args({365, 1181, 10})
    ->Args({9000, 10000, 9})
    ->Args({2147483647, 400000, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace coincidenze

BENCHMARK_MAIN();
