// The sorting loop against the hit engine over a matrix of shapes, in one binary so that their
// ratio is measured in one run. Each iteration is a whole run of the row's trials; the counter
// "time_per_trial" is in seconds, the label names the engine's path. Before timing, each engine
// benchmark checks its hit count against the sorting loop's and stops with an error when they
// differ.
//
// Run with --huge_k, the binary also times single trials of K = 2^26 to 2^31-1 draws over
// 2^31-1 values (BM_EngineHugeK): seconds each and up to 8 GiB of sample buffer, so they are
// left out of the default run, and the sorting loop, which would need as much again and
// minutes, does not check them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/processor_name.h"
#include "simulation/core/instruction_targets.h"
#include "simulation/engine/engine_hooks.h"
#include "simulation/engine/path_table.h"
#include "simulation/kernels/trial_lanes/lanes_targets.h"
#include "simulation/reference/random_source.h"
#include "simulation/reference/sorting_loop.h"

namespace coincidenze {
namespace {

struct Row {
  std::int32_t trials;  // about one second of the sorting loop
  std::int32_t n;
  std::int32_t k;
  std::int32_t z;
};

const std::vector<Row> kMatrix = {
    {1'500'000, 365, 23, 2},
    {1'500'000, 365, 23, 3},
    {250'000, 365, 88, 3},
    {100'000, 365, 200, 2},
    {64'000, 2, 1000, 600},
    {8'000, 1'000'000, 2000, 2},
    {15'000, 2147483647, 1000, 2},
    {100, 100'000, 100'000, 3},
    {10'000'000, 6, 6, 3},
    // Tiny K with many trials, and the middle ground: N in the tens or hundreds of thousands,
    // K in the hundreds, Z = 3.
    {10'000'000, 200'000'000, 3, 2},
    {10'000'000, 365, 4, 2},
    {10'000'000, 11, 6, 3},
    {40'000, 78'000, 511, 3},
    {60'000, 300'000, 381, 3},
    // Pairs over hundreds of millions of values, K in the thousands: most trials draw all K.
    {6'000, 100'000'000, 4'000, 2},
    {3'000, 400'000'000, 8'000, 2},
    {600, 1'000'000'000, 40'000, 2},
    // K in the millions over a large N: trials that stop early, and trials replayed in passes.
    {3, 2147483647, 5'000'000, 2},
    {2, 2147483647, 8'000'000, 3},
    {2, 1'000'000'000, 20'000'000, 2},
    {1, 2147483647, 20'000'000, 5},
    // Few values and a large Z: long trials that count a handful of values.
    {80'000, 3, 807, 281},
    // Z = 4 over millions of values, K in the hundreds of thousands: most trials hit late.
    {30, -3'358'442, 197'189, 4},
};

constexpr std::uint32_t kSeed = 12345;

RunShape shape_of(const Row& row) { return {row.trials, row.n, row.k, row.z}; }

std::vector<std::int32_t> sample_for(const Row& row) {
  std::vector<std::int32_t> sample(sample_entries(row.k));
  sample.back() = sentinel_for(row.n);
  return sample;
}

// The sorting loop's count for a row, found once: every engine benchmark of the row checks
// against it, and some rows take the sorting loop seconds.
std::int32_t hits_by_sorting(const Row& row) {
  static std::map<const Row*, std::int32_t> found;
  if (const auto known = found.find(&row); known != found.end()) {
    return known->second;
  }
  std::vector<std::int32_t> sample = sample_for(row);
  seed_generator(kSeed);
  return found[&row] = count_hits_by_sorting(shape_of(row), sample.data());
}

void report(benchmark::State& state, const Row& row, std::int64_t hits) {
  state.counters["time_per_trial"] = benchmark::Counter(
      row.trials, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["hit_ratio"] = static_cast<double>(hits) / row.trials;
}

void BM_SortingLoop(benchmark::State& state) {
  const Row row = kMatrix[static_cast<std::size_t>(state.range(0))];
  std::vector<std::int32_t> sample = sample_for(row);
  std::int32_t hits = 0;
  for (auto _ : state) {
    seed_generator(kSeed);
    hits = count_hits_by_sorting(shape_of(row), sample.data());
    benchmark::DoNotOptimize(hits);
  }
  report(state, row, hits);
}

// The engine on the row with `options`; the label names the path that counted, and the path
// forced when it differs.
void run_engine(benchmark::State& state, const EngineOptions& options) {
  const Row& row = kMatrix[static_cast<std::size_t>(state.range(0))];
  std::vector<std::int32_t> sample = sample_for(row);
  const std::int32_t expected = hits_by_sorting(row);
  const HitCount first = count_hits(kSeed, shape_of(row), sample.data(), options);
  std::int32_t hits = first.hits;
  std::string label(path_name(first.path));
  if (first.target) {
    label += " on " + std::string(target_name(*first.target));
  }
  if (options.path != EnginePath::automatic && options.path != first.path) {
    label = "forced " + std::string(path_name(options.path)) + ", counted by " + label;
  }
  state.SetLabel(label);
  if (hits != expected) {
    state.SkipWithError(
        ("engine counted " + std::to_string(hits) + ", sorting loop " + std::to_string(expected))
            .c_str());
    return;
  }
  for (auto _ : state) {
    hits = count_hits(kSeed, shape_of(row), sample.data(), options).hits;
    benchmark::DoNotOptimize(hits);
  }
  report(state, row, hits);
}

// The automatic choice, on one thread and on two.
void BM_Engine(benchmark::State& state) {
  run_engine(state, {.threads = static_cast<unsigned>(state.range(1))});
}

// The automatic choice on a processor whose widest instructions are `target`'s: on this one,
// with every feature beyond them taken away. No target at all: no special instructions.
void BM_EngineOn(benchmark::State& state, std::optional<InstructionTarget> target) {
  const ProcessorFeatures processor =
      target ? limited_to(*target, processor_features()) : ProcessorFeatures{};
  run_engine(state, {.threads = static_cast<unsigned>(state.range(1)), .processor = processor});
}

// Every path that counts the row on this processor, forced, on one thread: the automatic
// choice should be within a few percent of the fastest of them.
void BM_EngineForced(benchmark::State& state) {
  run_engine(state, {.path = static_cast<EnginePath>(state.range(1))});
}

void matrix_rows(benchmark::internal::Benchmark* benchmark) {
  for (std::size_t row = 0; row < kMatrix.size(); ++row) {
    benchmark->Arg(static_cast<std::int64_t>(row));
  }
}

void matrix_rows_and_threads(benchmark::internal::Benchmark* benchmark) {
  for (std::size_t row = 0; row < kMatrix.size(); ++row) {
    for (const std::int64_t threads : {1, 2}) {
      benchmark->Args({static_cast<std::int64_t>(row), threads});
    }
  }
}

void matrix_rows_and_paths(benchmark::internal::Benchmark* benchmark) {
  const ProcessorFeatures processor = processor_features();
  for (std::size_t row = 0; row < kMatrix.size(); ++row) {
    const TrialPlan plan = make_plan(shape_of(kMatrix[row]));
    for (const PathRow& path : path_table()) {
      if (path.kind != PathKind::fallback && path.counts(plan) && runs_on(path.needs, processor)) {
        benchmark->Args({static_cast<std::int64_t>(row), static_cast<std::int64_t>(path.path)});
      }
    }
  }
}

// One trial of K draws over 2^31-1 values on two threads, its sample buffer taken from malloc
// untouched, as the program takes it: the first iteration pays its page faults, as a run of the
// program does. The counter "time_per_draw" is in seconds.
void BM_EngineHugeK(benchmark::State& state) {
  const RunShape shape{1, 2147483647, static_cast<std::int32_t>(state.range(0)),
                       static_cast<std::int32_t>(state.range(1))};
  const std::unique_ptr<std::int32_t, decltype(&std::free)> sample(
      static_cast<std::int32_t*>(std::malloc(sample_entries(shape.k) * sizeof(std::int32_t))),
      &std::free);
  if (!sample) {
    state.SkipWithError("no memory for the sample buffer");
    return;
  }
  sample.get()[shape.k] = sentinel_for(shape.n);
  HitCount count{};
  for (auto _ : state) {
    count = count_hits(kSeed, shape, sample.get(), {.threads = 2});
    benchmark::DoNotOptimize(count.hits);
  }
  state.SetLabel(std::string(path_name(count.path)));
  state.counters["hits"] = count.hits;
  state.counters["time_per_draw"] = benchmark::Counter(
      static_cast<double>(shape.k),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void huge_k_rows(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t z : {3, 1000}) {
    for (std::int64_t k = std::int64_t{1} << 26; k < (std::int64_t{1} << 31); k *= 2) {
      benchmark->Args({k, z});
    }
    benchmark->Args({2147483647, z});
  }
}

// The processor the figures come from, in the benchmark's context lines.
const bool kProcessorNamed = [] {
  const ProcessorFeatures processor = processor_features();
  benchmark::AddCustomContext("processor", processor_name());
  benchmark::AddCustomContext("processor_vendor", processor_vendor());
  std::string targets;
  for (const LanesTarget* target : lanes_targets()) {
    if (runs_target(target->target, processor)) {
      if (!targets.empty()) {
        targets += ' ';
      }
      targets += target_name(target->target);
    }
  }
  benchmark::AddCustomContext("instruction_targets", targets.empty() ? "none" : targets);
  return true;
}();

// BM_EngineOn/<TARGET> for each target of the build that this processor runs, and
// BM_EngineOn/PORTABLE.
const bool kTargetsRegistered = [] {
  for (const LanesTarget* target : lanes_targets()) {
    if (runs_target(target->target, processor_features())) {
      benchmark::RegisterBenchmark(
          ("BM_EngineOn/" + std::string(target_name(target->target))).c_str(),
          [target = target->target](benchmark::State& state) { BM_EngineOn(state, target); })
          ->Apply(matrix_rows_and_threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::RegisterBenchmark("BM_EngineOn/PORTABLE",
                               [](benchmark::State& state) { BM_EngineOn(state, std::nullopt); })
      ->Apply(matrix_rows_and_threads)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

BENCHMARK(BM_SortingLoop)->Apply(matrix_rows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine)->Apply(matrix_rows_and_threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineForced)
    ->Apply(matrix_rows_and_paths)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace coincidenze

int main(int argc, char** argv) {
  constexpr std::string_view kHugeK = "--huge_k";
  char** const end = std::remove(argv + 1, argv + argc, kHugeK);
  if (end != argv + argc) {
    argc = static_cast<int>(end - argv);
    benchmark::RegisterBenchmark("BM_EngineHugeK", coincidenze::BM_EngineHugeK)
        ->Apply(coincidenze::huge_k_rows)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
