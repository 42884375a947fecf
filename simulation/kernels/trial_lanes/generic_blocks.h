// The draw blocks' loops once, for every target whose vectors are written against LaneOps
// (simulation/core/lane_ops/): the fill by vectors of states, the compaction and the counts of
// small values that DrawBlocks (draw_blocks.h) calls through a target's entry. generic_lanes.h
// includes this after its own definitions (Vector, Reducer, draws_of_doubled), inside the target's
// namespace and region.

// The draw blocks' fill (draw_blocks.h) by kFillStates consecutive states at once, in
// kFillVectors vectors taken in pairs: lane i of a pair's first vector holds the state 2i steps
// after the pair's first, lane i of its second the state 2i + 1, so that interleaving their
// draws writes them in order. All lanes step on by kFillStates at once. ahead[j] maps a state to
// the one j + 1 steps on, for j below 32. Writes the draws of the first count - count %
// kFillStates steps after `state` and returns how many.
//
// A vector's states step by a chain of dependent multiplies and additions, so the fill waits on
// those chains unless enough vectors step side by side. With 4, a block of 1,024 draws over
// 2^31-1 values took 276 ns (AVX2) and 545 ns (SSE4) here; with 8, 191 and 376 ns. Targets of 8
// lanes or more keep 4 vectors: the steps ahead reach 32 states.
constexpr int kFillVectors = LaneOps::kLanes64 >= 8 ? 4 : 8;
constexpr std::uint32_t kFillStates = kFillVectors * LaneOps::kLanes64;
static_assert(kFillStates <= 32);

template <typename Reduce>
std::uint32_t fill_block_by_multiply_add(const AffineMap* ahead, std::uint64_t state,
                                         const Reduce& reducer, std::uint32_t count,
                                         std::uint32_t* out) {
  constexpr std::uint32_t kPerPair = 2 * LaneOps::kLanes64;
  alignas(64) std::uint64_t doubled[kFillStates];
  for (std::uint32_t pair = 0; pair < kFillStates; pair += kPerPair) {
    for (std::uint32_t lane = 0; lane < LaneOps::kLanes64; ++lane) {
      doubled[pair + lane] = 2 * apply_map(ahead[pair + 2 * lane], state);
      doubled[pair + LaneOps::kLanes64 + lane] = 2 * apply_map(ahead[pair + 2 * lane + 1], state);
    }
  }
  Vector states[kFillVectors];
#pragma GCC unroll 8
  for (int vector = 0; vector < kFillVectors; ++vector) {
    states[vector] = LaneOps::load(doubled + LaneOps::kLanes64 * vector);
  }
  // On doubled states the stride is u -> a u + 2c.
  const AffineMap stride = ahead[kFillStates - 1];
  const LaneOps::Multiplier multiplier = LaneOps::multiplier(stride.multiplier);
  const Vector increment = LaneOps::broadcast64(2 * stride.increment);
  std::uint32_t index = 0;
  for (; index + kFillStates <= count; index += kFillStates) {
    // Unrolled, so that the states stay in registers.
#pragma GCC unroll 8
    for (int pair = 0; pair < kFillVectors / 2; ++pair) {
      LaneOps::store(
          out + index + kPerPair * static_cast<std::uint32_t>(pair),
          LaneOps::interleave_low_halves(draws_of_doubled(states[2 * pair], reducer),
                                         draws_of_doubled(states[2 * pair + 1], reducer)));
    }
#pragma GCC unroll 8
    for (int vector = 0; vector < kFillVectors; ++vector) {
      states[vector] = LaneOps::multiply_add64(states[vector], multiplier, increment);
    }
  }
  return index;
}

// The same by halves (generic_lanes.h), for targets without a 64-bit multiply: the states as
// kFillVectors / 2 pairs of vectors of 32-bit lanes, their high halves and their low ones, lane j
// of pair p holding the state p kPerPair + j + 1 steps after `state`, so that the draws come out
// in order. A step by u -> a u + c takes the widening products a_l l + c of the even lanes and of
// the odd ones, which give the new low halves and the carries into the high ones, and
// a_l h + a_h l in 32-bit lanes.
template <typename Reduce>
std::uint32_t fill_block_by_halves(const AffineMap* ahead, std::uint64_t state,
                                   const Reduce& reducer, std::uint32_t count, std::uint32_t* out) {
  constexpr std::uint32_t kPerPair = 2 * LaneOps::kLanes64;
  constexpr int kPairs = kFillVectors / 2;
  alignas(64) std::uint32_t first_highs[kFillStates];
  alignas(64) std::uint32_t first_lows[kFillStates];
  for (std::uint32_t index = 0; index < kFillStates; ++index) {
    const std::uint64_t doubled = 2 * apply_map(ahead[index], state);
    first_highs[index] = static_cast<std::uint32_t>(doubled >> 32);
    first_lows[index] = static_cast<std::uint32_t>(doubled);
  }
  Vector highs[kPairs];
  Vector lows[kPairs];
#pragma GCC unroll 8
  for (int pair = 0; pair < kPairs; ++pair) {
    highs[pair] = LaneOps::load(first_highs + kPerPair * static_cast<std::uint32_t>(pair));
    lows[pair] = LaneOps::load(first_lows + kPerPair * static_cast<std::uint32_t>(pair));
  }
  const AffineMap stride = ahead[kFillStates - 1];
  const Vector a_low = LaneOps::broadcast32(static_cast<std::uint32_t>(stride.multiplier));
  const Vector a_high = LaneOps::broadcast32(static_cast<std::uint32_t>(stride.multiplier >> 32));
  const Vector increment = LaneOps::broadcast64(2 * stride.increment);
  std::uint32_t index = 0;
  for (; index + kFillStates <= count; index += kFillStates) {
    // Unrolled, so that the states stay in registers.
#pragma GCC unroll 8
    for (int pair = 0; pair < kPairs; ++pair) {
      LaneOps::store(out + index + kPerPair * static_cast<std::uint32_t>(pair),
                     remainders32_of(LaneOps::shift_right32<1>(highs[pair]), reducer));
      const Vector even =
          LaneOps::add64(LaneOps::multiply_low_halves(lows[pair], a_low), increment);
      const Vector odd = LaneOps::add64(
          LaneOps::multiply_low_halves(LaneOps::shift_right64<32>(lows[pair]), a_low), increment);
      highs[pair] = LaneOps::add32(LaneOps::add32(LaneOps::interleave_high_halves(even, odd),
                                                  LaneOps::multiply32(highs[pair], a_low)),
                                   LaneOps::multiply32(lows[pair], a_high));
      lows[pair] = LaneOps::interleave_low_halves(even, odd);
    }
  }
  return index;
}

