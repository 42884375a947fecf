#include "simulation/reference/random_source.h"

namespace coincidenze {
namespace {

std::uint64_t generator_state = kUnseededState;

}  // namespace

void seed_generator(std::uint32_t seed) { generator_state = seed; }

std::int32_t next_random() {
  generator_state = step_state(generator_state);
  return output_of(generator_state);
}

std::int32_t random_below(std::int32_t n) {
  if (n == 0) {
    return 0;
  }
  // The output is never negative, so the truncating remainder lies in 0 .. |n|-1 and the
  // division cannot overflow, even for n = -2147483648.
  return next_random() % n;
}

}  // namespace coincidenze
