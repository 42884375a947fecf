// A cost meter for the races' tests: it charges each timed slice the next cost of a list, in
// turn, so that the winner is the test's to choose; the slice still runs, so that its trials
// count.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "simulation/engine/path_race.h"

namespace coincidenze {

class CostsInTurn : public CostMeter {
 public:
  explicit CostsInTurn(std::vector<double> costs) : costs_(std::move(costs)) {}
  double seconds(EnginePath /*path*/, Slice slice) override {
    slice.run(slice.context);
    return costs_[calls_++ % costs_.size()];
  }
  std::size_t calls() const { return calls_; }

 private:
  std::vector<double> costs_;
  std::size_t calls_ = 0;
};

}  // namespace coincidenze
