// The fast way to a run's hit count: the same number the sorting loop finds, for every input,
// without sorting and spread over threads.
//
// A trial succeeds exactly when some value is drawn at least Z times (the sentinel closes the
// last run for every N except -1), so each trial counts occurrences and stops at the first value
// that reaches Z. Trial t starts t*K generator steps after the seed, so blocks of trials can run
// on separate threads from start states computed by jump-ahead; their hits add up to the same
// total for any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulation/trial_loop.h"

namespace coincidenze {

// Upper bound on the memory all threads' tallies may take together.
inline constexpr std::size_t kTallyMemoryBudget = std::size_t{64} << 20;

// The hit count when it follows from the shape alone, with no draw: no trials or draws, N = -1,
// Z <= 1, Z > K, or K > (Z-1)*|N| (some value must repeat Z times, by pigeonhole).
std::optional<std::int32_t> settled_hits(const RunShape& shape);

// What count_hits_by_sorting returns after seed_generator(seed). Uses at most `threads`
// threads (0 counts as 1). `sample` is the caller's buffer of sample_entries(K) entries with the
// sentinel last; it is used only when K is too large for the engine's tallies, and then the run
// goes through the sorting loop, seeding the process-wide generator.
std::int32_t count_hits(std::uint32_t seed, const RunShape& shape, std::int32_t* sample,
                        unsigned threads);

}  // namespace coincidenze
