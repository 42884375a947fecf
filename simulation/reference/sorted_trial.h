// The work of one trial on the caller's sample buffer: draw K values, sort them, look for a run.
// This is the program's reference behaviour: every faster path is tested against it.
//
// The buffer holds at least k+1 entries; entry k holds the sentinel N+1 (32-bit wrap-around),
// which no operation here writes. Nothing is allocated and no state is kept between calls.
#pragma once

#include <cstdint>

#include "simulation/reference/sample_buffer.h"

namespace coincidenze {

// Stores random_below(n) in entries 0, 1, ..., k-1, in that order. k <= 0 stores nothing.
void draw_sample(std::int32_t n, std::int32_t k, std::int32_t* sample);

// Partitions entries lo..hi (hi > lo) around the pivot taken from the middle place and returns
// the pivot's final place m: entries lo..m-1 are not greater than it, entries m+1..hi not less.
// An entry equal to the pivot never moves.
std::int32_t partition_range(std::int32_t lo, std::int32_t hi, std::int32_t* sample);

// Sorts entries lo..hi (inclusive) in ascending order with a recursive middle-pivot quicksort
// that moves the pivot along with each exchange. Touches no entry outside lo..hi, and writes
// nothing when the range is already ascending. hi <= lo returns at once.
void partition_sort(std::int32_t lo, std::int32_t hi, std::int32_t* sample);

// Whether sorted entries 0..k-1 hold a run of at least z equal values. A run counts only once
// a differing entry closes it, the last one by the sentinel in entry k. k <= 0 answers no.
bool has_equal_run(std::int32_t z, std::int32_t k, const std::int32_t* sample);

}  // namespace coincidenze
