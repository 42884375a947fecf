#include "simulation/probability/wilson_interval.h"

#include <algorithm>
#include <cmath>

namespace coincidenze {

Interval wilson_interval(std::int64_t hits, std::int64_t trials) {
  constexpr double kNormalQuantile = 1.959963984540054;
  constexpr double kSquare = kNormalQuantile * kNormalQuantile;
  const double h = static_cast<double>(hits);
  const double t = static_cast<double>(trials);
  const double centre = h + kSquare / 2;
  const double spread = kNormalQuantile * std::sqrt(h * (t - h) / t + kSquare / 4);
  const double scale = t + kSquare;
  // At h = 0 the lower end is 0 exactly, and at h = t the upper one 1, which the rounding of
  // the formula would miss by a unit; the clamps keep it within [0, 1] elsewhere.
  return {hits == 0 ? 0.0 : std::max(0.0, (centre - spread) / scale),
          hits == trials ? 1.0 : std::min(1.0, (centre + spread) / scale)};
}

}  // namespace coincidenze
