#include "simulation/kernels/sorting_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace coincidenze {
namespace {

// Whether the network leaves sorted each of 64 inputs of zeros and ones at once: bit b of
// wires[w] is wire w's value in input b. A comparator takes the AND to its low wire and the OR to
// its high one; an input is unsorted where some wire holds 1 and the next 0.
template <int Wires>
bool sorts_bit_sliced(std::vector<std::uint64_t> wires) {
  for (const Comparator comparator : odd_even_merge_network<Wires>()) {
    // at(): a comparator off the wires throws, and the test fails.
    const std::uint64_t low = wires.at(static_cast<std::size_t>(comparator.low));
    const std::uint64_t high = wires.at(static_cast<std::size_t>(comparator.high));
    wires.at(static_cast<std::size_t>(comparator.low)) = low & high;
    wires.at(static_cast<std::size_t>(comparator.high)) = low | high;
  }
  for (std::size_t wire = 0; wire + 1 < wires.size(); ++wire) {
    if ((wires[wire] & ~wires[wire + 1]) != 0) {
      return false;
    }
  }
  return true;
}

// Input x sets wire w to bit w of x: the six lowest wires vary within a word, the others from one
// block of 64 inputs to the next.
template <int Wires>
void expect_every_zero_one_input_sorted() {
  constexpr std::uint64_t kLowWires[] = {0xAAAA'AAAA'AAAA'AAAA, 0xCCCC'CCCC'CCCC'CCCC,
                                         0xF0F0'F0F0'F0F0'F0F0, 0xFF00'FF00'FF00'FF00,
                                         0xFFFF'0000'FFFF'0000, 0xFFFF'FFFF'0000'0000};
  const std::uint64_t blocks = Wires <= 6 ? 1 : std::uint64_t{1} << (Wires - 6);
  std::vector<std::uint64_t> wires(Wires);
  for (std::uint64_t block = 0; block < blocks; ++block) {
    for (int wire = 0; wire < Wires; ++wire) {
      const bool high_bit = wire >= 6 && ((block >> (wire - 6)) & 1) != 0;
      wires[static_cast<std::size_t>(wire)] =
          wire < 6 ? kLowWires[wire] : (high_bit ? ~std::uint64_t{0} : 0);
    }
    ASSERT_TRUE(sorts_bit_sliced<Wires>(wires)) << Wires << " wires, inputs from " << block * 64;
  }
}

// Sparse, even and dense ones, so that long runs of equal values come up as well as short ones.
template <int Wires>
void expect_random_zero_one_inputs_sorted() {
  std::mt19937_64 bits(Wires);
  std::vector<std::uint64_t> wires(Wires);
  for (int block = 0; block < 30000; ++block) {
    for (std::uint64_t& wire : wires) {
      wire = block % 3 == 0 ? bits() & bits() : block % 3 == 1 ? bits() : bits() | bits();
    }
    ASSERT_TRUE(sorts_bit_sliced<Wires>(wires)) << Wires << " wires, block " << block;
  }
}

template <int... Wires>
void expect_every_zero_one_input_sorted(std::integer_sequence<int, Wires...>) {
  (expect_every_zero_one_input_sorted<Wires + 1>(), ...);
}

template <int... Wires>
void expect_random_zero_one_inputs_sorted(std::integer_sequence<int, Wires...>) {
  (expect_random_zero_one_inputs_sorted<Wires + 25>(), ...);
}

// By the 0-1 principle (D. Knuth, The Art of Computer Programming, vol. 3, 5.3.4), a network of
// comparators sorts every input when it sorts every input of zeros and ones. All of them for up to
// 24 wires, which already uses the network for 32 with its last merge; many for 25 to 32.
TEST(OddEvenMergeNetwork, SortsEveryInputOfZerosAndOnes) {
  expect_every_zero_one_input_sorted(std::make_integer_sequence<int, 24>());
  expect_random_zero_one_inputs_sorted(std::make_integer_sequence<int, 8>());
}

// Batcher's count for 2^p wires, (p^2 - p + 4) 2^(p-2) - 1: catches a network that sorts but
// spends more comparators than his.
TEST(OddEvenMergeNetwork, HasBatchersComparatorCountForPowersOfTwo) {
  const std::vector<std::pair<int, std::size_t>> cases = {
      {2, 1}, {4, 5}, {8, 19}, {16, 63}, {32, 191}};
  for (const auto& [wires, comparators] : cases) {
    EXPECT_EQ(comparator_count(wires), comparators) << wires << " wires";
  }
}

// The register network takes Batcher's comparators in another order: the same ones, each as
// many times, for every width the trial lanes unroll.
template <int... Wires>
void expect_batchers_comparators(std::integer_sequence<int, Wires...>) {
  const auto expect_for = []<int Width>(std::integral_constant<int, Width>) {
    std::vector<std::pair<int, int>> batchers;
    for_each_comparator(Width, [&](Comparator comparator) {
      batchers.emplace_back(comparator.low, comparator.high);
    });
    std::vector<std::pair<int, int>> reordered;
    for (const Comparator comparator : odd_even_merge_network<Width>()) {
      reordered.emplace_back(comparator.low, comparator.high);
    }
    std::sort(batchers.begin(), batchers.end());
    std::sort(reordered.begin(), reordered.end());
    EXPECT_EQ(reordered, batchers) << Width << " wires";
  };
  (expect_for(std::integral_constant<int, Wires + 1>()), ...);
}

TEST(OddEvenMergeNetwork, RegisterOrderHasBatchersComparators) {
  expect_batchers_comparators(std::make_integer_sequence<int, 32>());
}

// The comparators from runs of 32 on sort wires whose runs of 32 (the last one shorter) are
// sorted already, as the trial lanes beyond 32 draws leave them: random values with many equal
// ones, for a run of one past 32, whole runs, and the 128 wires at most.
TEST(OddEvenMergeNetwork, MergesSortedRunsOfThirtyTwo) {
  std::mt19937 numbers(32);
  for (const int wires : {33, 40, 64, 65, 100, 128}) {
    for (int input = 0; input < 2000; ++input) {
      std::vector<int> values(static_cast<std::size_t>(wires));
      for (int& value : values) {
        value = static_cast<int>(numbers() % (input % 2 == 0 ? 8 : 1000));
      }
      for (auto run = values.begin(); run < values.end();
           run += std::min<std::ptrdiff_t>(32, values.end() - run)) {
        std::sort(run, run + std::min<std::ptrdiff_t>(32, values.end() - run));
      }
      for_each_comparator(
          wires,
          [&](Comparator comparator) {
            auto& low = values.at(static_cast<std::size_t>(comparator.low));
            auto& high = values.at(static_cast<std::size_t>(comparator.high));
            if (high < low) {
              std::swap(low, high);
            }
          },
          32);
      ASSERT_TRUE(std::is_sorted(values.begin(), values.end())) << wires << " wires";
    }
  }
}

}  // namespace
}  // namespace coincidenze
