// A long trial's draws a block at a time: by four scalar chains, and by each vector target's
// fill: the replayed trials' generator.
// The counter "draws" is a rate; the sum of the draws is kept so the work cannot be dropped.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/instruction_targets.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {
namespace {

// Argument 0: the chains alone; 1 + i: lanes_targets()[i]'s fill.
void BM_DrawBlocks(benchmark::State& state) {
  const auto argument = static_cast<int>(state.range(0));
  DrawStepping stepping;
  std::string label = "chains";
  if (argument > 0) {
    const LanesTarget* target = lanes_targets()[static_cast<std::size_t>(argument - 1)];
    stepping = draw_stepping(target);
    label = "vectors " + std::string(target_name(target->target));
  }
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
  state.SetLabel(label);
}
// The chains everywhere; each target's fill where the processor runs it, since the benchmark's
// run counts a skipped row as a failure.
void steppings_here(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(0);
  for (std::size_t index = 0; index < lanes_targets().size(); ++index) {
    if (runs_target(lanes_targets()[index]->target, processor_features())) {
      benchmark->Arg(1 + static_cast<int>(index));
    }
  }
}
BENCHMARK(BM_DrawBlocks)->Apply(steppings_here);

}  // namespace
}  // namespace coincidenze
