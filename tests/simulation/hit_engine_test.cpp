#include "simulation/hit_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "simulation/conflict_kernel.h"
#include "simulation/path_choice.h"
#include "simulation/random_source.h"
#include "simulation/trial_loop.h"

namespace coincidenze {
namespace {

// The oracle: the sorting loop from a freshly seeded generator.
std::int32_t hits_by_sorting(std::uint32_t seed, const RunShape& shape) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  seed_generator(seed);
  return count_hits_by_sorting(shape, sample.data());
}

HitCount engine_count(std::uint32_t seed, const RunShape& shape, const EngineOptions& options) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  return count_hits(seed, shape, sample.data(), options);
}

std::int32_t hits_by_engine(std::uint32_t seed, const RunShape& shape, unsigned threads) {
  return engine_count(seed, shape, {.threads = threads}).hits;
}

std::string describe(std::uint32_t seed, const RunShape& shape) {
  return "seed " + std::to_string(seed) + " trials " + std::to_string(shape.trials) + " N " +
         std::to_string(shape.n) + " K " + std::to_string(shape.k) + " Z " +
         std::to_string(shape.z);
}

// Whether a forced path comes first for this (unsettled) shape on this processor: the kernels
// need their shape, and the vector one its instructions.
bool forced_path_runs(EnginePath path, const RunShape& shape) {
  return choose_paths(make_plan(shape), path, processor_features()).paths[0] == path;
}

// Every path the shape allows, each on one to three threads that all count trials (a thread
// per draw is worth it here; prefix sorting runs on the calling thread alone), must find the
// sorting loop's count.
void expect_engine_matches_sorting(std::uint32_t seed, const RunShape& shape) {
  const std::int32_t expected = hits_by_sorting(seed, shape);
  const bool settled = settled_hits(shape).has_value();
  std::vector<EnginePath> paths = {EnginePath::automatic, EnginePath::hashed_tally,
                                   EnginePath::replayed,  EnginePath::conflict_vector,
                                   EnginePath::bit_count, EnginePath::packed_count,
                                   EnginePath::seen_bits, EnginePath::prefix_sorting};
  if (value_range(shape.n) <= (1U << 20)) {  // a tally indexed by value fits the budget
    paths.push_back(EnginePath::direct_tally);
    if (shape.z == 2) {
      paths.push_back(EnginePath::repeat_tally);
    }
  }
  for (const EnginePath path : paths) {
    for (const unsigned threads : {1U, 2U, 3U}) {
      const HitCount count =
          engine_count(seed, shape, {.threads = threads, .draws_per_thread = 1, .path = path});
      const std::string where = describe(seed, shape) + " path " +
                                std::to_string(static_cast<int>(path)) + " threads " +
                                std::to_string(threads);
      EXPECT_EQ(count.hits, expected) << where;
      if (!settled) {
        if (path != EnginePath::automatic && forced_path_runs(path, shape)) {
          EXPECT_EQ(count.path, path) << where;
        }
        const unsigned expected_threads =
            path == EnginePath::prefix_sorting ? 1 : std::min<unsigned>(threads, shape.trials);
        EXPECT_EQ(count.threads, expected_threads) << where;
        EXPECT_EQ(count.spilled, 0) << where;
      }
    }
  }
}

constexpr std::int32_t kMinInt = -2147483647 - 1;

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
      {40, 1000000, 2000, 2},
      {40, 2147483647, 1000, 2},
      {5, 100000, 100000, 3},
      {200, 65536, 700, 2},  // the largest value range with a direct tally by size alone
      {200, 65537, 700, 2},
      {200, 131072, 65536, 2},  // a direct tally because |N| is at most 2K
  };
  for (const std::uint32_t seed : {0U, 1U, 0x9630EBE3U}) {
    for (const RunShape& shape : shapes) {
      expect_engine_matches_sorting(seed, shape);
    }
  }
}

