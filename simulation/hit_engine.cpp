#include "simulation/hit_engine.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "simulation/fast_remainder.h"
#include "simulation/random_source.h"
#include "simulation/value_tally.h"

namespace coincidenze {
namespace {

// Below this many draws per thread, a thread costs more than it saves.
constexpr std::uint64_t kDrawsPerThread = std::uint64_t{1} << 18;
// Value ranges this small always get a tally indexed by value: 256 KiB, within a core's L2.
constexpr std::uint32_t kSmallValueRange = std::uint32_t{1} << 16;

// Everything a trial needs, fixed for the run. Only shapes that settled_hits leaves open reach
// it: trials >= 1, 2 <= Z <= K, |N| >= 2.
struct TrialPlan {
  std::uint32_t k;
  std::uint32_t z;
  std::uint32_t values;  // |N|: draws are 0 .. values-1
  FastRemainder reduce;
  AffineMap trial_map;  // the K steps of one trial
};

enum class TallyKind { repeat, direct, hashed, too_large };

struct TallyChoice {
  TallyKind kind;
  std::size_t bytes_per_thread;
};

// |N| as an unsigned value: 2^31 for N = -2147483648.
std::uint32_t value_range(std::int32_t n) {
  return n < 0 ? 0U - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
}

TallyChoice choose_tally(const TrialPlan& plan) {
  // A trial holds at most K distinct values; a tally indexed by value pays off while |N| is O(K).
  const bool by_value = plan.values <= kSmallValueRange || plan.values / 2 <= plan.k;
  TallyChoice choice{TallyKind::hashed, HashedTally::bytes_for(plan.values, plan.k)};
  if (by_value) {
    choice = {plan.z == 2 ? TallyKind::repeat : TallyKind::direct,
              DirectTally::bytes_for(plan.values, plan.k)};
  }
  if (choice.bytes_per_thread > kTallyMemoryBudget) {
    choice.kind = TallyKind::too_large;
  }
  return choice;
}

std::uint32_t draw_of(std::uint64_t state, FastRemainder reduce) {
  return remainder_of(static_cast<std::uint32_t>(output_of(state)), reduce);
}

// Whether the trial that starts from `state` finds Z equal values. The draws alternate between
// two generator chains that each take two steps at a time, so that consecutive draws do not
// wait on each other's multiplication.
template <typename Tally>
bool trial_hits(std::uint64_t state, const TrialPlan& plan, AffineMap two_steps, Tally& tally) {
  std::uint64_t odd_draw = step_state(state);
  std::uint64_t even_draw = step_state(odd_draw);
  for (std::uint32_t drawn = 0; drawn < plan.k; drawn += 2) {
    if (tally.add(draw_of(odd_draw, plan.reduce))) {
      return true;
    }
    if (drawn + 1 < plan.k && tally.add(draw_of(even_draw, plan.reduce))) {
      return true;
    }
    odd_draw = apply_map(two_steps, odd_draw);
    even_draw = apply_map(two_steps, even_draw);
  }
  return false;
}

// The hits of `trials` trials, the first starting from `state`. The plan is taken by value so
// that the tally's stores cannot alias it.
template <typename Tally>
std::int32_t count_block_hits(std::uint64_t state, std::int32_t trials, const TrialPlan plan) {
  Tally tally(plan.values, plan.k, plan.z);
  const AffineMap two_steps = steps_map(2);
  std::int32_t hits = 0;
  for (std::int32_t trial = 0; trial < trials; ++trial) {
    hits += trial_hits(state, plan, two_steps, tally) ? 1 : 0;
    tally.next_trial();
    state = apply_map(plan.trial_map, state);
  }
  return hits;
}

std::int32_t count_block_hits(TallyKind kind, std::uint64_t state, std::int32_t trials,
                              const TrialPlan& plan) {
  switch (kind) {
    case TallyKind::repeat:
      return count_block_hits<RepeatTally>(state, trials, plan);
    case TallyKind::direct:
      return count_block_hits<DirectTally>(state, trials, plan);
    default:
      return count_block_hits<HashedTally>(state, trials, plan);
  }
}

}  // namespace

std::optional<std::int32_t> settled_hits(const RunShape& shape) {
  if (shape.trials <= 0 || shape.k <= 0 || shape.n == -1 || shape.z > shape.k) {
    return 0;
  }
  const std::uint64_t values = value_range(shape.n);
  const bool pigeonhole = std::uint64_t(shape.k) > std::uint64_t(shape.z - 1) * values;
  if (shape.z <= 1 || values <= 1 || pigeonhole) {
    return shape.trials;
  }
  return std::nullopt;
}

std::int32_t count_hits(std::uint32_t seed, const RunShape& shape, std::int32_t* sample,
                        unsigned threads) {
  if (const auto settled = settled_hits(shape)) {
    return *settled;
  }
  const auto k = static_cast<std::uint32_t>(shape.k);
  const TrialPlan plan{k, static_cast<std::uint32_t>(shape.z), value_range(shape.n),
                       make_fast_remainder(value_range(shape.n)), steps_map(k)};
  const TallyChoice tally = choose_tally(plan);
  if (tally.kind == TallyKind::too_large) {
    seed_generator(seed);
    return count_hits_by_sorting(shape, sample);
  }
  const auto trials = static_cast<std::uint64_t>(shape.trials);
  const std::uint64_t blocks = std::clamp<std::uint64_t>(
      std::min<std::uint64_t>(
          {threads, trials * k / kDrawsPerThread, kTallyMemoryBudget / tally.bytes_per_thread}),
      1, trials);
  std::vector<std::int32_t> block_hits(blocks, 0);
  std::vector<std::jthread> workers;
  for (std::uint64_t block = 0; block < blocks; ++block) {
    // Trial t starts t*K steps after the seed.
    const std::uint64_t first = trials * block / blocks;
    const auto count = static_cast<std::int32_t>(trials * (block + 1) / blocks - first);
    const std::uint64_t start = apply_map(steps_map(first * k), seed);
    workers.emplace_back([&block_hits, &plan, kind = tally.kind, block, start, count] {
      block_hits[block] = count_block_hits(kind, start, count, plan);
    });
  }
  workers.clear();  // joins every worker
  std::int32_t hits = 0;
  for (const std::int32_t block : block_hits) {
    hits += block;
  }
  return hits;
}

}  // namespace coincidenze
