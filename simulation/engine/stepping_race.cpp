#include "simulation/engine/stepping_race.h"

#include <algorithm>
#include <array>

namespace coincidenze {

DrawStepping fastest_draw_stepping(const LanesTarget* target, const TrialPlan& plan,
                                   CostMeter& meter) {
  if (target == nullptr || target->block_fill == nullptr || target->block_remainders == nullptr) {
    return draw_stepping(target);
  }
  // The chains alone race too: on Zen 5 the scalar multiplies keep up with SSE4's vectors.
  const std::array<DrawStepping, 3> ways = draw_steppings(*target);
  struct Filling {
    const DrawBlocks* blocks;
    std::uint64_t state;
    alignas(64) std::array<std::uint32_t, kDrawBlock> block;
  };
  std::array<double, ways.size()> least = {};
  for (int round = 0; round < kSteppingRounds; ++round) {
    for (std::size_t way = 0; way < ways.size(); ++way) {
      const DrawBlocks blocks(plan, ways[way]);
      Filling filling{&blocks, 1, {}};
      const CostMeter::Slice slice{[](void* opaque) {
                                     auto& fill = *static_cast<Filling*>(opaque);
                                     for (int block = 0; block < kSteppingBlocks; ++block) {
                                       fill.state = fill.blocks->fill(fill.state, kDrawBlock,
                                                                      fill.block.data());
                                     }
                                   },
                                   &filling};
      const double seconds = meter.seconds(EnginePath::automatic, slice);
      least[way] = round == 0 ? seconds : std::min(least[way], seconds);
    }
  }
  return ways[static_cast<std::size_t>(std::min_element(least.begin(), least.end()) -
                                       least.begin())];
}

}  // namespace coincidenze