// Shapes that reach the edges of the kernels: K across the vector lanes' boundaries (8, 16, 24)
// and past the conflict kernel's 24, every Z, two values and many, N negative. On one thread the
// 300 trials come in 64 chunks of about 5, which reach the kernels' trials taken side by side;
// on three, chunks of one or two trials run on every thread.
TEST(CountHits, KernelsMatchTheSortingLoopAtTheirEdges) {
  const std::vector<std::int32_t> sizes = {2, 3, 6, 16, 17, 365, 2147483647, kMinInt, -365, -2};
  const std::vector<ProcessorFeatures> processors = {processor_features(), ProcessorFeatures{}};
  for (std::int32_t k = 1; k <= 33; ++k) {
    for (std::int32_t z = 2; z <= k; ++z) {
      for (const std::int32_t n : sizes) {
        const RunShape shape{300, n, k, z};
        const std::uint32_t seed = static_cast<std::uint32_t>(k * 1000 + z);
        const std::int32_t expected = hits_by_sorting(seed, shape);
        for (const EnginePath path : {EnginePath::automatic, EnginePath::conflict_vector,
                                      EnginePath::bit_count, EnginePath::packed_count}) {
          for (const ProcessorFeatures& processor : processors) {
            for (const unsigned threads : {1U, 3U}) {
              const HitCount count = engine_count(seed, shape,
                                                  {.threads = threads,
                                                   .draws_per_thread = 1,
                                                   .path = path,
                                                   .processor = processor});
              ASSERT_EQ(count.hits, expected)
                  << describe(seed, shape) << " path " << static_cast<int>(path)
                  << (processor.avx512_conflict ? " avx512" : " portable") << " threads "
                  << threads;
            }
          }
        }
      }
    }
  }
}

TEST(ConflictKernel, VectorRemainderAgreesWithPlainRemainder) {
  if (!processor_features().avx512_conflict) {
    GTEST_SKIP() << "this processor has no AVX-512 conflict detection";
  }
  // Both ends of the outputs in full, and a dense sample between them.
  std::vector<std::uint32_t> outputs;
  constexpr std::uint32_t kEnd = 1U << 20;
  for (std::uint32_t r = 0; r < kEnd; ++r) {
    outputs.push_back(r);
    outputs.push_back(2147483647U - r);
  }
  for (std::uint32_t r = kEnd; r < 2147483648U - kEnd; r += 1009) {
    outputs.push_back(r);
  }
  outputs.resize(outputs.size() / 8 * 8);
  std::vector<std::uint32_t> draws(outputs.size());
  for (const std::int32_t n : {2, 3, 6, 7, 16, 17, 365, 100000, 1000000, 1000003, (1 << 30) - 1,
                               (1 << 30) + 1, 2147483647, kMinInt}) {
    const ConflictKernel kernel(make_plan({1, n, 2, 2}));
    kernel.remainders(outputs.data(), draws.data(), outputs.size());
    const std::uint32_t values = value_range(n);
    for (std::size_t index = 0; index < outputs.size(); ++index) {
      ASSERT_EQ(draws[index], outputs[index] % values) << "r " << outputs[index] << " N " << n;
    }
  }
}

