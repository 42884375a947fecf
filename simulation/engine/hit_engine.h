// The fast way to a run's hit count: the same number the sorting loop finds, for every input,
// without sorting and spread over threads. This is all the program needs of the engine; the
// tests' and the benchmark's hooks into it are in engine_hooks.h.
//
// A trial succeeds exactly when some value is drawn at least Z times (the sentinel closes the
// last run for every N except -1), so each trial counts occurrences and stops at the first value
// that reaches Z. Trial t starts t*K generator steps after the seed, so blocks of trials can run
// on separate threads from start states computed by jump-ahead; their hits add up to the same
// total for any number of threads. Memory or threads that are refused make the run slower,
// never different.
#pragma once

#include <atomic>
#include <cstdint>

#include "simulation/reference/run_shape.h"
#include "simulation/reference/sample_buffer.h"

namespace coincidenze {

// How far a run has got, for a caller that shows it: the trials counted so far, which grows at
// the end of every chunk of trials (and after the race on the first trials) and ends at the run's
// trials when the count has not settled at once. `reached`, when set, is called each time with the
// new total and the run's trials, on the thread that counted the chunk; with several threads
// those calls may come in another order than their totals.
struct RunProgress {
  std::atomic<std::uint64_t> trials_done{0};
  void (*reached)(std::uint64_t trials_done, std::uint64_t trials) = nullptr;
};

// What count_hits_by_sorting returns after seed_generator(seed), counted on up to `threads`
// threads (0 counts as 1) and told to `progress` unless it is null. `sample` is the caller's
// buffer of sample_entries(K) entries with the sentinel last; the engine may overwrite its other
// entries, never the sentinel. The process-wide generator is left as it was.
std::int32_t count_hits(std::uint32_t seed, const RunShape& shape, std::int32_t* sample,
                        unsigned threads, RunProgress* progress = nullptr);

}  // namespace coincidenze
