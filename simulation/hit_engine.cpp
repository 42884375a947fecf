#include "simulation/hit_engine.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "simulation/fast_remainder.h"
#include "simulation/random_source.h"
#include "simulation/value_tally.h"

namespace coincidenze {
namespace {

// Below this many draws per thread, a thread costs more than it saves.
constexpr std::uint64_t kDrawsPerThread = std::uint64_t{1} << 18;
// Chunks per thread: enough that a thread on a busier core can fall behind without keeping the
// others waiting at the end.
constexpr std::uint64_t kChunksPerThread = 64;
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
  TallyChoice choice =
      !by_value     ? TallyChoice{TallyKind::hashed, HashedTally::bytes_for(plan.values, plan.k)}
      : plan.z == 2 ? TallyChoice{TallyKind::repeat, RepeatTally::bytes_for(plan.values, plan.k)}
                    : TallyChoice{TallyKind::direct, DirectTally::bytes_for(plan.values, plan.k)};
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

// The trials cut into chunks that the threads take in turn, so a slower core takes fewer.
struct ChunkQueue {
  std::uint64_t trials;
  std::uint64_t chunks;
  std::atomic<std::uint64_t> next{0};
};

// Runs chunks from the queue until none is left and returns their hits. The tally is the
// thread's own and carries on from one chunk to the next. The plan is taken by value so that
// the tally's stores cannot alias it.
template <typename Tally>
std::int32_t count_chunk_hits(ChunkQueue& queue, std::uint32_t seed, const TrialPlan plan) {
  Tally tally(plan.values, plan.k, plan.z);
  const AffineMap two_steps = steps_map(2);
  std::int32_t hits = 0;
  for (std::uint64_t chunk = queue.next++; chunk < queue.chunks; chunk = queue.next++) {
    const std::uint64_t first = queue.trials * chunk / queue.chunks;
    const std::uint64_t end = queue.trials * (chunk + 1) / queue.chunks;
    // Trial t starts t*K steps after the seed.
    std::uint64_t state = apply_map(steps_map(first * plan.k), seed);
    for (std::uint64_t trial = first; trial < end; ++trial) {
      hits += trial_hits(state, plan, two_steps, tally) ? 1 : 0;
      tally.next_trial();
      state = apply_map(plan.trial_map, state);
    }
  }
  return hits;
}

std::int32_t count_chunk_hits(TallyKind kind, ChunkQueue& queue, std::uint32_t seed,
                              const TrialPlan& plan) {
  switch (kind) {
    case TallyKind::repeat:
      return count_chunk_hits<RepeatTally>(queue, seed, plan);
    case TallyKind::direct:
      return count_chunk_hits<DirectTally>(queue, seed, plan);
    default:
      return count_chunk_hits<HashedTally>(queue, seed, plan);
  }
}

}  // namespace

std::optional<std::int32_t> settled_hits(const RunShape& shape) {
  if (shape.trials <= 0 || shape.k <= 0 || shape.n == -1 || shape.z > shape.k) {
    return 0;
  }
  if (shape.z <= 1) {
    return shape.trials;
  }
  const std::uint64_t values = value_range(shape.n);
  const bool pigeonhole = std::uint64_t(shape.k) > std::uint64_t(shape.z - 1) * values;
  if (values <= 1 || pigeonhole) {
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
  const std::uint32_t values = value_range(shape.n);
  const TrialPlan plan{k, static_cast<std::uint32_t>(shape.z), values, make_fast_remainder(values),
                       steps_map(k)};
  const TallyChoice tally = choose_tally(plan);
  if (tally.kind == TallyKind::too_large) {
    seed_generator(seed);
    return count_hits_by_sorting(shape, sample);
  }
  const auto trials = static_cast<std::uint64_t>(shape.trials);
  const std::uint64_t thread_count = std::clamp<std::uint64_t>(
      std::min<std::uint64_t>(
          {threads, trials * k / kDrawsPerThread, kTallyMemoryBudget / tally.bytes_per_thread}),
      1, trials);
  ChunkQueue queue{trials, std::min(trials, thread_count * kChunksPerThread)};
  std::vector<std::int32_t> thread_hits(thread_count, 0);
  {
    std::vector<std::jthread> helpers;
    for (std::uint64_t helper = 1; helper < thread_count; ++helper) {
      helpers.emplace_back(
          [&, helper] { thread_hits[helper] = count_chunk_hits(tally.kind, queue, seed, plan); });
    }
    thread_hits[0] = count_chunk_hits(tally.kind, queue, seed, plan);
  }  // joins the helpers
  std::int32_t hits = 0;
  for (const std::int32_t some : thread_hits) {
    hits += some;
  }
  return hits;
}

}  // namespace coincidenze