TEST(CountHits, MatchesTheSortingLoopOnLongTrials) {
  // Trials that draw hundreds of thousands of distinct values before a hit, if any: they are
  // replayed in passes, from a first prefix up to all K draws.
  const std::vector<RunShape> shapes = {
      {3, 2147483647, 400'000, 3},  // about 2.7 million draws to a triple: rarely a hit
      {4, 1 << 30, 300'000, 2},     // a pair within about 41,000 draws
      {40, 1 << 30, 40'000, 2},     // about half the trials find a pair, the tally grown 4 times
      {2, 2147483647, 600'000, 5},  // no hit, every prefix looked at
      {3, -2147483647 - 1, 500'000, 3},
  };
  for (const RunShape& shape : shapes) {
    const std::int32_t expected = hits_by_sorting(77, shape);
    for (const unsigned threads : {1U, 2U}) {
      const HitCount count = engine_count(77, shape, {.threads = threads, .draws_per_thread = 1});
      EXPECT_EQ(count.hits, expected) << describe(77, shape) << " threads " << threads;
      EXPECT_EQ(count.threads, threads) << describe(77, shape);
    }
    const HitCount sorted = engine_count(77, shape, {.path = EnginePath::prefix_sorting});
    EXPECT_EQ(sorted.hits, expected) << describe(77, shape) << " prefix sorting";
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

// Refuses every allocation.
class RefuseMemory : public ResourceGate {
 public:
  bool may_allocate(std::size_t /*bytes*/) override { return false; }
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
      const std::string where = describe(8, shape) + " path " + std::to_string(int(path));
      EXPECT_EQ(count.hits, expected) << where;
      EXPECT_EQ(count.threads, 1U) << where;
      EXPECT_EQ(gate.asked(), 1) << where;  // the first refusal ends the starts
    }
  }
}

TEST(CountHits, FallsBackToPrefixSortingWhenNoMemoryAtAllIsGranted) {
  RefuseMemory gate;
  for (const RunShape shape : {RunShape{50, 365, 23, 2}, RunShape{4, 2147483647, 300'000, 3},
                               RunShape{1, 2147483647, 1 << 20, 2}}) {
    const HitCount count = engine_count(9, shape, {.threads = 2, .gate = &gate});
    EXPECT_EQ(count.hits, hits_by_sorting(9, shape)) << describe(9, shape);
    EXPECT_EQ(count.path, EnginePath::prefix_sorting) << describe(9, shape);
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

TEST(SettledHits, AnswersWithoutDrawingOnlyWhenTheShapeDecides) {
  struct Case {
    RunShape shape;
    std::optional<std::int32_t> hits;
  };
  const std::vector<Case> cases = {
      {{10, 365, 0, 2}, 0},
      {{10, 365, -1, 2}, 0},
      {{-3, 365, 23, 2}, 0},
      {{10, -1, 23, 0}, 0},
      {{10, 365, 23, 1}, 10},
      {{10, 365, 23, -7}, 10},
      {{10, 365, 23, 24}, 0},
      {{10, 0, 23, 23}, 10},
      {{10, -2, 3, 2}, 10},
      {{10, 365, 366, 2}, 10},
      {{10, 365, 365, 2}, std::nullopt},
      {{10, 365, 23, 2}, std::nullopt},
      {{10, kMinInt, 5, 2}, std::nullopt},
      {{10, 2147483647, 2147483647, 2}, std::nullopt},
      {{10, 365, 23, kMinInt}, 10},  // Z - 1 would overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settled_hits(c.shape), c.hits) << describe(0, c.shape);
  }
}

// The probability that K draws from N equally likely values hold some value at least Z times:
// 1 - q_N(K), where q_n(k), the chance that k draws among n values hold none Z times, obeys
// q_n(k) = sum over j = 0 .. min(k, Z-1) of Binomial(k, 1/n)(j) * q_(n-1)(k-j), q_0(0) = 1.
double exact_probability(int n, int k, int z) {
  std::vector<double> q(static_cast<std::size_t>(k) + 1, 0.0);
  q[0] = 1.0;
  for (int values = 1; values <= n; ++values) {
    const double p = 1.0 / values;
    std::vector<double> next(q.size(), 0.0);
    for (int draws = 0; draws <= k; ++draws) {
      for (int j = 0; j <= std::min(draws, z - 1); ++j) {
        const double log_binomial = std::lgamma(draws + 1.0) - std::lgamma(j + 1.0) -
                                    std::lgamma(draws - j + 1.0) + j * std::log(p) +
                                    (draws - j) * std::log1p(-p);
        next[static_cast<std::size_t>(draws)] +=
            (values == 1 ? (j == draws ? 1.0 : 0.0) : std::exp(log_binomial)) *
            q[static_cast<std::size_t>(draws - j)];
      }
    }
    q = std::move(next);
  }
  return 1.0 - q[static_cast<std::size_t>(k)];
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

}  // namespace
}  // namespace coincidenze
