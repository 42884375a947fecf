// A long trial's draws a block at a time, by four scalar chains and by 32 states in AVX-512
// vectors: the replayed trials' generator. The counter "draws" is a rate; the sum of the draws is
// kept so the work cannot be dropped.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "simulation/core/draw_blocks.h"

namespace coincidenze {
namespace {

void BM_DrawBlocks(benchmark::State& state) {
  const auto stepping = static_cast<DrawStepping>(state.range(0));
  const TrialPlan plan = make_plan({1, 2147483647, 20'000'000, 5});
  const DrawBlocks blocks(plan, stepping);
  alignas(64) std::array<std::uint32_t, kDrawBlock> block{};
  std::uint64_t generator = 12345;
  std::uint64_t sum = 0;
  for (auto _ : state) {
    generator = blocks.fill(generator, kDrawBlock, block.data());
    sum += block[kDrawBlock - 1];
  }
  benchmark::DoNotOptimize(sum);
  state.counters["draws"] =
      benchmark::Counter(double(state.iterations()) * kDrawBlock, benchmark::Counter::kIsRate);
  state.SetLabel(stepping == DrawStepping::vectors ? "vectors" : "chains");
}
// The chains everywhere; the vectors where the processor has AVX-512 F and DQ, since the
// benchmark's run counts a skipped row as a failure.
void steppings_here(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(static_cast<int>(DrawStepping::chains));
  if (fastest_stepping(processor_features()) == DrawStepping::vectors) {
    benchmark->Arg(static_cast<int>(DrawStepping::vectors));
  }
}
BENCHMARK(BM_DrawBlocks)->Apply(steppings_here);

}  // namespace
}  // namespace coincidenze
