// A long trial's draws a block at a time: by four scalar chains, by the chains' outputs with
// each vector target's remainders, and by 32 states in AVX-512 vectors: the replayed trials'
// generator. The counter "draws" is a rate; the sum of the draws is kept so the work cannot be
// dropped.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/instruction_targets.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"

namespace coincidenze {
namespace {

// Argument 0: the chains alone; 1: AVX-512 vectors; 2 + i: the chains with the remainders of
// lanes_targets()[i].
constexpr int kVectorsArgument = 1;
constexpr int kFirstTargetArgument = 2;

void BM_DrawBlocks(benchmark::State& state) {
  const auto argument = static_cast<int>(state.range(0));
  DrawStepping stepping = DrawStepping::chains;
  std::string label = "chains";
  if (argument == kVectorsArgument) {
    stepping = DrawStepping::vectors;
    label = "vectors";
  } else if (argument >= kFirstTargetArgument) {
    const LanesTarget* target = lanes_targets()[argument - kFirstTargetArgument];
    stepping.remainders = target->block_remainders;
    label = "chains, remainders " + std::string(target_name(target->target));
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
// The chains everywhere; the vectors and each target's remainders where the processor runs
// them, since the benchmark's run counts a skipped row as a failure.
void steppings_here(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(0);
  if (fastest_stepping(processor_features()) == DrawStepping::vectors) {
    benchmark->Arg(kVectorsArgument);
  }
  for (std::size_t index = 0; index < lanes_targets().size(); ++index) {
    const LanesTarget* target = lanes_targets()[index];
    if (target->block_remainders != nullptr && runs_target(target->target, processor_features())) {
      benchmark->Arg(kFirstTargetArgument + static_cast<int>(index));
    }
  }
}
BENCHMARK(BM_DrawBlocks)->Apply(steppings_here);

}  // namespace
}  // namespace coincidenze
