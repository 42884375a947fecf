#include "simulation/path_choice.h"

#include <algorithm>

#include "simulation/bit_count_kernel.h"
#include "simulation/conflict_kernel.h"
#include "simulation/packed_count_kernel.h"
#include "simulation/value_tally.h"

namespace coincidenze {
namespace {

// Trials expected to draw more than this many values are replayed: a hash table for that many
// distinct values outgrows the caches, and each draw would then wait on memory.
constexpr double kLongTrialDraws = double(1 << 18);

bool always(const ProcessorFeatures& /*processor*/) { return true; }
// Smaller ranges have the repeat tally, a word per value, which needs no clearing.
bool seen_bits_fit(const TrialPlan& plan) {
  return plan.values > kSmallValueRange && SeenBitsTally::serves(plan.values, plan.k, plan.z);
}
bool has_avx512_conflict(const ProcessorFeatures& processor) { return processor.avx512_conflict; }

struct Kernel {
  EnginePath path;
  bool (*fits)(const TrialPlan& plan);
  bool (*runs_on)(const ProcessorFeatures& processor);
};

// The special kernels, best first.
constexpr std::array kKernels = {
    Kernel{EnginePath::conflict_vector, ConflictKernel::fits, has_avx512_conflict},
    Kernel{EnginePath::bit_count, BitCountKernel::fits, always},
    Kernel{EnginePath::packed_count, PackedCountKernel::fits, always},
    Kernel{EnginePath::seen_bits, seen_bits_fit, always},
};

bool kernel_serves(EnginePath path, const TrialPlan& plan, const ProcessorFeatures& processor) {
  return std::any_of(kKernels.begin(), kKernels.end(), [&](const Kernel& kernel) {
    return kernel.path == path && kernel.fits(plan) && kernel.runs_on(processor);
  });
}

bool is_kernel(EnginePath path) {
  return std::any_of(kKernels.begin(), kKernels.end(),
                     [path](const Kernel& kernel) { return kernel.path == path; });
}

}  // namespace

PathChoice choose_paths(const TrialPlan& plan, EnginePath forced,
                        const ProcessorFeatures& processor) {
  using enum EnginePath;
  PathChoice choice{{}, 0};
  const auto offer = [&choice](EnginePath path) {
    const auto tried = choice.paths.begin() + static_cast<std::ptrdiff_t>(choice.count);
    if (std::find(choice.paths.begin(), tried, path) == tried) {
      choice.paths[choice.count++] = path;
    }
  };
  if (forced == repeat_tally && plan.z != 2) {
    forced = direct_tally;
  }
  if (is_kernel(forced) && !kernel_serves(forced, plan, processor)) {
    forced = automatic;
  }
  if (forced != automatic) {
    offer(forced);
  } else {
    for (const Kernel& kernel : kKernels) {
      if (kernel_serves(kernel.path, plan, processor)) {
        offer(kernel.path);
      }
    }
  }
  // A trial holds at most K distinct values; a tally indexed by value pays off while |N| is O(K).
  const bool by_value = plan.values <= kSmallValueRange || plan.values / 2 <= plan.k;
  const bool long_trials =
      std::min<double>(plan.k, expected_draws_to_hit(plan.values, plan.z)) > kLongTrialDraws;
  if (by_value) {
    offer(plan.z == 2 ? repeat_tally : direct_tally);
  }
  offer(long_trials ? replayed : hashed_tally);
  // Needs the least memory of the counting paths; prefix sorting needs none.
  offer(replayed);
  offer(prefix_sorting);
  return choice;
}

}  // namespace coincidenze
