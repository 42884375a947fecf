/*
 * Runs the trials in turn on one caller-owned buffer, whose entry k must already hold the
 * sentinel, and counts those with a long enough run.
 */
#include "simulation/reference/sorting_loop.h"

#include "simulation/reference/sorted_trial.h"

namespace coincidenze {

std::int32_t count_hits_by_sorting(const RunShape& shape, std::int32_t* sample) {
  const std::int32_t k = draws_per_trial(shape.k);
  std::int32_t hits = 0;
  for (std::int32_t trial = 0; trial < shape.trials; ++trial) {
    draw_sample(shape.n, k, sample);
    // With k = 0 the range 0..-1 returns at once.
    partition_sort(0, k - 1, sample);
    if (has_equal_run(shape.z, k, sample)) {
      ++hits;
    }
  }
  return hits;
}

}  // namespace coincidenze
