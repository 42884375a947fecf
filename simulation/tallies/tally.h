// What every tally of one trial's values offers: the tally loop (tally_trial.h) and the engine's
// tally worker add draws through this interface; a few tallies offer more that the loop uses
// where it is there (add_all, a block of draws at once; add_counts, a block's counts of a few
// values).
//
// A tally is made for draws 0 .. values-1, at most `draws` of them per trial, and a trial stops
// adding at the first value that reaches z. Counter types are unsigned and hold 2z; the engine
// uses 16 bits (the compact tally, z < 2^15) or 32 bits (z < 2^31), the tests 8 bits, so that the
// wrap-around comes quickly. Memory comes from the engine's resources and may be refused
// (`made()`), or may not grow (`full()`). A tally keeps nothing from one trial to the next that
// next_trial() does not forget: the direct, hashed and repeat tallies forget by moving a base or
// a stamp on, and clear their memory only when that wraps around; the seen-bits, narrow and
// pair-buckets tallies clear what their trial touched (touched_list.h); the packed tally clears
// one word.
#pragma once

#include <concepts>
#include <cstdint>

#include "simulation/core/engine_resources.h"

namespace coincidenze {

template <typename T>
concept Tally =
    std::constructible_from<T, EngineResources&, std::uint32_t, std::uint32_t, std::uint32_t> &&
    requires(T tally, const T& held, std::uint32_t value) {
  { held.made() } -> std::same_as<bool>;       // its memory was granted
  { held.full() } -> std::same_as<bool>;       // the last add stopped for want of room
  { tally.add(value) } -> std::same_as<bool>;  // true: z reached, or full
  tally.next_trial();
};

}  // namespace coincidenze
