#include "simulation/reference/sorted_trial.h"

#include <cstdint>
#include <utility>

#include "simulation/reference/random_source.h"

namespace coincidenze {
namespace {

struct Partition {
  std::int32_t lo;
  std::int32_t hi;
  std::int32_t m;  // the pivot's place: entry m always holds the pivot
  std::int32_t i;  // the scan index
  std::int32_t j;  // the exchange limit, never below m
};

// Scans the entries below the pivot. A greater entry goes to the top of the range by exchange
// with entry j while j > m; once j has come down to m, it is slid in just above the pivot,
// which moves one place down. The first entry is examined even when i = m (two entries).
void scan_left(Partition& p, std::int32_t* sample) {
  const std::int32_t pivot = sample[p.m];
  do {
    std::int32_t& entry = sample[p.i];
    if (entry <= pivot) {
      ++p.i;
    } else if (p.j > p.m) {
      std::swap(entry, sample[p.j]);
      --p.j;
    } else if (p.i < p.m - 1) {
      const std::int32_t greater = entry;
      entry = sample[p.m - 1];
      sample[p.m - 1] = pivot;
      sample[p.m] = greater;
      --p.m;
    } else {
      std::swap(entry, sample[p.m]);
      ++p.i;
      --p.m;
    }
  } while (p.i < p.m);
}

// Scans the entries above the pivot up to j, sliding each smaller one in just below the pivot,
// which moves one place up.
void scan_right(Partition& p, std::int32_t* sample) {
  const std::int32_t pivot = sample[p.m];
  while (p.i <= p.j) {
    std::int32_t& entry = sample[p.i];
    if (entry >= pivot) {
      ++p.i;
    } else if (p.i == p.m + 1) {
      std::swap(sample[p.m], entry);
      ++p.m;
    } else {
      const std::int32_t smaller = entry;
      entry = sample[p.m + 1];
      sample[p.m + 1] = pivot;
      sample[p.m] = smaller;
      ++p.m;
    }
  }
}

}  // namespace

void draw_sample(std::int32_t n, std::int32_t k, std::int32_t* sample) {
  for (std::int32_t index = 0; index < k; ++index) {
    sample[index] = random_below(n);
  }
}

std::int32_t partition_range(std::int32_t lo, std::int32_t hi, std::int32_t* sample) {
  // The midpoint in 64 bits: lo + hi may exceed the 32-bit range for K above 2^30.
  const auto middle = static_cast<std::int32_t>((std::int64_t{lo} + hi) / 2);
  Partition p{lo, hi, middle, lo, hi};
  scan_left(p, sample);
  const bool two_entries = hi - lo == 1;
  if (!two_entries) {
    ++p.i;
  }
  scan_right(p, sample);
  return p.m;
}

void partition_sort(std::int32_t lo, std::int32_t hi, std::int32_t* sample) {
  if (std::int64_t{hi} - lo <= 0) {
    return;
  }
  const std::int32_t pivot_place = partition_range(lo, hi, sample);
  partition_sort(lo, pivot_place - 1, sample);
  partition_sort(pivot_place + 1, hi, sample);
}

bool has_equal_run(std::int32_t z, std::int32_t k, const std::int32_t* sample) {
  std::int32_t i = 0;
  while (i < k) {
    const std::int32_t run_start = i;
    bool closed = false;
    while (i < k && !closed) {
      ++i;
      closed = sample[i] != sample[i - 1];
    }
    if (closed && i - run_start >= z) {
      return true;
    }
  }
  return false;
}

}  // namespace coincidenze
