#include "simulation/engine/hit_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <vector>

#include "simulation/core/instruction_targets.h"
#include "simulation/core/trial_plan.h"
#include "simulation/engine/engine_hooks.h"
#include "simulation/engine/path_race.h"
#include "simulation/engine/path_table.h"
#include "support/exact_probability.h"
#include "support/processors.h"
#include "support/resources.h"
#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

HitCount engine_count(std::uint32_t seed, const RunShape& shape, const EngineOptions& options) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  return count_hits(seed, shape, sample.data(), options);
}

// The program's own call, with every hook at its default.
std::int32_t hits_by_engine(std::uint32_t seed, const RunShape& shape, unsigned threads) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  return count_hits(seed, shape, sample.data(), threads);
}

// Whether a forced path counts this (unsettled) shape itself, by its row: its bounds and the
// instructions it needs (the tallies indexed by value are forced only where the budget holds
// them, which it does for every shape here).
bool forced_path_counts(EnginePath path, const RunShape& shape, const ProcessorFeatures& cpu) {
  const PathRow* row = row_of(path);
  return row != nullptr && row->counts(make_plan(shape)) && runs_on(row->needs, cpu);
}

std::string where(std::uint32_t seed, const RunShape& shape, EnginePath path, unsigned threads) {
  return describe(seed, shape) + " path " + std::string(path_name(path)) + " threads " +
         std::to_string(threads);
}

// Every path the shape allows, each on one to three threads that all count trials (a thread
// per draw is worth it here; prefix sorting runs on the calling thread alone), must find the
// sorting loop's count.
void expect_engine_matches_sorting(std::uint32_t seed, const RunShape& shape) {
  const std::int32_t expected = hits_by_sorting(seed, shape);
  const bool settled = settled_hits(shape).has_value();
  std::vector<EnginePath> paths = {
      EnginePath::automatic,      EnginePath::hashed_tally, EnginePath::replayed,
      EnginePath::trial_lanes,    EnginePath::bit_count,    EnginePath::packed_count,
      EnginePath::seen_bits,      EnginePath::packed_tally, EnginePath::pair_buckets,
      EnginePath::prefix_sorting, EnginePath::sorting_loop};
  if (value_range(shape.n) <= (1U << 20)) {  // a tally indexed by value fits the budget
    paths.push_back(EnginePath::direct_tally);
    paths.push_back(EnginePath::compact_tally);
    paths.push_back(EnginePath::narrow_tally);
    if (shape.z == 2) {
      paths.push_back(EnginePath::repeat_tally);
    }
  }
  for (const EnginePath path : paths) {
    // A forced path that does not count the shape hands it to the others, as the automatic
    // choice does: one thread checks that hand-over, the automatic runs check the threads. The
    // paths that count on one thread alone run once, offered three.
    const bool hands_over = path != EnginePath::automatic && !settled &&
                            !forced_path_counts(path, shape, processor_features());
    const bool single = path == EnginePath::prefix_sorting || path == EnginePath::sorting_loop;
    for (const unsigned threads : {1U, 2U, 3U}) {
      if ((hands_over && threads > 1) || (single && !hands_over && threads < 3)) {
        continue;
      }
      const HitCount count =
          engine_count(seed, shape, {.threads = threads, .draws_per_thread = 1, .path = path});
      const std::string at = where(seed, shape, path, threads);
      EXPECT_EQ(count.hits, expected) << at;
      if (!settled) {
        if (path != EnginePath::automatic) {
          EXPECT_EQ(count.path == path, forced_path_counts(path, shape, processor_features()))
              << at << " counted by " << path_name(count.path);
        }
        EXPECT_EQ(count.threads, single ? 1U : std::min<unsigned>(threads, shape.trials)) << at;
        EXPECT_EQ(count.spilled, 0) << at;
      }
    }
  }
}

