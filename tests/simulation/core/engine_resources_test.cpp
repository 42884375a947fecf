#include "simulation/core/engine_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "support/resources.h"

namespace coincidenze {
namespace {

TEST(MemoryBudget, GivesWhatIsLeftAndTakesBackWhatIsReleased) {
  MemoryBudget budget(1000);
  EXPECT_TRUE(budget.reserve(600));
  EXPECT_FALSE(budget.reserve(401));  // refused whole: nothing taken
  EXPECT_TRUE(budget.reserve(400));
  EXPECT_FALSE(budget.reserve(1));
  budget.release(250);
  EXPECT_FALSE(budget.reserve(251));
  EXPECT_TRUE(budget.reserve(250));
}

// A zeroed array must read zero even where the heap hands back memory an earlier array wrote:
// small arrays come from reused heap blocks, large ones (a large-page boundary) may too.
TEST(BudgetedArray, ReadsZeroWhenZeroedOverMemoryAnEarlierArrayWrote) {
  for (const std::size_t size : {std::size_t{17}, std::size_t{4096}, (std::size_t{5} << 20) / 4}) {
    EngineResources resources = unlimited();
    for (int round = 0; round < 3; ++round) {
      {
        BudgetedArray<std::uint32_t> written(resources, size, Initial::unset);
        ASSERT_TRUE(written);
        std::fill_n(written.data(), size, 0xFFFF'FFFFU);
      }
      const BudgetedArray<std::uint32_t> zeroed(resources, size);
      ASSERT_TRUE(zeroed);
      EXPECT_EQ(std::count(zeroed.data(), zeroed.data() + size, 0U),
                static_cast<std::ptrdiff_t>(size))
          << size << " entries, round " << round;
    }
  }
}

// An array that does not give its bytes back would leave later ones refused: the engine would
// only slow down, so the round trips are checked here. 4096 entries of 4 bytes fill the budget.
TEST(BudgetedArray, TakesItsBytesFromTheBudgetAndGivesThemBackWhenItGoes) {
  EngineResources resources{MemoryBudget(4096 * 4), &grant_everything};
  {
    BudgetedArray<std::uint32_t> first(resources, 4096);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.size(), 4096U);
    EXPECT_EQ(first[4095], 0U);  // zeroed unless asked otherwise
    EXPECT_FALSE(BudgetedArray<std::uint32_t>(resources, 1));

    BudgetedArray<std::uint32_t> moved = std::move(first);  // the bytes travel with the array
    EXPECT_FALSE(first);
    EXPECT_FALSE(BudgetedArray<std::uint32_t>(resources, 1));
    moved = BudgetedArray<std::uint32_t>();  // assigning over it gives them back
    EXPECT_TRUE(BudgetedArray<std::uint32_t>(resources, 4096));
    EXPECT_TRUE(BudgetedArray<std::uint32_t>(resources, 4096));  // and so does going
  }
  EXPECT_TRUE(BudgetedArray<std::uint32_t>(resources, 4096));

  // Every array takes whole cache lines: 17 entries of 4 bytes take two.
  EngineResources lines{MemoryBudget(3 * kCacheLineBytes), &grant_everything};
  const BudgetedArray<std::uint32_t> two_lines(lines, 17);
  ASSERT_TRUE(two_lines);
  EXPECT_FALSE(BudgetedArray<std::uint32_t>(lines, 17));
  EXPECT_TRUE(BudgetedArray<std::uint32_t>(lines, 16));

  // A refusal by the gate takes nothing from the budget.
  RefuseMemory refuse;
  EngineResources gated{MemoryBudget(4096), &refuse};
  EXPECT_FALSE(BudgetedArray<std::uint32_t>(gated, 1));
  EXPECT_TRUE(gated.budget.reserve(4096));
}

}  // namespace
}  // namespace coincidenze
