// A sweep of random shapes, whole runs of the sorting loop against the engine, printed worst
// ratio first: where the engine gains least. The shapes come from a fixed seed: K from 2 to
// 200,000 and N from 2 to 2^31-1 (some negative), both log-uniform, Z where about half the
// trials hit (bisected on a few trials), and as many trials as the sorting loop counts in the given
// seconds. Every count is checked against the sorting loop's; a difference ends the sweep with
// status 1.
//
//   shape_sweep [shapes [seed [sorting-seconds]]]     defaults: 40 20261216 0.5
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/processor_name.h"
#include "simulation/core/trial_plan.h"
#include "simulation/engine/engine_hooks.h"
#include "simulation/engine/path_table.h"
#include "simulation/reference/random_source.h"
#include "simulation/reference/sorting_loop.h"

namespace coincidenze {
namespace {

constexpr std::uint32_t kSeed = 12345;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double log_uniform(std::mt19937_64& numbers, double lo, double hi) {
  return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(numbers));
}

// The hit ratio of a few trials, counted by the engine.
double rough_hit_ratio(RunShape shape) {
  shape.trials = 64;
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  return count_hits(kSeed + 1, shape, sample.data(), {.threads = 2}).hits / 64.0;
}

// The Z at which about half the trials hit (the ratio falls as Z grows), found by bisection;
// 0 when even there the ratio is near 0 or 1.
std::int32_t z_near_half(std::int32_t n, std::int32_t k) {
  std::int32_t low = 2;  // the ratio at low is at least one half, or low is 2
  std::int32_t high = k;
  while (low < high) {
    const std::int32_t middle = low + (high - low + 1) / 2;
    if (rough_hit_ratio({1, n, k, middle}) >= 0.5) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  const double ratio = rough_hit_ratio({1, n, k, low});
  return ratio > 0.05 && ratio < 0.95 ? low : 0;
}

RunShape random_shape(std::mt19937_64& numbers) {
  for (;;) {
    const auto k = static_cast<std::int32_t>(log_uniform(numbers, 2, 200000));
    auto n =
        static_cast<std::int32_t>(std::min(log_uniform(numbers, 2, 2147483647.0), 2147483647.0));
    if (numbers() % 5 == 0) {
      n = -n;
    }
    const RunShape shape{1, n, k, z_near_half(n, k)};
    if (shape.z != 0 && !settled_hits(shape)) {
      return shape;
    }
  }
}

std::int32_t sorting_hits(const RunShape& shape, std::vector<std::int32_t>& sample) {
  seed_generator(kSeed);
  return count_hits_by_sorting(shape, sample.data());
}

// Trials that the sorting loop counts in about `seconds`.
std::int32_t trials_for(RunShape shape, std::vector<std::int32_t>& sample, double seconds) {
  for (shape.trials = 1;; shape.trials *= 2) {
    const auto start = std::chrono::steady_clock::now();
    sorting_hits(shape, sample);
    const double took = seconds_since(start);
    if (took > 0.02 || shape.trials >= (1 << 30)) {
      return static_cast<std::int32_t>(
          std::clamp(shape.trials * seconds / took, 1.0, 2147483647.0));
    }
  }
}

struct Result {
  RunShape shape;
  double hit_ratio;
  double sorting_seconds;
  double engine_seconds;
  EnginePath path;
};

}  // namespace
}  // namespace coincidenze

int main(int argc, char** argv) {
  using namespace coincidenze;
  const int shapes = argc > 1 ? std::atoi(argv[1]) : 40;
  const auto seed = static_cast<std::uint64_t>(argc > 2 ? std::atoll(argv[2]) : 20261216);
  const double sorting_seconds = argc > 3 ? std::atof(argv[3]) : 0.5;
  const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  std::printf("processor: %s, %u threads\n", processor_name().c_str(), threads);

  std::mt19937_64 numbers(seed);
  std::vector<Result> results;
  for (int index = 0; index < shapes; ++index) {
    RunShape shape = random_shape(numbers);
    std::vector<std::int32_t> sample(sample_entries(shape.k));
    sample.back() = sentinel_for(shape.n);
    shape.trials = trials_for(shape, sample, sorting_seconds);
    auto start = std::chrono::steady_clock::now();
    const std::int32_t expected = sorting_hits(shape, sample);
    const double sorting = seconds_since(start);
    double engine = 1e30;
    HitCount count{};
    for (int repeat = 0; repeat < 3; ++repeat) {
      start = std::chrono::steady_clock::now();
      count = count_hits(kSeed, shape, sample.data(), {.threads = threads});
      engine = std::min(engine, seconds_since(start));
    }
    if (count.hits != expected) {
      std::printf("%d %d %d %d: engine %d, sorting loop %d\n", shape.trials, shape.n, shape.k,
                  shape.z, count.hits, expected);
      return 1;
    }
    results.push_back({shape, double(expected) / shape.trials, sorting, engine, count.path});
  }
  std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) {
    return a.sorting_seconds / a.engine_seconds < b.sorting_seconds / b.engine_seconds;
  });
  std::printf("%11s %11s %7s %5s %9s %10s %10s %8s  %s\n", "trials", "N", "K", "Z", "hits",
              "sorting s", "engine s", "ratio", "path");
  for (const Result& r : results) {
    std::printf("%11d %11d %7d %5d %9.4f %10.4f %10.5f %8.1f  %s\n", r.shape.trials, r.shape.n,
                r.shape.k, r.shape.z, r.hit_ratio, r.sorting_seconds, r.engine_seconds,
                r.sorting_seconds / r.engine_seconds, std::string(path_name(r.path)).c_str());
  }
  return 0;
}
