#include "simulation/tallies/replayed_trial.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/sorting_oracle.h"

namespace coincidenze {
namespace {

EngineResources unlimited() { return {MemoryBudget(SIZE_MAX), &grant_everything}; }

// A trial replayed with all its values at once or shared among slices (the trial hits when some
// slice does), its draws gathered in one pass or in several, must find what sorting it finds.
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
      // About 100,000 draws of each value, more than the fine room holds: each fine range is
      // then counted straight from its coarse range.
      {{1, 4, 400'000, 100'010}, false},
  };
  std::vector<DrawStepping> steppings = {DrawStepping::chains};
  if (fastest_stepping(processor_features()) == DrawStepping::vectors) {
    steppings.push_back(DrawStepping::vectors);
  }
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
          for (const std::uint32_t slices : {1U, 2U, 3U}) {
            bool hits = false;
            for (std::uint32_t slice = 0; slice < slices; ++slice) {
              const std::optional<bool> found =
                  replayed_trial_hits(seed, plan, value_slice(plan, slice, slices), scratch);
              ASSERT_TRUE(found.has_value()) << describe(seed, shape) << " slice " << slice;
              hits = hits || *found;
            }
            EXPECT_EQ(hits, expected)
                << describe(seed, shape) << " entries " << entries << " slices " << slices;
          }
        }
      }
    }
  }
}

TEST(ReplayedTrial, GathersInALentRoom) {
  const RunShape shape{1, 2147483647, 300'000, 3};
  const TrialPlan plan = make_plan(shape);
  for (const std::uint32_t seed : {4U, 5U}) {
    std::vector<std::uint32_t> room(plan.k / 3);
    EngineResources resources = unlimited();
    ReplayScratch scratch(resources, plan, room, DrawStepping::chains);
    EXPECT_EQ(replayed_trial_hits(seed, plan, scratch), hits_by_sorting(seed, shape) == 1)
        << describe(seed, shape);
  }
}

TEST(ValueSlice, SharesTheValuesOutWithoutGapOrOverlap) {
  for (const std::int32_t n : {2, 3, 365, 2147483647, kMinInt}) {
    const TrialPlan plan = make_plan({1, n, 3, 2});
    for (const std::uint32_t slices : {1U, 2U, 3U, 7U}) {
      std::uint32_t next = 0;
      for (std::uint32_t index = 0; index < slices; ++index) {
        const ValueSlice slice = value_slice(plan, index, slices);
        EXPECT_EQ(slice.first, next) << "N " << n << " slices " << slices;
        next = slice.end;
      }
      EXPECT_EQ(next, plan.values) << "N " << n << " slices " << slices;
    }
  }
}

}  // namespace
}  // namespace coincidenze
