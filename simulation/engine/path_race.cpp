#include "simulation/engine/path_race.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "simulation/core/instruction_targets.h"
#include "simulation/core/invariant_check.h"
#include "simulation/engine/path_registry.h"

namespace coincidenze {
namespace {

// A race slice of about this many draws takes some microseconds on any path: long enough to
// time, short enough that three rounds of a slow candidate cost the run little.
constexpr std::uint64_t kRaceSliceDraws = std::uint64_t{1} << 15;
// A browser's clock steps by 0.1 ms in a page that is not cross-origin isolated (Chrome,
// Firefox), about a slice's time there, and a tally's table is still cold after one: the page's
// slices are at least 2^14 trials, a millisecond or more (measured in the page at
// 10,000,000 365 23 2: runs of 0.83 s or 1.2 s by which path shorter slices picked).
#if defined(__EMSCRIPTEN__)
constexpr std::uint64_t kLeastSliceTrials = std::uint64_t{1} << 14;
#else
constexpr std::uint64_t kLeastSliceTrials = 1;
#endif
constexpr std::uint64_t kRaceRounds = 3;
// The race takes at most this share of a run's trials.
constexpr std::uint64_t kRaceShare = 16;

// A candidate's slices: their hits and the least seconds per trial among them.
struct Counting {
  std::int32_t hits;
  double cost;
};

// Runs kRaceRounds slices of `trials` trials each on one worker of the path, from trial `first`
// on; nothing when the worker cannot be made.
template <typename Worker>
std::optional<Counting> count_slices(EnginePath path, RunContext& run, std::uint64_t first,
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
  } context{worker, run, 0, trials, 0};
  const CostMeter::Slice slice{[](void* opaque) {
                                 auto& counted = *static_cast<Context*>(opaque);
                                 counted.hits += counted.worker.count_trials(
                                     counted.start, counted.trials, counted.run);
                               },
                               &context};
  double least = 0;
  for (std::uint64_t round = 0; round < kRaceRounds; ++round) {
    context.start = trial_start(run, first + trials * round);
    const double cost = meter.seconds(path, slice) / static_cast<double>(trials);
    least = round == 0 ? cost : std::min(least, cost);
  }
  return Counting{context.hits, least};
}

// Races the candidates on kRaceRounds slices of `slice_trials` consecutive trials each from the
// run's first trial on.
RaceResult race_paths(const PathChoice& candidates, RunContext& run, std::uint64_t slice_trials,
                      CostMeter& meter) {
  constexpr double kDroppedOut = -1;
  std::array<double, kPathCount> costs{};
  RaceResult result{EnginePath::automatic, 0, 0};
  for (std::size_t index = 0; index < candidates.count; ++index) {
    const EnginePath path = candidates.paths[index];
    const std::optional<Counting> counted =
        with_worker_type(path, [&]<typename Worker>(std::type_identity<Worker>) {
          return count_slices<Worker>(path, run, result.trials, slice_trials, meter);
        });
    costs[index] = counted ? counted->cost : kDroppedOut;
    if (counted) {
      result.trials += slice_trials * kRaceRounds;
      result.hits += counted->hits;
    }
  }
  result.winner = fastest(candidates, costs);
  return result;
}

}  // namespace

double CostMeter::seconds(EnginePath /*path*/, Slice slice) {
  const auto start = std::chrono::steady_clock::now();
  slice.run(slice.context);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

PathChoice race_candidates(const PathChoice& choice, const TrialPlan& plan,
                           const ProcessorFeatures& processor) {
  PathChoice candidates{{}, 0};
  // Where the trial lanes sort a shape in registers with AVX-512, they take an eighth of the
  // best tally's time or less (Zen 5, measured; Sapphire Rapids, by llvm-mca's model): no tally
  // races them. Narrower targets come closer to the tallies (AVX2 at 365/23/2: 35 ns a trial,
  // the repeat tally 42; docs/measurements.md), so there the tallies race.
  const bool lanes_first = choice.count > 0 && choice.paths[0] == EnginePath::trial_lanes &&
                           plan.k <= TrialLanesKernel::kMostRegisterDraws &&
                           runs_target(InstructionTarget::avx512, processor);
  const int most_tallies = lanes_first ? 0 : 2;
  int tallies = 0;
  for (std::size_t index = 0; index < choice.count; ++index) {
    const EnginePath path = choice.paths[index];
    const PathRow* const row = row_of(path);
    COINCIDENZE_CHECK(row != nullptr, "a row for every path a choice lists", plan.k, plan.z,
                      plan.values, static_cast<int>(path));
    const PathKind kind = row->kind;
    // A hash table serves where nothing indexed by value fits; after one that fits, it loses.
    if (kind == PathKind::fallback || (kind == PathKind::tally && tallies == most_tallies) ||
        (tallies == 1 && path == EnginePath::hashed_tally)) {
      continue;
    }
    candidates.paths[candidates.count++] = path;
    tallies += kind == PathKind::tally ? 1 : 0;
  }
  return candidates;
}

EnginePath fastest(const PathChoice& candidates, std::span<const double> costs) {
  EnginePath best = EnginePath::automatic;
  double least = 0;
  for (std::size_t index = 0; index < candidates.count; ++index) {
    if (costs[index] >= 0 && (best == EnginePath::automatic || costs[index] < least)) {
      best = candidates.paths[index];
      least = costs[index];
    }
  }
  return best;
}

RaceResult race_first_trials(PathChoice& order, RunContext& run, std::uint64_t trials,
                             std::uint64_t race_from_draws, CostMeter* meter) {
  const PathChoice candidates = race_candidates(order, run.plan, run.processor);
  const std::uint64_t slice = std::max(kLeastSliceTrials, kRaceSliceDraws / run.plan.k);
  if (candidates.count < 2 || trials * run.plan.k < race_from_draws ||
      slice * candidates.count * kRaceRounds > trials / kRaceShare) {
    return {EnginePath::automatic, 0, 0};
  }
  CostMeter clock;
  const RaceResult race = race_paths(candidates, run, slice, meter != nullptr ? *meter : clock);
  const auto end = order.paths.begin() + static_cast<std::ptrdiff_t>(order.count);
  if (const auto winner = std::find(order.paths.begin(), end, race.winner); winner != end) {
    std::rotate(order.paths.begin(), winner, winner + 1);
  }
  return race;
}

}  // namespace coincidenze