TEST(CountHits, MatchesTheSortingLoopOnEdgeShapes) {
  const std::vector<RunShape> shapes = {
      {50, -1, 5, 2},  // the sentinel equals every draw: never a hit
      {50, -1, 5, 1},
      {50, kMinInt, 40, 2},  // draws are the raw outputs
      {50, kMinInt + 1, 40, 2},
      {50, -365, 23, 2},  // draws as for 365
      {50, -2, 9, 3},
      {50, 0, 4, 4},  // no steps at all
      {50, 0, 4, 5},
      {50, 1, 3, 3},
      {50, 2, 3, 2},  // pigeonhole boundary: K = (Z-1)*N + 1
      {50, 2, 2, 2},  // just below it
      {50, 3, 6, 3},
      {50, 3, 7, 3},
      {50, 365, 23, 0},  // Z <= 1
      {50, 365, 23, -4},
      {50, 365, 23, 1},
      {50, 365, 0, 2},  // no draws
      {50, 365, -3, 2},
      {50, 365, 1, 2},  // one draw
      {50, 365, 1, 1},
      {50, 365, 23, 24},  // Z > K
      {50, 365, 23, 23},  // only K equal draws would do
      {50, 2, 30, 30},
      {-5, 365, 23, 2},  // no trials
      {0, 365, 23, 2},
      {1, 365, 23, 2},
      {301, 6, 6, 3},
      {300, 365, 200, 2},
      {40, 2, 1000, 600},
      {40, 3, 807, 281},     // up to four values, long trials: counted a block of draws at a time
      {20, -4, 3000, 780},   // blocks after the first; most trials settle before their last draw
      {3, 4, 40000, 10020},  // hits found blocks deep
      {40, 1000000, 2000, 2},
      {40, 2147483647, 1000, 2},
      {30, 4194319, 4000, 2},  // pairs through the seen-bits filter, most trials with one
      {5, 100000, 100000, 3},
      {200, 65536, 700, 2},  // the largest value range with a direct tally by size alone
      {200, 65537, 700, 2},
      {200, 131072, 65536, 2},  // a direct tally because |N| is at most 2K
      // Z near K: the first 74 draws (944, 864) sorted may settle a trial, out of reach most
      // times; with two values, now and then neither out of reach nor a hit yet.
      {50, 1000, 300, 295},
      {50, 2, 1000, 560},
      {50, 3, 900, 500},
  };
  for (const std::uint32_t seed : {0U, 1U, 0x9630EBE3U}) {
    for (const RunShape& shape : shapes) {
      expect_engine_matches_sorting(seed, shape);
    }
  }
}

// Shapes that reach the edges of the kernels: K across the vector lanes' boundaries (8, 16, 24)
// and past the trial lanes' registers (32), every Z, two values and
// many, N negative. On one thread the 300 trials come in 64 chunks of about 5, which reach the
// kernels' trials taken side by side; on three, chunks of one or two trials run on every thread.
// The trial lanes run on each target; the other paths on the widest and on none.
TEST(CountHits, KernelsMatchTheSortingLoopAtTheirEdges) {
  const std::vector<std::int32_t> sizes = {2, 3, 6, 16, 17, 365, 2147483647, kMinInt, -365, -2};
  const std::vector<TestedProcessor> every_target = processors_to_test();
  const std::vector<TestedProcessor> widest_and_none = {every_target.front(), every_target.back()};
  for (std::int32_t k = 1; k <= 33; ++k) {
    for (std::int32_t z = 2; z <= k; ++z) {
      for (const std::int32_t n : sizes) {
        const RunShape shape{300, n, k, z};
        const std::uint32_t seed = static_cast<std::uint32_t>(k * 1000 + z);
        const std::int32_t expected = hits_by_sorting(seed, shape);
        for (const EnginePath path : {EnginePath::automatic, EnginePath::trial_lanes,
                                      EnginePath::bit_count, EnginePath::packed_count}) {
          for (const TestedProcessor& processor :
               path == EnginePath::trial_lanes ? every_target : widest_and_none) {
            // A forced path that does not count the shape would repeat the automatic run.
            if (path != EnginePath::automatic && !settled_hits(shape) &&
                !forced_path_counts(path, shape, processor.features)) {
              continue;
            }
            for (const unsigned threads : {1U, 3U}) {
              const HitCount count = engine_count(seed, shape,
                                                  {.threads = threads,
                                                   .draws_per_thread = 1,
                                                   .path = path,
                                                   .processor = processor.features});
              const std::string at = where(seed, shape, path, threads) + " " + processor.name;
              ASSERT_EQ(count.hits, expected) << at;
              if (path != EnginePath::automatic && !settled_hits(shape)) {
                ASSERT_EQ(count.path, path) << at;
              }
            }
          }
        }
      }
    }
  }
}

