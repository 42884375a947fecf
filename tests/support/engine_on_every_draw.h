// The engine for the dialogue's tests: count_hits with a thread for every draw, so that their
// tiny runs still spread over the threads they are given, and the chunks between them are
// tested too.
#pragma once

#include <cstdint>

#include "simulation/engine/engine_hooks.h"

namespace coincidenze {

inline std::int32_t count_on_every_draw(std::uint32_t seed, const RunShape& shape,
                                        std::int32_t* sample, unsigned threads,
                                        RunProgress* progress) {
  return count_hits(seed, shape, sample,
                    {.threads = threads, .draws_per_thread = 1, .progress = progress})
      .hits;
}

}  // namespace coincidenze
