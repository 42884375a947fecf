#include "simulation/tallies/replayed_trial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "simulation/kernels/trial_lanes/lanes_targets.h"
#include "support/resources.h"
#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

// The trial as two threads count it together, side 1 on a thread of its own; both sides must
// give the same answer.
std::optional<bool> pair_answer(ReplayScratch& side0, ReplayScratch& side1, std::uint32_t seed,
                                const TrialPlan& plan) {
  ReplayPair pair(side0, side1);
  std::optional<bool> side1_hits;
  std::thread helper([&] { side1_hits = pair.trial_hits(1, seed, plan); });
  const std::optional<bool> side0_hits = pair.trial_hits(0, seed, plan);
  helper.join();
  EXPECT_EQ(side0_hits, side1_hits) << "the two sides of a pair disagree";
  return side0_hits;
}

// The trial as two threads count it together, each with a room of `entries` draws.
std::optional<bool> pair_hits(std::uint32_t seed, const TrialPlan& plan, std::uint32_t entries,
                              DrawStepping stepping) {
  EngineResources resources = unlimited();
  ReplayScratch side0(resources, plan, entries, stepping);
  ReplayScratch side1(resources, plan, entries, stepping);
  EXPECT_TRUE(side0.made() && side1.made());
  return pair_answer(side0, side1, seed, plan);
}

// The trial as two threads count it together in rooms of `entries0` and `entries1` draws, lent
// as the engine lends the halves of its sample buffer.
std::optional<bool> pair_hits_in_rooms(std::uint32_t seed, const TrialPlan& plan,
                                       std::uint32_t entries0, std::uint32_t entries1) {
  std::vector<std::uint32_t> room0(entries0);
  std::vector<std::uint32_t> room1(entries1);
  EngineResources resources = unlimited();
  ReplayScratch side0(resources, plan, room0, DrawStepping{});
  ReplayScratch side1(resources, plan, room1, DrawStepping{});
  EXPECT_TRUE(side0.made() && side1.made());
  return pair_answer(side0, side1, seed, plan);
}

// Every decision that ends a side's work must be the other side's too, whatever the two rooms:
// equal, unequal either way (as the engine's halves of its sample buffer are), or one of them
// too small for a side's share of a pass. Z runs across where the reach prefix, 2(K - Z) + 64
// draws, fits one room and not the other: when each side sorted it in its own room, one side
// settled the trial alone there and the other waited for ever (these run under a time limit).
// Here each must answer what sorting finds.
TEST(ReplayPair, AnswersAsSortingWhateverTheTwoRooms) {
  constexpr std::int32_t kDraws = 100'003;
  // Rooms of the engine's halves (50,001 and 50,002), equal, and one too small.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> rooms = {
      {50'001, 50'002}, {50'002, 50'001}, {50'002, 50'002}, {100'003, 20'000}, {20'000, 100'003}};
  // Z whose reach prefix is each length: L = 2(K - Z) + 64.
  const auto z_for_prefix = [](std::int32_t length) { return kDraws - (length - 64) / 2; };
  std::vector<RunShape> shapes;
  // Prefixes of the smaller engine room and one more (where one side alone once settled the trial
  // and the other waited), twice a room and a draw either side, 40,002 and 40,004 (a half of
  // 20,001 and 20,002 against a room of 20,000), and Z = K.
  for (const std::int32_t length :
       {50'002, 50'004, 100'000, 100'002, 100'004, 40'002, 40'004, 40'000}) {
    shapes.push_back({1, 2147483647, kDraws, z_for_prefix(length)});
  }
  shapes.push_back({1, 2147483647, kDraws, kDraws});
  // Two values: the prefix holds a hit, leaves every value out of reach, or settles nothing. All
  // the draws of a side share one range, so only rooms that hold a side's half serve.
  for (const std::int32_t z : {50'180, 50'250, 50'400}) {
    shapes.push_back({1, 2, kDraws, z});
  }
  for (const RunShape& shape : shapes) {
    const TrialPlan plan = make_plan(shape);
    for (const std::uint32_t seed : {1U, 2U}) {
      const bool expected = hits_by_sorting(seed, shape) == 1;
      for (const auto& [entries0, entries1] : rooms) {
        if (shape.n == 2 && (entries0 < plan.k / 2 || entries1 < plan.k - plan.k / 2)) {
          continue;
        }
        EXPECT_EQ(pair_hits_in_rooms(seed, plan, entries0, entries1), expected)
            << describe(seed, shape) << " reach prefix " << reach_prefix(plan) << " rooms "
            << entries0 << " and " << entries1;
      }
    }
  }
}

