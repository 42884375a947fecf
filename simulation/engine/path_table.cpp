#include "simulation/engine/path_table.h"

#include <algorithm>

#include "simulation/engine/path_registry.h"

namespace coincidenze {
namespace {

// A thread alone counts pairs among up to 2^21 values (8 MiB of stamps) faster with the repeat
// tally than with the seen bits, which must clear what each trial set: 6.8 against 11.0 ms at
// N = 2^18, 9.9 against 16.5 at 2^19, 14.7 against 20.4 at 10^6 and 28.2 against 32.3 at 2^21
// (8000 trials of K = 3 sqrt(N), Zen 5); with two threads the seen bits win at all four. The
// stamps pay off once the run draws several times as many values as they cover, which warms
// them; a race of a few dozen trials would judge them cold, so the stamps then take the seen
// bits' place, behind any kernel that counts the shape.
constexpr std::uint32_t kMostLoneStampValues = std::uint32_t{1} << 21;
constexpr double kLeastDrawsPerStamp = 4;
bool lone_stamps_suit(const TrialPlan& plan, const RunReach& reach) {
  return reach.threads == 1 && plan.z == 2 && plan.values > kSmallValueRange &&
         plan.values <= kMostLoneStampValues &&
         double(reach.trials) * expected_tally_draws(plan) >= kLeastDrawsPerStamp * plan.values;
}

}  // namespace

std::span<const PathRow> path_table() { return kPathRows; }

const PathRow* row_of(EnginePath path) {
  const auto row = std::find_if(kPathRows.begin(), kPathRows.end(),
                                [path](const PathRow& each) { return each.path == path; });
  return row == kPathRows.end() ? nullptr : &*row;
}

std::string_view path_name(EnginePath path) {
  const PathRow* row = row_of(path);
  return path == EnginePath::automatic ? "automatic" : row != nullptr ? row->name : "?";
}

bool runs_on(InstructionSet needs, const ProcessorFeatures& processor) {
  switch (needs) {
    case InstructionSet::portable:
      return true;
    case InstructionSet::vector_lanes:
      return TrialLanesKernel::runs_on(processor);
  }
  return false;
}

PathChoice choose_paths(const TrialPlan& plan, EnginePath forced,
                        const ProcessorFeatures& processor, RunReach reach) {
  PathChoice choice{{}, 0};
  const auto offer = [&choice](EnginePath path) {
    const auto tried = choice.paths.begin() + static_cast<std::ptrdiff_t>(choice.count);
    if (std::find(choice.paths.begin(), tried, path) == tried) {
      choice.paths[choice.count++] = path;
    }
  };
  if (const PathRow* row = row_of(forced);
      row != nullptr && row->counts(plan) && runs_on(row->needs, processor)) {
    offer(forced);
  }
  const bool lone_stamps = lone_stamps_suit(plan, reach);
  for (const PathRow& row : kPathRows) {
    if (row.suits(plan) && runs_on(row.needs, processor)) {
      offer(lone_stamps && row.path == EnginePath::seen_bits ? EnginePath::repeat_tally : row.path);
    }
  }
  return choice;
}

}  // namespace coincidenze
