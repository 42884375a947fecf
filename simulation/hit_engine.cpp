#include "simulation/hit_engine.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "simulation/fast_remainder.h"
#include "simulation/random_source.h"
#include "simulation/value_tally.h"

namespace coincidenze {
namespace {

// Below this many draws in all, a second thread costs more than it saves.
constexpr std::uint64_t kDrawsPerThread = std::uint64_t{1} << 18;
// Value ranges this small always get a direct tally: 256 KiB, within a core's L2 cache.
constexpr std::uint32_t kSmallValueRange = std::uint32_t{1} << 16;

// Everything a trial needs to know, fixed for the run. Only shapes that settled_hits leaves
// open reach it: trials >= 1, 2 <= Z <= K, |N| >= 2.
struct TrialPlan {
  std::uint32_t k;
  std::uint32_t z;
  std::uint32_t values;  // |N|: draws are 0 .. values-1
  FastRemainder reduce;
  AffineMap trial_map;  // the K steps of one trial
};

enum class TallyKind { direct, hashed, too_large };

struct Layout {
  TallyKind kind;
  std::size_t bytes_per_thread;
};

// |N| as an unsigned value: 2^31 for N = -2147483648.
std::uint32_t value_range(std::int32_t n) {
  return n < 0 ? 0U - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
}

Layout choose_layout(const TrialPlan& plan) {
  // A trial holds at most K distinct values; a direct tally pays off while |N| is O(K).
  const bool direct = plan.values <= kSmallValueRange || plan.values / 2 <= plan.k;
  const std::size_t bytes =
      direct ? DirectTally::bytes_for(plan.values, plan.k) : HashedTally::bytes_for(plan.values, plan.k);
  if (bytes > kTallyMemoryBudget) {
    return {TallyKind::too_large, 0};
  }
  return {direct ? TallyKind::direct : TallyKind::hashed, bytes};
}

// The hits of `trials` trials, the first starting from `state`.
template <typename Tally>
std::int32_t count_block_hits(std::uint64_t state, std::int32_t trials, const TrialPlan& plan) {
  Tally tally(plan.values, plan.k, plan.z);
  std::int32_t hits = 0;
  for (std::int32_t trial = 0; trial < trials; ++trial) {
    std::uint64_t draw_state = state;
    for (std::uint32_t draw = 0; draw < plan.k; ++draw) {
      draw_state = step_state(draw_state);
      const auto output = static_cast<std::uint32_t>(output_of(draw_state));
      if (tally.add(remainder_of(output, plan.reduce)) >= plan.z) {
        ++hits;
        break;  // settled: the rest of the trial's draws cannot change the answer
      }
    }
    tally.next_trial();
    state = apply_map(plan.trial_map, state);
  }
  return hits;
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
  const Layout layout = choose_layout(plan);
  if (layout.kind == TallyKind::too_large) {
    seed_generator(seed);
    return count_hits_by_sorting(shape, sample);
  }
  const auto trials = static_cast<std::uint64_t>(shape.trials);
  const std::uint64_t blocks = std::clamp<std::uint64_t>(
      std::min<std::uint64_t>({threads, trials * k / kDrawsPerThread,
                               kTallyMemoryBudget / layout.bytes_per_thread}),
      1, trials);
  std::vector<std::int32_t> block_hits(blocks, 0);
  std::vector<std::jthread> workers;
  for (std::uint64_t block = 0; block < blocks; ++block) {
    const std::uint64_t first = trials * block / blocks;
    const auto count = static_cast<std::int32_t>(trials * (block + 1) / blocks - first);
    const std::uint64_t start = apply_map(steps_map(first * k), seed);
    workers.emplace_back([&, block, start, count] {
      block_hits[block] = layout.kind == TallyKind::direct
                              ? count_block_hits<DirectTally>(start, count, plan)
                              : count_block_hits<HashedTally>(start, count, plan);
    });
  }
  workers.clear();  // joins
  std::int32_t hits = 0;
  for (const std::int32_t block : block_hits) {
    hits += block;
  }
  return hits;
}

}  // namespace coincidenze
