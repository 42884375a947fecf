#include "simulation/reference/sorted_trial.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "simulation/reference/random_source.h"

namespace coincidenze {
namespace {

using Entries = std::vector<std::int32_t>;

// One page of entries between two inaccessible pages: reading or writing outside the page
// faults, and after make_read_only() so does any write inside it.
class GuardedPage {
 public:
  static constexpr std::size_t kEntries = 1024;

  GuardedPage() {
    page_bytes_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    region_ = static_cast<char*>(
        ::mmap(nullptr, 3 * page_bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ::mprotect(region_ + page_bytes_, page_bytes_, PROT_READ | PROT_WRITE);
  }
  ~GuardedPage() { ::munmap(region_, 3 * page_bytes_); }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  // The last `count` entries of the page, so the entry after them is already inaccessible.
  std::int32_t* tail(std::size_t count) {
    return reinterpret_cast<std::int32_t*>(region_ + 2 * page_bytes_) - count;
  }
  void make_read_only() { ::mprotect(region_ + page_bytes_, page_bytes_, PROT_READ); }

 private:
  std::size_t page_bytes_ = 0;
  char* region_ = nullptr;
};

Entries sorted_copy(Entries entries) {
  partition_sort(0, static_cast<std::int32_t>(entries.size()) - 1, entries.data());
  return entries;
}

TEST(PartitionRange, FollowsTheWorkedExamplesExactly) {
  struct Case {
    Entries before;
    Entries after;
    std::int32_t pivot_place;
  };
  const std::vector<Case> cases = {
      // Exchanges with j, a rotation below the pivot, and the closing exchange with m.
      {{2, 3, 1, 4, 5}, {1, 4, 3, 5, 2}, 0},
      // An exchange with j, then an exchange and a rotation in the right scan.
      {{1, 2, 7, 6, 3, 8, 4, 5}, {1, 2, 5, 3, 4, 6, 8, 7}, 5},
      // The seed-0 sample of six dice.
      {{0, 4, 2, 2, 0, 4}, {0, 0, 2, 2, 4, 4}, 2},
      // Two entries: a descending pair is exchanged, the pivot moving up.
      {{5, 3}, {3, 5}, 1},
  };
  for (const Case& c : cases) {
    Entries entries = c.before;
    const auto hi = static_cast<std::int32_t>(entries.size()) - 1;
    EXPECT_EQ(partition_range(0, hi, entries.data()), c.pivot_place)
        << ::testing::PrintToString(c.before);
    EXPECT_EQ(entries, c.after) << ::testing::PrintToString(c.before);
  }
}

TEST(PartitionSort, SortsSamplesOfEveryShape) {
  const std::vector<Entries> cases = {
      {},
      {7},
      {2, 1},
      {1, 2},
      {3, 3, 3, 3},
      {0, 3, 5, 7, 8, 6, 4, 2, 1},  // the shape that splits off only the pivot each time
      {-5, 2147483647, -2147483647 - 1, 0, 0, -1},
      {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
  };
  for (const Entries& entries : cases) {
    Entries expected = entries;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_copy(entries), expected) << ::testing::PrintToString(entries);
  }
}

TEST(PartitionSort, SortsRandomSamplesWithoutTouchingAnythingOutsideTheRange) {
  GuardedPage page;
  std::int32_t* sample = page.tail(GuardedPage::kEntries);
  seed_generator(2024);
  for (const std::int32_t n : {2, 23, 365, 100000}) {
    draw_sample(n, GuardedPage::kEntries, sample);
    Entries expected(sample, sample + GuardedPage::kEntries);
    std::sort(expected.begin(), expected.end());
    partition_sort(0, GuardedPage::kEntries - 1, sample);  // faults on any access outside
    EXPECT_EQ(Entries(sample, sample + GuardedPage::kEntries), expected) << "n " << n;
  }
}

TEST(PartitionSort, LeavesAnAscendingRangeUnwritten) {
  const std::vector<Entries> cases = {
      {4, 4, 4, 4, 4, 4, 4},
      {1, 2},
      {5, 5},
      {0, 0, 1, 1, 1, 2, 9, 9, 100},
  };
  for (const Entries& entries : cases) {
    GuardedPage page;
    std::int32_t* sample = page.tail(entries.size());
    std::copy(entries.begin(), entries.end(), sample);
    page.make_read_only();  // a write now faults
    partition_sort(0, static_cast<std::int32_t>(entries.size()) - 1, sample);
    EXPECT_EQ(Entries(sample, sample + entries.size()), entries);
  }
}

TEST(DrawSample, StoresDrawsInOrderAndStepsOncePerDraw) {
  Entries sample(7, -1);
  seed_generator(0);
  draw_sample(6, 6, sample.data());
  EXPECT_EQ(sample, (Entries{0, 4, 2, 2, 0, 4, -1}));  // entry k untouched
}

TEST(DrawSample, TakesNoStepForNoDrawsOrAnEmptySet) {
  Entries sample(4, -1);
  seed_generator(5);
  draw_sample(365, 0, sample.data());
  draw_sample(365, -3, sample.data());
  EXPECT_EQ(sample, (Entries{-1, -1, -1, -1}));
  draw_sample(0, 3, sample.data());
  EXPECT_EQ(sample, (Entries{0, 0, 0, -1}));
  EXPECT_EQ(next_random(), 1730);  // the first output of seed 5: no step was taken
}

TEST(HasEqualRun, AnswersByTheClosedRuns) {
  struct Case {
    std::int32_t z;
    Entries sorted_with_sentinel;  // entry k is the sentinel
    bool expected;
  };
  const std::vector<Case> cases = {
      {2, {0, 1, 1, 3}, true},  // a run at the very end is closed by the sentinel
      {3, {0, 1, 1, 3}, false},
      {2, {0, 0, 2, 2, 4, 4, 7}, true},
      {3, {0, 0, 2, 2, 4, 4, 7}, false},
      {1, {5, 6}, true},  // any z <= 1 with k >= 1
      {0, {5, 6}, true},
      {-7, {5, 6}, true},
      {2, {5, 6}, false},          // k = 1
      {4, {0, 0, 0, 0, 1}, true},  // n = 0: one run of k equal values
      {5, {0, 0, 0, 0, 1}, false},
      {2, {0, 0, 0, 0, 0}, false},  // N = -1: the sentinel equals the draws, the run never closes
      {1, {0, 0, 0}, false},
      {2, {3, 3, -2147483647 - 1}, true},  // N = 2147483647: the sentinel wraps
  };
  for (const Case& c : cases) {
    const auto k = static_cast<std::int32_t>(c.sorted_with_sentinel.size()) - 1;
    EXPECT_EQ(has_equal_run(c.z, k, c.sorted_with_sentinel.data()), c.expected)
        << "z " << c.z << " entries " << ::testing::PrintToString(c.sorted_with_sentinel);
  }
}

TEST(HasEqualRun, AnswersNoWithoutDraws) {
  const Entries sentinel_only = {1};
  for (const std::int32_t z : {-1, 0, 1, 2}) {
    EXPECT_FALSE(has_equal_run(z, 0, sentinel_only.data())) << "z " << z;
  }
}

TEST(HasEqualRun, StopsReadingAtTheRunThatAnswers) {
  GuardedPage page;
  const Entries head = {4, 4, 5};  // the rest of the sample (7 7 7) lies past the page end
  std::int32_t* sample = page.tail(head.size());
  std::copy(head.begin(), head.end(), sample);
  EXPECT_TRUE(has_equal_run(2, 6, sample));
}

}  // namespace
}  // namespace coincidenze
