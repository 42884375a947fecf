// The 95% Wilson score interval of an estimated probability: how far the share of trials that
// found Z equal values may lie from the probability itself. Change here how the interval is
// computed.
#pragma once

#include <cstdint>

namespace coincidenze {

struct Interval {
  double low;
  double high;
};

// For `hits` successes in `trials` > 0 trials (0 <= hits <= trials), with z = 1.959964 (the
// normal distribution's 97.5% point):
//   (h + z^2 / 2 -+ z sqrt(h (t - h) / t + z^2 / 4)) / (t + z^2)
// It stays within [0, 1], is never empty, and keeps its coverage for a share near 0 or 1, where
// the share plus or minus two standard errors would not.
Interval wilson_interval(std::int64_t hits, std::int64_t trials);

}  // namespace coincidenze
