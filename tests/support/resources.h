// Resources for tests that build the engine's parts by hand: a budget nothing exhausts, and a
// gate that refuses all memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulation/core/engine_resources.h"

namespace coincidenze {

inline EngineResources unlimited() { return {MemoryBudget(SIZE_MAX), &grant_everything}; }

// Refuses every allocation.
class RefuseMemory : public ResourceGate {
 public:
  bool may_allocate(std::size_t /*bytes*/) override { return false; }
};

}  // namespace coincidenze
