#include "simulation/engine/path_race.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <tuple>

#include "simulation/engine/workers.h"

namespace coincidenze {
namespace {

struct Counting {
  std::int32_t hits;
  double seconds;
};

template <typename Worker>
std::optional<Counting> count_slice(EnginePath path, RunContext& run, std::uint64_t first,
                                    std::uint64_t trials, CostMeter& meter) {
  Worker worker(run, 0);
  if (!worker.made()) {
    return std::nullopt;
  }
  struct Context {
    Worker& worker;
    RunContext& run;
    std::uint64_t start;
    std::uint64_t trials;
    std::int32_t hits;
  } context{worker, run, trial_start(run, first), trials, 0};
  const double seconds = meter.seconds(path, {[](void* opaque) {
                                                auto& slice = *static_cast<Context*>(opaque);
                                                slice.hits = slice.worker.count_trials(
                                                    slice.start, slice.trials, slice.run);
                                              },
                                              &context});
  return Counting{context.hits, seconds};
}

}  // namespace

double CostMeter::seconds(EnginePath /*path*/, Slice slice) {
  const auto start = std::chrono::steady_clock::now();
  slice.run(slice.context);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

RaceResult race_paths(const PathChoice& candidates, RunContext& run, std::uint64_t slice_trials,
                      int rounds, CostMeter& meter) {
  constexpr double kDroppedOut = -1;
  std::array<double, std::tuple_size_v<decltype(PathChoice::paths)>> costs{};
  RaceResult result{EnginePath::automatic, 0, 0};
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t index = 0; index < candidates.count; ++index) {
      if (costs[index] == kDroppedOut) {
        continue;
      }
      const EnginePath path = candidates.paths[index];
      const std::optional<Counting> counted =
          with_worker_type(path, [&]<typename Worker>(std::type_identity<Worker>) {
            return count_slice<Worker>(path, run, result.trials, slice_trials, meter);
          });
      if (!counted) {
        costs[index] = kDroppedOut;
        continue;
      }
      result.trials += slice_trials;
      result.hits += counted->hits;
      const double cost = counted->seconds / static_cast<double>(slice_trials);
      costs[index] = round == 0 ? cost : std::min(costs[index], cost);
    }
  }
  result.winner = fastest(candidates, costs);
  return result;
}

}  // namespace coincidenze
