// Jump-ahead for the random source's generator: any number of steps as one affine map of the
// state, so that a trial far down the sequence can start without drawing everything before it.
#pragma once

#include <cstdint>

#include "simulation/reference/random_source.h"

namespace coincidenze {

// The affine map state -> multiplier * state + increment (mod 2^64).
struct AffineMap {
  std::uint64_t multiplier;
  std::uint64_t increment;
};

constexpr std::uint64_t apply_map(AffineMap map, std::uint64_t state) {
  return map.multiplier * state + map.increment;
}

// The map that applies `inner`, then `outer`.
constexpr AffineMap compose(AffineMap outer, AffineMap inner) {
  return {outer.multiplier * inner.multiplier, apply_map(outer, inner.increment)};
}

// The map `count` generator steps make, found by repeated squaring in O(log count) (F. Brown,
// "Random Number Generation with Arbitrary Stride", 1994): applying it equals `count` steps.
constexpr AffineMap steps_map(std::uint64_t count) {
  AffineMap result{1, 0};
  for (AffineMap power{kMultiplier, kIncrement}; count != 0; count >>= 1) {
    if ((count & 1) != 0) {
      result = compose(power, result);
    }
    power = compose(power, power);
  }
  return result;
}

}  // namespace coincidenze