// The trial lanes at their bounds: K = 2, 3 and 31, 32, Z = 2 and 3 (compared in registers), 20
// and K (compared from memory), N on both sides of the 16-bit lanes' 65,536 and at the ends of
// the range. Beyond 32 draws the draws live in memory, in runs of 32 sorted in registers and then
// merged: K = 33 (a run of one), 64, 65, 100 and 128, the most (129 goes elsewhere). With 4,811
// trials, the chunks of one, two and three threads (about 75, 38 and 25 trials) hold whole
// groups of lanes (4 to 32 trials, by target) and a partial last one. On each target.
TEST(CountHits, TrialLanesMatchTheSortingLoopAtTheirBounds) {
  const std::vector<std::int32_t> sizes = {2, 3, 365, 65536, 65537, 2147483647, kMinInt, -365};
  for (const std::int32_t k : {2, 3, 31, 32, 33, 64, 65, 100, 128, 129}) {
    for (const std::int32_t z : {2, 3, 20, k}) {
      if (z > k || (z == k && k <= 3)) {
        continue;  // no such shape, or one already met
      }
      for (const std::int32_t n : sizes) {
        const RunShape shape{4811, n, k, z};
        const std::uint32_t seed = static_cast<std::uint32_t>(n) ^ static_cast<std::uint32_t>(k);
        const std::int32_t expected = hits_by_sorting(seed, shape);
        for (const TestedProcessor& processor : processors_to_test()) {
          for (const unsigned threads : {1U, 2U, 3U}) {
            const HitCount count = engine_count(seed, shape,
                                                {.threads = threads,
                                                 .draws_per_thread = 1,
                                                 .path = EnginePath::trial_lanes,
                                                 .processor = processor.features});
            const std::string at =
                where(seed, shape, EnginePath::trial_lanes, threads) + " " + processor.name;
            EXPECT_EQ(count.hits, expected) << at;
            if (!settled_hits(shape)) {
              EXPECT_EQ(count.path == EnginePath::trial_lanes,
                        forced_path_counts(EnginePath::trial_lanes, shape, processor.features))
                  << at << " counted by " << path_name(count.path);
            }
          }
        }
      }
    }
  }
}

