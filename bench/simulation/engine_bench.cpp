// The sorting loop against the hit engine over a matrix of shapes, in one binary so that their
// ratio is measured in one run. Each iteration is a whole run of the row's trials; the counter
// "time_per_trial" is in seconds, the label names the engine's path. Before timing, each engine
// benchmark checks its hit count against the sorting loop's and stops with an error when they
// differ.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "simulation/hit_engine.h"
#include "simulation/random_source.h"
#include "simulation/trial_loop.h"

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
    // K in the millions over a large N: trials that stop early, and trials replayed in passes.
    {3, 2147483647, 5'000'000, 2},
    {2, 2147483647, 8'000'000, 3},
    {2, 1'000'000'000, 20'000'000, 2},
    {1, 2147483647, 20'000'000, 5},
};

constexpr std::uint32_t kSeed = 12345;

RunShape shape_of(const Row& row) { return {row.trials, row.n, row.k, row.z}; }

std::vector<std::int32_t> sample_for(const Row& row) {
  std::vector<std::int32_t> sample(sample_entries(row.k));
  sample.back() = sentinel_for(row.n);
  return sample;
}

std::int32_t hits_by_sorting(const Row& row) {
  std::vector<std::int32_t> sample = sample_for(row);
  seed_generator(kSeed);
  return count_hits_by_sorting(shape_of(row), sample.data());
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

const char* path_name(EnginePath path) {
  switch (path) {
    case EnginePath::conflict_vector:
      return "conflict_vector";
    case EnginePath::bit_count:
      return "bit_count";
    case EnginePath::packed_count:
      return "packed_count";
    case EnginePath::seen_bits:
      return "seen_bits";
    case EnginePath::repeat_tally:
      return "repeat_tally";
    case EnginePath::direct_tally:
      return "direct_tally";
    case EnginePath::hashed_tally:
      return "hashed_tally";
    case EnginePath::replayed:
      return "replayed";
    case EnginePath::prefix_sorting:
      return "prefix_sorting";
    default:
      return "settled";
  }
}

// The engine on the row with `options`, its path as the label.
void run_engine(benchmark::State& state, const EngineOptions& options) {
  const Row row = kMatrix[static_cast<std::size_t>(state.range(0))];
  std::vector<std::int32_t> sample = sample_for(row);
  const std::int32_t expected = hits_by_sorting(row);
  const HitCount first = count_hits(kSeed, shape_of(row), sample.data(), options);
  std::int32_t hits = first.hits;
  state.SetLabel(path_name(first.path));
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

void BM_Engine(benchmark::State& state) {
  run_engine(state, {.threads = static_cast<unsigned>(state.range(1))});
}

// The same with no special instructions: the path a processor without AVX-512 takes.
void BM_EnginePortable(benchmark::State& state) {
  run_engine(state,
             {.threads = static_cast<unsigned>(state.range(1)), .processor = ProcessorFeatures{}});
}

// The last resort, which needs no memory beyond the sample buffer and no thread.
void BM_EnginePrefixSorting(benchmark::State& state) {
  run_engine(state, {.path = EnginePath::prefix_sorting});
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

BENCHMARK(BM_SortingLoop)->Apply(matrix_rows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine)->Apply(matrix_rows_and_threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnginePortable)
    ->Apply(matrix_rows_and_threads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EnginePrefixSorting)->Apply(matrix_rows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace coincidenze