// A trial replayed by one thread or by a pair of threads, its draws gathered in one pass or in
// several, must find what sorting it finds.
TEST(ReplayedTrial, FindsWhatSortingTheWholeTrialFinds) {
  struct Case {
    RunShape shape;
    bool least_room_serves;  // no value range holds more than 2^16 draws
  };
  const std::vector<Case> cases = {
      {{1, 2147483647, 300'000, 3}, true},  // coarse ranges of 2^21 values, 32 fine ones each
      {{1, kMinInt, 200'000, 3}, true},
      {{1, 1 << 30, 100'000, 2}, true},
      // Ranges of about 9,000 draws, whose seen bits are cleared whole.
      {{1, 1 << 26, 300'000, 3}, true},
      {{1, 3'000'000, 60'000, 3}, true},
      {{1, 100'000, 150'000, 4}, true},
      // Z reached within the first prefixes: a pair stops together at the first hit.
      {{1, 1'000'000, 300'001, 2}, true},
      // About 100,000 draws of each value, more than the fine room holds: the coarse range,
      // four values wide, is counted whole in the tally.
      {{1, 4, 400'000, 100'010}, false},
  };
  // The chains alone, and the engine's stepping here (draw_blocks_test.cpp tries every other).
  const std::vector<DrawStepping> steppings = {
      DrawStepping{}, draw_stepping(preferred_lanes_target(processor_features()))};
  for (const auto& [shape, least_room_serves] : cases) {
    const TrialPlan plan = make_plan(shape);
    std::vector<std::uint32_t> rooms = {plan.k};
    if (least_room_serves) {
      rooms.push_back(std::uint32_t{1} << 16);
    }
    for (const std::uint32_t seed : {1U, 2U, 3U}) {
      const bool expected = hits_by_sorting(seed, shape) == 1;
      for (const DrawStepping stepping : steppings) {
        // Room for the whole trial, then the least that entries_for grants.
        for (const std::uint32_t entries : rooms) {
          EngineResources resources = unlimited();
          ReplayScratch scratch(resources, plan, entries, stepping);
          ASSERT_TRUE(scratch.made());
          EXPECT_EQ(replayed_trial_hits(seed, plan, scratch), expected)
              << describe(seed, shape) << " entries " << entries << " alone";
          EXPECT_EQ(pair_hits(seed, plan, entries, stepping), expected)
              << describe(seed, shape) << " entries " << entries << " as a pair";
        }
      }
    }
  }
}

// Seeds 1 .. `seeds` of a one-trial shape, each replayed in a room of the whole trial, alone and
// as a pair: both must give the sorting loop's answer.
void expect_seeds_answered_as_sorting(const RunShape& shape, std::uint32_t seeds) {
  const TrialPlan plan = make_plan(shape);
  for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
    const bool expected = hits_by_sorting(seed, shape) == 1;
    EngineResources resources = unlimited();
    ReplayScratch scratch(resources, plan, plan.k, DrawStepping{});
    EXPECT_EQ(replayed_trial_hits(seed, plan, scratch), expected) << describe(seed, shape);
    EXPECT_EQ(pair_hits(seed, plan, plan.k, DrawStepping{}), expected)
        << describe(seed, shape) << " as a pair";
  }
}

// In short trials every draw counts: a draw lost or repeated where a pair's halves meet, or at
// a prefix's end, changes the answer of some of these seeds.
TEST(ReplayedTrial, CountsEveryDrawOfShortTrials) {
  const std::vector<RunShape> shapes = {{1, 365, 40, 3}, {1, 50, 15, 2}, {1, 7, 23, 5}};
  for (const RunShape& shape : shapes) {
    expect_seeds_answered_as_sorting(shape, 200);
  }
}

// Trials whose Z is near K: Z = K, where two different first draws leave every value out of
// reach; 1,000 values, where a look at 13 draws for three equal ones settles most trials; and two
// values, where no early look pays and each prefix is looked at whole. Each answer must be the
// sorting loop's, alone and as a pair.
TEST(ReplayedTrial, SettlesTrialsOutOfReachAsSortingDoes) {
  const std::vector<RunShape> shapes = {
      {1, 2, 3000, 1600}, {1, 2147483647, 100'000, 100'000}, {1, 1000, 20'000, 19'990}};
  for (const RunShape& shape : shapes) {
    expect_seeds_answered_as_sorting(shape, 60);
  }
}

// The reach look of a trial whose Z is near K: its first L draws looked at for L - (K - Z) equal
// values, where none means no value can reach Z. Among 2^31-1 values it asks for a handful (the
// whole reach prefix, 2(K - Z) + 64 draws, took minutes to sort at K = 2^31-1), and leaves 1 or 2
// draws at Z = 4 and 5 over 100,003 draws; among 1,000 values it looks at 13 draws for three
// equal ones, which it finds now and then, and the trial is then looked at whole. Alone and as a
// pair, each answer must be the sorting loop's.
TEST(ReplayedTrial, SettlesByItsReachLookAsSortingDoes) {
  struct Case {
    RunShape shape;
    std::uint32_t length;  // the reach look's draws; 0 for none
  };
  const std::vector<Case> cases = {
      {{1, 2147483647, 100'003, 3}, 0},  // a look for pairs would come no sooner than the first
      {{1, 2147483647, 100'003, 4}, 100'002},
      {{1, 2147483647, 100'003, 5}, 100'001},
      {{1, 2147483647, 100'003, 75'034}, 24'972},
      {{1, 1000, 20'000, 19'990}, 13},
      {{1, 2, 3000, 1600}, 0},  // two values: some value is near z at every length
  };
  for (const Case& c : cases) {
    const TrialPlan plan = make_plan(c.shape);
    const ReachLook reach = reach_look(plan);
    EXPECT_EQ(reach.length, c.length) << describe(0, c.shape);
    if (reach.length != 0) {
      EXPECT_EQ(reach.z, plan.z - (plan.k - reach.length)) << describe(0, c.shape);
    }
    EngineResources resources = unlimited();
    ReplayScratch scratch(resources, plan, plan.k, DrawStepping{});
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      const bool expected = hits_by_sorting(seed, c.shape) == 1;
      EXPECT_EQ(replayed_trial_hits(seed, plan, scratch), expected) << describe(seed, c.shape);
      EXPECT_EQ(pair_hits_in_rooms(seed, plan, plan.k / 2, plan.k - plan.k / 2), expected)
          << describe(seed, c.shape) << " as a pair";
    }
  }
  // Two trials of tens of millions of draws and more, by their plans alone: looks of K - Z + 10
  // and K - Z + 5 draws.
  EXPECT_EQ(reach_look(make_plan({1, 2147483647, 2147483647, 1'610'874'911})).length,
            2147483647U - 1'610'874'911U + 10);
  EXPECT_EQ(reach_look(make_plan({1, 2147483647, 67'108'864, 50'594'324})).length,
            67'108'864U - 50'594'324U + 5);
}

// A pair whose rooms cannot hold one range between them answers nothing, on both sides, rather
// than a count.
TEST(ReplayPair, AnswersNothingWhenOneRangeOutgrowsTheRooms) {
  // Two values, about 75,000 draws of each on each side, against rooms of 65,536 entries (too
  // small, too, for the 200,064 draws that could find the trial out of reach).
  const RunShape shape{1, 2, 300'000, 200'000};
  EXPECT_EQ(pair_hits(1, make_plan(shape), std::uint32_t{1} << 16, DrawStepping{}), std::nullopt);
}

// The first seed from `from` on whose trial draws exactly one value z times or more: the trial
// hits, and only one coarse range holds the hit.
std::uint32_t seed_of_one_hit_value(std::uint32_t from, const RunShape& shape) {
  std::vector<std::int32_t> draws(static_cast<std::size_t>(shape.k));
  for (std::uint32_t seed = from;; ++seed) {
    seed_generator(seed);
    std::generate(draws.begin(), draws.end(), [&] { return random_below(shape.n); });
    std::sort(draws.begin(), draws.end());
    int hit_values = 0;
    for (auto run = draws.begin(); run != draws.end();) {
      const auto end = std::upper_bound(run, draws.end(), *run);
      hit_values += end - run >= shape.z ? 1 : 0;
      run = end;
    }
    if (hit_values == 1) {
      return seed;
    }
  }
}

// Rooms that hold one coarse range and not two, so that each pass gathers a single range, the
// last of its window: a pass that left out its window's last range would lose every hit. K is
// 16 coarse ranges of kDrawsPerRange draws (first_look is K here), each within 2% of it;
// each side of a pair draws half of them.
TEST(ReplayedTrial, FindsAHitInTheLastRangeOfEveryPass) {
  constexpr std::uint32_t kPerRange = ReplayScratch::kDrawsPerRange;
  const RunShape shape{1, 1 << 24, static_cast<std::int32_t>(16 * kPerRange), 4};
  const TrialPlan plan = make_plan(shape);
  ASSERT_EQ(plan.first_look, plan.k);
  const DrawStepping stepping = draw_stepping(preferred_lanes_target(processor_features()));
  for (std::uint32_t seed = 0, found = 0; found < 2; ++found, ++seed) {
    seed = seed_of_one_hit_value(seed, shape);
    EngineResources resources = unlimited();
    ReplayScratch scratch(resources, plan, kPerRange * 3 / 2, stepping);
    ASSERT_TRUE(scratch.made());
    EXPECT_EQ(replayed_trial_hits(seed, plan, scratch), true) << describe(seed, shape);
    EXPECT_EQ(pair_hits(seed, plan, kPerRange * 3 / 4, stepping), true)
        << describe(seed, shape) << " as a pair";
  }
}

// A lent room: a fifth of the trial, all used; or the whole trial, of which a pass takes a
// quarter of the draws it passes over once that is more than the least room a pass takes.
TEST(ReplayedTrial, GathersInALentRoom) {
  const RunShape shape{1, 2147483647, 1'000'000, 4};
  const TrialPlan plan = make_plan(shape);
  for (const std::uint32_t seed : {4U, 5U}) {
    const bool expected = hits_by_sorting(seed, shape) == 1;
    for (const std::uint32_t room_entries : {plan.k / 5, plan.k}) {
      std::vector<std::uint32_t> room(room_entries);
      EngineResources resources = unlimited();
      ReplayScratch scratch(resources, plan, room, DrawStepping{}, std::uint32_t{1} << 16);
      EXPECT_EQ(replayed_trial_hits(seed, plan, scratch), expected)
          << describe(seed, shape) << " room " << room_entries;
    }
  }
}

}  // namespace
}  // namespace coincidenze
