// The whole run as the user meets it: banner, four prompts, the trials, the result line and the
// closing pause. Its input, output and clock are passed in, so a run can be replayed in-process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "console/console_input.h"
#include "console/console_output.h"
#include "simulation/engine/hit_engine.h"

namespace coincidenze {

struct Console {
  ConsoleInput input;
  ConsoleOutput output;
};

// Whole seconds since 1970-01-01 00:00:00 UTC; read once per run.
using CalendarClock = std::function<std::int64_t()>;

enum class RunEnd {
  completed,      // the closing read returned
  out_of_memory,  // the sample buffer could not be allocated; no result line was written
};

// Writes the four prompts and reads the trials (10000000 unless a number replaces it), N, K and
// Z (0 unless read), each as the dialogue does. A failed read fails every later one.
RunShape ask_run_shape(Console& console);

// Where the sample buffer comes from: `bytes` of memory that std::free releases, or null when it
// cannot be had. The program takes it from std::malloc; a test may hand in memory it has filled.
using SampleAllocator = void* (*)(std::size_t bytes);
inline void* allocate_from_heap(std::size_t bytes) { return std::malloc(bytes); }

// How the run's hits are counted: count_hits (hit_engine.h) on up to `threads` threads, telling
// `progress` unless it is null. A test may give a counting function of its own with the same
// answers, such as the engine with its thresholds lowered so that tiny runs use every thread.
using HitCounter = std::int32_t (*)(std::uint32_t seed, const RunShape& shape, std::int32_t* sample,
                                    unsigned threads, RunProgress* progress);
struct DialogueEngine {
  unsigned threads = 1;
  RunProgress* progress = nullptr;
  HitCounter count = count_hits;
};

// Conducts one run, its trials counted as `engine` says. Leaves output in the buffer for the
// caller to flush at exit.
RunEnd run_dialogue(Console& console, const CalendarClock& clock, const DialogueEngine& engine,
                    SampleAllocator allocate = allocate_from_heap);

// The seed a clock reading gives: its low 32 bits, unchanged.
constexpr std::uint32_t seed_from_clock(std::int64_t seconds) {
  return static_cast<std::uint32_t>(seconds);
}

}  // namespace coincidenze
