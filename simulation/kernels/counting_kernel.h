// What a kernel is: a way of counting a run of trials that needs nothing but its plan (and, for
// vector code, the processor). It allocates nothing, keeps nothing from one call to the next
// (count_trials is const), never touches the process-wide generator (it follows the sequence on
// its own copies of the state) and never fails, so the engine may run one on every thread with no
// resources to ask for.
#pragma once

#include <concepts>
#include <cstdint>

#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"

namespace coincidenze {

template <typename T>
concept CountingKernel =
    (std::constructible_from<T, const TrialPlan&> ||
     std::constructible_from<T, const TrialPlan&,
                             const ProcessorFeatures&>)&&requires(const T kernel,
                                                                  const TrialPlan& plan,
                                                                  std::uint64_t state,
                                                                  std::uint64_t trials) {
  // Whether the kernel counts this plan's trials exactly (the processor aside).
  { T::fits(plan) } -> std::same_as<bool>;
  // Hits among `trials` consecutive trials, the first starting from `state`.
  { kernel.count_trials(state, trials) } -> std::same_as<std::int32_t>;
};

}  // namespace coincidenze
