/*
 * Answers lookups from the registry's constant rows and filters those rows, by shape, reach and
 * processor, into the ordered list of paths a run tries.
 */
#include "simulation/engine/path_table.h"

#include <algorithm>

#include "simulation/engine/path_registry.h"

namespace coincidenze {

std::span<const PathRow> path_table() { return kPathRows; }

const PathRow* row_of(EnginePath path) {
  const auto row = std::find_if(kPathRows.begin(), kPathRows.end(),
                                [path](const PathRow& each) { return each.path == path; });
  return row == kPathRows.end() ? nullptr : &*row;
}

std::string_view path_name(EnginePath path) {
  const PathRow* row = row_of(path);
  // `automatic` has no row, so its name cannot come from the table.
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
    // A forced path that also suits comes up again in the loop below; one entry per path keeps the
    // list within its kPathCount slots.
    if (std::find(choice.paths.begin(), tried, path) == tried) {
      choice.paths[choice.count++] = path;
    }
  };
  // Forcing asks `counts`, not `suits`, so the sorting loop can enter only here; a forced path
  // that fails is dropped silently.
  if (const PathRow* row = row_of(forced);
      row != nullptr && row->counts(plan) && runs_on(row->needs, processor)) {
    offer(forced);
  }
  // Replay and prefix sorting suit every shape, so the list is never empty.
  for (const PathRow& row : kPathRows) {
    if (row.suits(plan, reach) && runs_on(row.needs, processor)) {
      offer(row.path);
    }
  }
  return choice;
}

}  // namespace coincidenze
