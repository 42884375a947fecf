#include "simulation/engine/path_race.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "simulation/engine/workers.h"

namespace coincidenze {
namespace {

// A candidate's slices: their hits and the least seconds per trial among them.
struct Counting {
  std::int32_t hits;
  double cost;
};

// Runs `rounds` slices of `trials` trials each on one worker of the path, from trial `first`
// on; nothing when the worker cannot be made.
template <typename Worker>
std::optional<Counting> count_slices(EnginePath path, RunContext& run, std::uint64_t first,
                                     std::uint64_t trials, int rounds, CostMeter& meter) {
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
  } context{worker, run, 0, trials, 0};
  const CostMeter::Slice slice{[](void* opaque) {
                                 auto& counted = *static_cast<Context*>(opaque);
                                 counted.hits += counted.worker.count_trials(
                                     counted.start, counted.trials, counted.run);
                               },
                               &context};
  double least = 0;
  for (int round = 0; round < rounds; ++round) {
    context.start = trial_start(run, first + trials * static_cast<std::uint64_t>(round));
    const double cost = meter.seconds(path, slice) / static_cast<double>(trials);
    least = round == 0 ? cost : std::min(least, cost);
  }
  return Counting{context.hits, least};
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
  std::array<double, kPathCount> costs{};
  RaceResult result{EnginePath::automatic, 0, 0};
  for (std::size_t index = 0; index < candidates.count; ++index) {
    const EnginePath path = candidates.paths[index];
    const std::optional<Counting> counted =
        with_worker_type(path, [&]<typename Worker>(std::type_identity<Worker>) {
          return count_slices<Worker>(path, run, result.trials, slice_trials, rounds, meter);
        });
    costs[index] = counted ? counted->cost : kDroppedOut;
    if (counted) {
      result.trials += slice_trials * static_cast<std::uint64_t>(rounds);
      result.hits += counted->hits;
    }
  }
  result.winner = fastest(candidates, costs);
  return result;
}

}  // namespace coincidenze