TEST(CountHits, MatchesTheSortingLoopOnLongTrials) {
  // Trials that draw hundreds of thousands of distinct values before a hit, if any: they are
  // replayed in passes, from a first prefix up to all K draws, or tallied a block of draws at a
  // time; the blocks come from vector lanes or, on a processor without AVX-512, scalar chains.
  // One trial alone is counted by two threads as a pair.
  const std::vector<RunShape> shapes = {
      {3, 2147483647, 400'000, 3},  // about 2.7 million draws to a triple: rarely a hit
      {4, 1 << 30, 300'000, 2},     // a pair within about 41,000 draws
      {40, 1 << 30, 40'000, 2},     // about half the trials find a pair, the tally grown 4 times
      {2, 2147483647, 600'000, 5},  // no hit, every prefix looked at
      {3, -2147483647 - 1, 500'000, 3},
      {1, 2147483647, 900'000, 3},        // one trial, counted by two threads as a pair
      {1, 2147483647, 3'000'000, 3},      // the same, the caller's room past a large-page boundary
      {30, 3, 2000, 680},                 // the packed tally, a block of draws at a time
      {2, 2147483647, 400'000, 399'990},  // out of reach after a few dozen draws
  };
  for (const RunShape& shape : shapes) {
    const std::int32_t expected = hits_by_sorting(77, shape);
    for (const ProcessorFeatures& processor : {processor_features(), ProcessorFeatures{}}) {
      for (const unsigned threads : {1U, 2U}) {
        const HitCount count = engine_count(
            77, shape, {.threads = threads, .draws_per_thread = 1, .processor = processor});
        const std::string at = describe(77, shape) + " threads " + std::to_string(threads) +
                               (processor.avx512_bw ? " avx512" : " portable");
        EXPECT_EQ(count.hits, expected) << at;
        EXPECT_EQ(count.threads, std::min<unsigned>(threads, shape.trials)) << at;
      }
    }
    const HitCount sorted = engine_count(77, shape, {.path = EnginePath::prefix_sorting});
    EXPECT_EQ(sorted.hits, expected) << describe(77, shape) << " prefix sorting";
  }
}

// Two values and Z = (K + 64 + r) / 2: the reach prefix, 2(K - Z) + 64 draws, leaves r = 0, 1
// and 2 draws of the trial. A trial is out of reach when its largest count in the prefix plus
// the draws left falls short of Z, so a prefix sorted one draw short counts one fewer now and
// then and settles a trial that its last draws make a hit (about one trial in a thousand here).
// Every path that sorts a reach prefix first (the tallies a block of draws at a time, the replay,
// prefix sorting) must count as the sorting loop does.
TEST(CountHits, SettlesTrialsByTheirReachPrefixAsTheSortingLoopDoes) {
  const std::vector<RunShape> shapes = {{12'000, 2, 1024, 544},   // r = 0: nothing left to draw
                                        {12'000, 2, 1025, 545},   // r = 1
                                        {12'000, 2, 1026, 546}};  // r = 2
  const std::vector<EnginePath> paths = {EnginePath::packed_tally,  EnginePath::compact_tally,
                                         EnginePath::narrow_tally,  EnginePath::direct_tally,
                                         EnginePath::hashed_tally,  EnginePath::replayed,
                                         EnginePath::prefix_sorting};
  for (const RunShape& shape : shapes) {
    const TrialPlan plan = make_plan(shape);
    ASSERT_EQ(plan.k - reach_prefix(plan), static_cast<std::uint32_t>(shape.k - 1024))
        << describe(0, shape);
    const std::uint32_t seed = 7;
    const std::int32_t expected = hits_by_sorting(seed, shape);
    for (const EnginePath path : paths) {
      if (!forced_path_counts(path, shape, processor_features())) {
        continue;
      }
      const HitCount count =
          engine_count(seed, shape, {.threads = 2, .draws_per_thread = 1, .path = path});
      EXPECT_EQ(count.hits, expected) << where(seed, shape, path, 2);
      EXPECT_EQ(count.path, path) << where(seed, shape, path, 2);
    }
  }
}

// One trial shared by a pair, whose halves of the sample buffer differ by one entry (50,001 and
// 50,002): Z from where the reach prefix fits neither half to where it fits both, through the
// Z at which it fits one alone. There one side once settled the trial while the other waited for
// ever (this runs under a time limit).
TEST(CountHits, SharesOneTrialAsAPairWhereTheReachPrefixFitsOneHalf) {
  for (const std::int32_t z : {50'000, 75'000, 75'033, 75'034, 75'035, 100'000}) {
    const RunShape shape{1, 2147483647, 100'003, z};
    for (const EnginePath path : {EnginePath::automatic, EnginePath::replayed}) {
      const std::uint32_t seed = 11;
      const HitCount count =
          engine_count(seed, shape, {.threads = 2, .draws_per_thread = 1, .path = path});
      EXPECT_EQ(count.hits, hits_by_sorting(seed, shape)) << where(seed, shape, path, 2);
      EXPECT_EQ(count.spilled, 0) << where(seed, shape, path, 2);
    }
  }
}

// Refuses the Nth request of one kind and grants all others.
class RefuseNth : public ResourceGate {
 public:
  RefuseNth(int allocation, int thread) : allocation_(allocation), thread_(thread) {}
  bool may_allocate(std::size_t /*bytes*/) override { return ++allocations_ != allocation_; }
  bool may_start_thread() override { return ++threads_ != thread_; }
  int allocations() const { return allocations_; }

 private:
  int allocation_;
  int thread_;
  std::atomic<int> allocations_{0};
  std::atomic<int> threads_{0};
};

// Refuses every thread start, and counts the requests.
class RefuseThreads : public ResourceGate {
 public:
  bool may_start_thread() override {
    ++asked_;
    return false;
  }
  int asked() const { return asked_; }

 private:
  std::atomic<int> asked_{0};
};

TEST(CountHits, KeepsTheCountWhenAnyOneAllocationOrThreadIsRefused) {
  const std::vector<RunShape> shapes = {
      {300, 365, 23, 2}, {300, 365, 23, 3}, {100, 1'000'000, 2000, 2}, {3, 1 << 30, 300'000, 2}};
  for (const RunShape& shape : shapes) {
    const std::int32_t expected = hits_by_sorting(5, shape);
    RefuseNth count_them(0, 0);
    engine_count(5, shape, {.threads = 3, .draws_per_thread = 1, .gate = &count_them});
    for (int refused = 1; refused <= count_them.allocations(); ++refused) {
      RefuseNth gate(refused, 0);
      const HitCount count =
          engine_count(5, shape, {.threads = 3, .draws_per_thread = 1, .gate = &gate});
      EXPECT_EQ(count.hits, expected) << describe(5, shape) << " allocation " << refused;
    }
    for (int refused = 1; refused <= 2; ++refused) {
      RefuseNth gate(0, refused);
      const HitCount count =
          engine_count(5, shape, {.threads = 3, .draws_per_thread = 1, .gate = &gate});
      EXPECT_EQ(count.hits, expected) << describe(5, shape) << " thread " << refused;
      // A refused start leaves the threads before it: the calling one and refused-1 helpers.
      EXPECT_EQ(count.threads, static_cast<unsigned>(refused)) << describe(5, shape);
    }
  }
}

TEST(CountHits, ReportsOneThreadWhenNoThreadMayStart) {
  // Shapes that want three threads, on every path that can serve them.
  const std::vector<RunShape> shapes = {
      {300, 365, 23, 2}, {300, 2, 1000, 600}, {100, 1'000'000, 2000, 2}, {3, 1 << 30, 300'000, 2}};
  for (const RunShape& shape : shapes) {
    const std::int32_t expected = hits_by_sorting(8, shape);
    for (const EnginePath path :
         {EnginePath::automatic, EnginePath::hashed_tally, EnginePath::replayed}) {
      RefuseThreads gate;
      const HitCount count = engine_count(
          8, shape, {.threads = 3, .draws_per_thread = 1, .path = path, .gate = &gate});
      const std::string at = where(8, shape, path, 3);
      EXPECT_EQ(count.hits, expected) << at;
      EXPECT_EQ(count.threads, 1U) << at;
      EXPECT_EQ(gate.asked(), 1) << at;  // the first refusal ends the starts
    }
  }
}

TEST(CountHits, CountsALoneTrialOnOneThreadWhenItsHelperIsRefused) {
  // A trial that two threads would count as a pair, with and without a hit.
  for (const RunShape& shape :
       {RunShape{1, 2147483647, 900'000, 3}, RunShape{1, 1 << 24, 900'000, 3}}) {
    for (const std::uint32_t seed : {1U, 2U}) {
      RefuseThreads gate;
      const HitCount count = engine_count(
          seed, shape,
          {.threads = 2, .draws_per_thread = 1, .path = EnginePath::replayed, .gate = &gate});
      EXPECT_EQ(count.hits, hits_by_sorting(seed, shape)) << describe(seed, shape);
      EXPECT_EQ(gate.asked(), 1) << describe(seed, shape);
    }
  }
}

// With no memory at all, a kernel still counts (it needs none), and otherwise prefix sorting.
TEST(CountHits, CountsWithoutMemoryOnAKernelOrByPrefixSorting) {
  RefuseMemory gate;
  struct Case {
    RunShape shape;
    ProcessorFeatures processor;
    EnginePath path;
  };
  const ProcessorFeatures here = processor_features();
  const std::vector<Case> cases = {
      {{50, 365, 23, 2}, ProcessorFeatures{}, EnginePath::prefix_sorting},
      {{50, 6, 6, 3}, ProcessorFeatures{}, EnginePath::packed_count},
      {{4, 2147483647, 300'000, 3}, here, EnginePath::prefix_sorting},
      {{1, 2147483647, 1 << 20, 2}, here, EnginePath::prefix_sorting},
  };
  std::vector<Case> all = cases;
  if (runs_on(InstructionSet::vector_lanes, here)) {
    all.push_back({{50, 365, 23, 2}, here, EnginePath::trial_lanes});
  }
  for (const Case& c : all) {
    const HitCount count =
        engine_count(9, c.shape, {.threads = 2, .processor = c.processor, .gate = &gate});
    EXPECT_EQ(count.hits, hits_by_sorting(9, c.shape)) << describe(9, c.shape);
    EXPECT_EQ(path_name(count.path), path_name(c.path)) << describe(9, c.shape);
  }
}

TEST(CountHits, SpillsTrialsATallyCannotHoldAndStillCountsThemExactly) {
  // Each trial draws up to 20,000 distinct values; a budget far below the 512 KiB their table
  // needs makes the tallies stop part way. The spilled trials are replayed where the budget
  // leaves room for that, and sorted on the sample buffer where it does not.
  const RunShape shape{30, 2147483647, 20'000, 3};
  const std::int32_t expected = hits_by_sorting(3, shape);
  for (const std::size_t budget : {std::size_t{100} << 10, std::size_t{300} << 10}) {
    for (const unsigned threads : {1U, 2U}) {
      const HitCount count = engine_count(3, shape,
                                          {.threads = threads,
                                           .draws_per_thread = 1,
                                           .memory_budget = budget,
                                           .path = EnginePath::hashed_tally});
      EXPECT_EQ(count.hits, expected) << "budget " << budget << " threads " << threads;
      EXPECT_EQ(count.path, EnginePath::hashed_tally);
      EXPECT_GT(count.spilled, 0) << "budget " << budget << " threads " << threads;
    }
  }
  // Two values and K = 200,000: each value range holds about 100,000 draws, more than a
  // replaying thread's 65,536 entries of scratch, so every trial is sorted instead.
  const RunShape crowded{3, 2, 200'000, 100'300};
  const HitCount count = engine_count(
      3, crowded, {.threads = 2, .memory_budget = 1 << 20, .path = EnginePath::replayed});
  EXPECT_EQ(count.hits, hits_by_sorting(3, crowded));
  EXPECT_EQ(count.spilled, 3);
}

// Trials so long that a thread's share of the budget would replay each prefix in more than four
// passes are replayed one at a time, each by a pair of threads in the two halves of the sample
// buffer: one seat takes every trial, and the counts stay the sorting loop's.
TEST(CountHits, ReplaysTrialsTooLongForTheBudgetOneAtATimeInTheSampleBuffer) {
  const RunShape shape{3, 2147483647, 600'000, 3};
  const HitCount count = engine_count(5, shape,
                                      {.threads = 2,
                                       .draws_per_thread = 1,
                                       .memory_budget = 4 << 20,
                                       .path = EnginePath::replayed});
  EXPECT_EQ(count.hits, hits_by_sorting(5, shape));
  EXPECT_EQ(count.path, EnginePath::replayed);
  EXPECT_EQ(count.threads, 1U);
  EXPECT_EQ(count.spilled, 0);
}

TEST(CountHits, MatchesTheSortingLoopOnRandomShapes) {
  std::mt19937 shapes(20261215);
  const auto pick = [&shapes](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(shapes);
  };
  for (int round = 0; round < 300; ++round) {
    const std::int32_t k = pick(0, 120);
    const std::vector<std::int32_t> some_n = {pick(-3, 3),     pick(2, 40),
                                              pick(20, 400),   pick(1000, 1 << 20),
                                              pick(-1000, -2), pick(1 << 20, 2147483647)};
    const RunShape shape{pick(-2, 60), some_n[static_cast<std::size_t>(pick(0, 5))], k,
                         pick(-1, 6)};
    expect_engine_matches_sorting(static_cast<std::uint32_t>(pick(kMinInt, 2147483647)), shape);
  }
}

TEST(ExactProbability, AgreesWithPublishedValues) {
  struct Case {
    int k;
    int z;
    double probability;
  };
  const std::vector<Case> cases = {{23, 2, 0.507297234324},
                                   {88, 3, 0.511065110625},
                                   {187, 4, 0.502685373189},
                                   {313, 5, 0.501070475849},
                                   {1181, 10, 0.500931161057}};
  for (const Case& c : cases) {
    EXPECT_NEAR(exact_probability(365, c.k, c.z), c.probability, 1e-10) << c.k << " " << c.z;
  }
}

TEST(CountHits, EstimatesLieWithinFourStandardErrorsOfTheExactProbability) {
  struct Case {
    int n;
    int k;
    int z;
  };
  const std::vector<Case> cases = {{365, 23, 2},   {365, 88, 3},  {365, 23, 3}, {6, 6, 3},
                                   {2, 1000, 520}, {1000, 40, 2}, {50, 120, 5}};
  constexpr std::int32_t kTrials = 200000;
  for (const Case& c : cases) {
    const double p = exact_probability(c.n, c.k, c.z);
    const double standard_error = std::sqrt(p * (1 - p) / kTrials);
    const std::int32_t hits = hits_by_engine(12345, {kTrials, c.n, c.k, c.z}, 2);
    EXPECT_NEAR(static_cast<double>(hits) / kTrials, p, 4 * standard_error)
        << c.n << " " << c.k << " " << c.z;
  }
}

// Gives each path a fixed cost, so that the race's winner is the test's to choose; the slice
// still runs, so that its trials count.
class FixedCosts : public CostMeter {
 public:
  explicit FixedCosts(EnginePath cheapest) : cheapest_(cheapest) {}
  double seconds(EnginePath path, Slice slice) override {
    slice.run(slice.context);
    ++slices_;
    return path == cheapest_ ? 1e-6 : 1e-3;
  }
  int slices() const { return slices_; }

 private:
  EnginePath cheapest_;
  int slices_ = 0;
};

// The candidates race on the first trials and the cheapest counts the rest; every raced trial
// counts, so the total is the sorting loop's whoever wins. A candidate whose memory is refused
// drops out of the race.
TEST(CountHits, RacesTheCandidatesAndKeepsTheCheapestWithTheExactCount) {
  using enum EnginePath;
  // Portable candidates: packed_count, packed_tally, compact_tally (which alone needs memory).
  const RunShape shape{800'000, 6, 6, 3};
  const std::int32_t expected = hits_by_sorting(31, shape);
  struct Case {
    EnginePath cheapest;
    bool refuse_memory;
    EnginePath winner;
  };
  for (const Case c :
       {Case{compact_tally, false, compact_tally}, Case{packed_count, false, packed_count},
        Case{packed_tally, false, packed_tally}, Case{compact_tally, true, packed_count}}) {
    FixedCosts meter(c.cheapest);
    RefuseMemory refuse;
    for (const unsigned threads : {1U, 2U}) {
      const HitCount count = engine_count(31, shape,
                                          {.threads = threads,
                                           .processor = ProcessorFeatures{},
                                           .gate = c.refuse_memory ? &refuse : nullptr,
                                           .race_from_draws = 1,
                                           .meter = &meter});
      const std::string at = where(31, shape, c.cheapest, threads);
      EXPECT_EQ(count.hits, expected) << at;
      EXPECT_EQ(path_name(count.path), path_name(c.winner)) << at;
      EXPECT_GT(count.raced, 0U) << at;
    }
    EXPECT_GT(meter.slices(), 0);
  }
  // A forced path and a short run are not raced.
  FixedCosts meter(compact_tally);
  EXPECT_EQ(
      engine_count(31, shape, {.path = packed_count, .race_from_draws = 1, .meter = &meter}).raced,
      0U);
  EXPECT_EQ(engine_count(31, {1000, 6, 6, 3}, {.race_from_draws = 1, .meter = &meter}).raced, 0U);
  EXPECT_EQ(meter.slices(), 0);
}

// The trial lanes count with the widest target the processor runs, raced or forced, and the
// count names it; on a processor with no target they do not count.
TEST(CountHits, TrialLanesCountWithTheWidestTargetTheProcessorRuns) {
  const RunShape shape{100'000, 365, 23, 2};
  const std::int32_t expected = hits_by_sorting(3, shape);
  for (const TestedProcessor& processor : processors_to_test()) {
    for (const EnginePath path : {EnginePath::automatic, EnginePath::trial_lanes}) {
      FixedCosts meter(EnginePath::trial_lanes);
      const HitCount count = engine_count(3, shape,
                                          {.threads = 2,
                                           .path = path,
                                           .processor = processor.features,
                                           .race_from_draws = 1,
                                           .meter = &meter});
      const std::string at = where(3, shape, path, 2) + " " + processor.name;
      EXPECT_EQ(count.hits, expected) << at;
      EXPECT_EQ(count.target ? std::string(target_name(*count.target)) : "PORTABLE", processor.name)
          << at;
      EXPECT_EQ(count.path == EnginePath::trial_lanes, count.target.has_value()) << at;
    }
  }
}

// What the progress hook was told, in the order of the calls.
struct ProgressCalls {
  std::mutex mutex;
  std::vector<std::uint64_t> done;
  std::vector<std::uint64_t> trials;
};
ProgressCalls progress_calls;

void record_progress(std::uint64_t done, std::uint64_t trials) {
  const std::lock_guard lock(progress_calls.mutex);
  progress_calls.done.push_back(done);
  progress_calls.trials.push_back(trials);
}

TEST(CountHits, ReportsTrialsDoneAtChunkEndsUpToTheRunsTrials) {
  // Short trials raced and in many chunks, long ones replayed, one trial alone, and the sorting
  // loop; on one thread the calls come in order, on three only the totals do.
  const std::vector<RunShape> shapes = {
      {200'000, 365, 23, 2}, {5, 1 << 30, 300'000, 2}, {1, 1 << 30, 300'000, 3}, {700, 6, 6, 3}};
  for (const RunShape& shape : shapes) {
    const std::int32_t expected = engine_count(17, shape, {.threads = 1}).hits;
    for (const unsigned threads : {1U, 3U}) {
      for (const EnginePath path : {EnginePath::automatic, EnginePath::sorting_loop}) {
        progress_calls.done.clear();
        progress_calls.trials.clear();
        RunProgress progress;
        progress.reached = record_progress;
        const HitCount count = engine_count(17, shape,
                                            {.threads = threads,
                                             .draws_per_thread = 1000,
                                             .path = path,
                                             .race_from_draws = 1000,
                                             .progress = &progress});
        const std::string at = where(17, shape, path, threads);
        const auto trials = static_cast<std::uint64_t>(shape.trials);
        EXPECT_EQ(count.hits, expected) << at;
        EXPECT_EQ(progress.trials_done.load(), trials) << at;
        ASSERT_FALSE(progress_calls.done.empty()) << at;
        EXPECT_EQ(*std::max_element(progress_calls.done.begin(), progress_calls.done.end()), trials)
            << at;
        for (std::size_t call = 0; call < progress_calls.done.size(); ++call) {
          EXPECT_EQ(progress_calls.trials[call], trials) << at;
          if (threads == 1 && call > 0) {
            EXPECT_GT(progress_calls.done[call], progress_calls.done[call - 1]) << at;
          }
        }
        if (threads == 1 && shape.trials > 1000) {  // a long run is told of many chunks
          EXPECT_GE(progress_calls.done.size(), 32U) << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace coincidenze
