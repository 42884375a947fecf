// A long trial's draws a block at a time: by four scalar chains, and with each vector target
// by its fill and by the chains' outputs with its remainders: the replayed trials' generator.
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

// Argument 0: the chains alone; 1 + 2i: lanes_targets()[i]'s fill; 2 + 2i: the chains with its
// remainders.
void BM_DrawBlocks(benchmark::State& state) {
  const auto argument = static_cast<int>(state.range(0));
  DrawStepping stepping;
  std::string label = "chains";
  if (argument > 0) {
    const LanesTarget* target = lanes_targets()[static_cast<std::size_t>(argument - 1) / 2];
    const std::string name(target_name(target->target));
    const std::array<DrawStepping, 3> ways = draw_steppings(*target);
    stepping = argument % 2 == 1 ? ways[0] : ways[1];
    label = argument % 2 == 1 ? "vectors " + name : "chains, remainders " + name;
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
// The chains everywhere; each target's two ways where the processor runs it, since the
// benchmark's run counts a skipped row as a failure.
void steppings_here(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(0);
  for (std::size_t index = 0; index < lanes_targets().size(); ++index) {
    if (runs_target(lanes_targets()[index]->target, processor_features())) {
      benchmark->Arg(1 + 2 * static_cast<int>(index));
      benchmark->Arg(2 + 2 * static_cast<int>(index));
    }
  }
}
BENCHMARK(BM_DrawBlocks)->Apply(steppings_here);

}  // namespace
}  // namespace coincidenze