inline std::uint32_t fill_block(const AffineMap* ahead, std::uint64_t state, ShortDivision by,
                                std::uint32_t divisor, std::uint32_t count, std::uint32_t* out) {
  std::uint32_t filled = 0;
  // The target's way of stepping, with the remainders by subtraction.
  if (with_subtracting_reducer(divisor, [&](const auto& reducer) {
        if constexpr (LaneOps::kDrawsByHalves) {
          filled = fill_block_by_halves(ahead, state, reducer, count, out);
        } else {
          filled = fill_block_by_multiply_add(ahead, state, reducer, count, out);
        }
      })) {
    return filled;
  }
  // The remainders by halves need a divisor of 2 or more.
  if (LaneOps::kDrawsByHalves && divisor >= 2) {
    return fill_block_by_halves(ahead, state, make_halves_reducer(by, divisor), count, out);
  }
  return fill_block_by_multiply_add(ahead, state, make_reducer(by, divisor), count, out);
}

// The draw blocks' compaction (draw_blocks.h): a vector of draws at a time, those within
// low .. low + width - 1 packed to its front and the whole vector stored at the next free place;
// the lanes past the kept ones are overwritten by the next vector's, and they never reach past
// the draws read so far, for which `kept` has room. The draws after the last whole vector go by
// scalars (draw_blocks.h).
inline std::uint32_t keep_within(const std::uint32_t* draws, std::uint32_t count, std::uint32_t low,
                                 std::uint32_t width, std::uint32_t* kept) {
  constexpr std::uint32_t kPerVector = 2 * LaneOps::kLanes64;
  const Vector lows = LaneOps::broadcast32(low);
  const Vector widths = LaneOps::broadcast32(width);
  std::uint32_t found = 0;
  std::uint32_t index = 0;
  for (; index + kPerVector <= count; index += kPerVector) {
    const Vector values = LaneOps::load(draws + index);
    const auto within = LaneOps::less32(LaneOps::subtract32(values, lows), widths);
    LaneOps::store(kept + found, LaneOps::compress32(values, within));
    found += static_cast<std::uint32_t>(LaneOps::count_set<4>(within));
  }
  return found + keep_within_by_scalars(draws + index, count - index, low, width, kept + found);
}

// The draw blocks' counts of the values 0 .. 3 (draw_blocks.h): each draw v adds 1 to byte v of
// its 32-bit lane, by adding 2^(8v). Two sums take turns, so that a lane sees at most
// kDrawBlock / (2 * kPerVector) <= 128 draws and no byte carries into the next. At the end the
// even and the odd bytes of every lane are summed in 16-bit fields, which hold kDrawBlock. The
// draws after the last pair of whole vectors go by scalars (draw_blocks.h).
inline std::uint64_t count_small_values(const std::uint32_t* draws, std::uint32_t count) {
  constexpr std::uint32_t kPerVector = 2 * LaneOps::kLanes64;
  static_assert(kDrawBlock / (2 * kPerVector) < 256);
  Vector bytes[2] = {LaneOps::broadcast32(0), LaneOps::broadcast32(0)};
  std::uint32_t index = 0;
  for (; index + 2 * kPerVector <= count; index += 2 * kPerVector) {
#pragma GCC unroll 2
    for (std::uint32_t sum = 0; sum < 2; ++sum) {
      const Vector values = LaneOps::load(draws + index + kPerVector * sum);
      bytes[sum] =
          LaneOps::add32(bytes[sum], LaneOps::powers_of_two32(LaneOps::shift_left32_by(values, 3)));
    }
  }
  alignas(64) std::uint32_t lanes[2 * kPerVector];
  LaneOps::store(lanes, bytes[0]);
  LaneOps::store(lanes + kPerVector, bytes[1]);
  std::uint32_t even = 0;  // values 0 and 2
  std::uint32_t odd = 0;   // values 1 and 3
  for (const std::uint32_t lane : lanes) {
    even += lane & 0x00FF'00FF;
    odd += lane >> 8 & 0x00FF'00FF;
  }
  const std::uint64_t counts = (even & 0xFFFF) | std::uint64_t{odd & 0xFFFF} << 16 |
                               std::uint64_t{even >> 16} << 32 | std::uint64_t{odd >> 16} << 48;
  return counts + count_small_values_by_scalars(draws + index, count - index);
}
