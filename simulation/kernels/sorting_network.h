// A sorting network of min/max pairs for a fixed number of wires, built at compile time:
// Batcher's odd-even merge sort (K. Batcher, "Sorting networks and their applications", 1968).
//
// The network is Batcher's for the smallest power of two P >= wires, with every comparator that
// touches a wire >= wires dropped. Put the largest value on wires `wires` .. P-1: a comparator
// (a, b), a < b, with b among them leaves both wires as they were (a keeps min(x, largest) = x,
// b keeps the largest), so those wires hold the largest value throughout and every such
// comparator is a no-op. What is left sorts the first `wires` wires exactly as the full network
// sorts the padded input, and the full network sorts every input.
#pragma once

#include <array>
#include <cstddef>

namespace coincidenze {

// After it, wire `low` holds the smaller of the two values and wire `high` the larger.
struct Comparator {
  int low;
  int high;  // > low
};

// Calls visit(comparator) for each comparator of the network for `wires` wires, in order. The
// bounds j + k < wires and i + j + k < wires drop the comparators that touch the padding.
// With first_run = 2^r, only the comparators that merge sorted runs of 2^r wires and longer:
// they sort the wires once each run of 2^r (the last one with the padding) is sorted, by any
// means.
template <typename Visit>
constexpr void for_each_comparator(int wires, Visit visit, int first_run = 1) {
  for (int merged = first_run; merged < wires; merged *= 2) {  // runs of `merged` become twice that
    for (int gap = merged; gap >= 1; gap /= 2) {
      for (int start = gap % merged; start + gap < wires; start += 2 * gap) {
        for (int offset = 0; offset < gap && start + offset + gap < wires; ++offset) {
          const int low = start + offset;
          // Only wires of the same pair of runs being merged are compared.
          if (low / (2 * merged) == (low + gap) / (2 * merged)) {
            visit(Comparator{low, low + gap});
          }
        }
      }
    }
  }
}

constexpr std::size_t comparator_count(int wires) {
  std::size_t count = 0;
  for_each_comparator(wires, [&count](Comparator) { ++count; });
  return count;
}

// The same comparators as for_each_comparator, in Batcher's recursive order: each half of the
// wires is sorted whole before the two halves are merged, and a merge finishes its odd and even
// wires in turn. Consecutive comparators then touch few wires, which is what lets a network
// wider than the register file keep most of its wires in registers.
template <typename Visit>
constexpr void merge_recursively(int first, int last, int gap, int wires, Visit& visit) {
  const auto compare = [&](int low, int high) {
    if (high < wires) {
      visit(Comparator{low, high});
    }
  };
  if (2 * gap < last - first) {
    merge_recursively(first, last, 2 * gap, wires, visit);
    merge_recursively(first + gap, last, 2 * gap, wires, visit);
    for (int low = first + gap; low < last - gap; low += 2 * gap) {
      compare(low, low + gap);
    }
  } else {
    compare(first, first + gap);
  }
}

// Sorts wires first .. last (last included, last - first + 1 a power of two).
template <typename Visit>
constexpr void sort_recursively(int first, int last, int wires, Visit& visit) {
  if (first >= last || first >= wires) {
    return;
  }
  const int middle = first + (last - first) / 2;
  sort_recursively(first, middle, wires, visit);
  sort_recursively(middle + 1, last, wires, visit);
  merge_recursively(first, last, 1, wires, visit);
}

// The network for `Wires` wires, 1 .. 32 or more: 127 comparators for 23 wires, 191 for 32.
template <int Wires>
constexpr std::array<Comparator, comparator_count(Wires)> odd_even_merge_network() {
  std::array<Comparator, comparator_count(Wires)> network{};
  std::size_t next = 0;
  auto visit = [&](Comparator comparator) { network[next++] = comparator; };
  int padded = 1;
  while (padded < Wires) {
    padded *= 2;
  }
  sort_recursively(0, padded - 1, Wires, visit);
  return network;
}

}  // namespace coincidenze
