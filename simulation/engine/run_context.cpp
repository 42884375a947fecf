/*
 * Settles single trials from a given start state, by a full sort or, in the spill room, by replay
 * with prefix sorting behind it. The spill room keeps its mutex for the whole trial, so spilling
 * threads take turns with its one scratch.
 */
#include "simulation/engine/run_context.h"

#include "simulation/engine/prefix_sorted_trial.h"
#include "simulation/reference/sorted_trial.h"

namespace coincidenze {

bool sorted_trial_hits(std::uint64_t state, const TrialPlan& plan, std::int32_t* sample) {
  std::int32_t* next = sample;
  for_each_draw(state, plan, plan.k,
                [&next](std::uint32_t draw) { *next++ = static_cast<std::int32_t>(draw); });
  const auto k = static_cast<std::int32_t>(plan.k);
  partition_sort(0, k - 1, sample);
  return has_equal_run(static_cast<std::int32_t>(plan.z), k, sample);
}

bool SpillRoom::trial_hits(std::uint64_t state) {
  const std::lock_guard lock(mutex_);
  ++spilled_;
  if (!scratch_tried_) {
    scratch_tried_ = true;
    scratch_.emplace(resources_, plan_, ReplayScratch::entries_for(plan_, scratch_bytes_),
                     stepping_);
    // A refused scratch is dropped for good: the attempt is not repeated, so later spills go
    // straight to prefix sorting.
    if (!scratch_->made()) {
      scratch_.reset();
    }
  }
  if (scratch_) {
    // Tests whether there is an answer, not what it is: a settled false returns here too, and only
    // an empty result goes on to sorting.
    if (const std::optional<bool> hits = replayed_trial_hits(state, plan_, *scratch_)) {
      return *hits;
    }
  }
  if (first_sorted_prefix_ == 0) {
    first_sorted_prefix_ = first_sorted_prefix(plan_);
  }
  return prefix_sorted_trial_hits(state, plan_, first_sorted_prefix_, sample_);
}

}  // namespace coincidenze
