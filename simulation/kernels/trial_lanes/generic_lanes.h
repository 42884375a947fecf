// The trial lanes once (and, through generic_blocks.h, the draw blocks' loops), for every
// target whose vectors are written against LaneOps (the targets' few primitives in
// simulation/core/lane_ops/): each target's file includes this inside a namespace and a target
// region of its own, after LaneOps and the headers both need (lanes_avx2.cpp shows the frame). How
// the kernel counts is in trial_lanes_kernel.h; here the vector width is LaneOps::kLanes64, never a
// constant of the algorithm.
//
// Each 64-bit lane of a group's state vectors (lanes numbered across them) counts a run of
// consecutive trials, one trial a group: lane t's run starts t runs after the first trial. A
// trial's last draw is then the state its lane's next trial starts from. Packing the lanes' draws
// into one vector of 16- or 32-bit lanes puts them in an order of the target's own; the lane
// numbers, packed the same way, say which lanes still have a trial of their run to count.

using Vector = LaneOps::Vector;

// r mod N in the low half of each 64-bit lane, for outputs r below 2^31 in the low halves:
// floor(r / N) by the short division (short_division.h), then r - N floor(r / N). The multiplies
// read the low halves alone, and the subtraction's borrow stays in the high ones, so whatever
// the high halves hold is left there.
struct Reducer {
  Vector multiplier;
  LaneOps::ShiftCount shift;
  Vector divisor;
};

inline Reducer make_reducer(ShortDivision by, std::uint32_t divisor) {
  return {LaneOps::broadcast64(by.multiplier), LaneOps::shift_count(by.shift),
          LaneOps::broadcast64(divisor)};
}

inline Reducer make_reducer(const LanesPlan::Maps& maps) {
  return make_reducer(maps.quotients, static_cast<std::uint32_t>(maps.divisor));
}

inline Vector remainders_of(Vector outputs, const Reducer& by) {
  const Vector quotients =
      LaneOps::shift_right64(LaneOps::multiply_low_halves(outputs, by.multiplier), by.shift);
  return LaneOps::subtract64(outputs, LaneOps::multiply_low_halves(quotients, by.divisor));
}

// The draws of the doubled states u = 2s mod 2^64 just stepped to, whose outputs are u >> 33.
inline Vector draws_of_doubled(Vector doubled, const Reducer& by) {
  return remainders_of(LaneOps::shift_right64<33>(doubled), by);
}

// The draws by halves, for targets without a 64-bit multiply (LaneOps::kDrawsByHalves): two
// state vectors' lanes at a time in one vector of 32-bit lanes, in low_halves' order. With
// u0 = h 2^32 + l and a = a_h 2^32 + a_l, the high half of a u0 + c mod 2^64 is
// hi32(a_l l + c) + a_l h + a_h l mod 2^32: one widening multiply a state vector for the first
// term, and two 32-bit multiplies for the other two, for both state vectors at once.
//
// r mod N as above, but in 32-bit lanes: with the short division's shift 31 + l at least 32
// (N >= 2, so l >= 1), floor(r / N) = hi32(m r) >> (31 + l - 32).
struct HalvesReducer {
  Vector multiplier;  // m in every 32-bit lane
  LaneOps::ShiftCount shift;
  Vector divisor;
};

inline HalvesReducer make_halves_reducer(ShortDivision by, std::uint32_t divisor) {
  return {LaneOps::broadcast32(by.multiplier), LaneOps::shift_count(by.shift - 32),
          LaneOps::broadcast32(divisor)};
}

inline HalvesReducer make_halves_reducer(const LanesPlan::Maps& maps) {
  return make_halves_reducer(maps.quotients, static_cast<std::uint32_t>(maps.divisor));
}

inline Vector remainders32_of(Vector outputs, const HalvesReducer& by) {
  const Vector quotients =
      LaneOps::shift_right32(LaneOps::multiply_high32(outputs, by.multiplier), by.shift);
  return LaneOps::subtract32(outputs, LaneOps::multiply32(quotients, by.divisor));
}

// r mod N by subtraction, in 32-bit lanes, for a divisor N of at least 2^(31 - Rounds): every
// output r is below 2^31 <= 2^Rounds N, and taking 2^j N away wherever it does not exceed r, for
// j = Rounds-1 down to 0, leaves r mod N (after step j, r < 2^j N). One step is min(r, r - 2^j N)
// in unsigned lanes, as r - 2^j N wraps to above r exactly when 2^j N > r: two operations a step,
// where the short division takes five to nine. Lanes holding 0 stay 0.
template <int Rounds>
struct SubtractingReducer {
  Vector multiples[Rounds];  // 2^j N in every 32-bit lane, j = Rounds-1 first
};

// The steps that reduce by N this way where they are cheaper than the short division (three at
// most, N >= 2^28), or 0.
constexpr int subtraction_rounds(std::uint32_t divisor) {
  constexpr int kMostRounds = 3;
  for (int rounds = 1; rounds <= kMostRounds; ++rounds) {
    if (divisor >= std::uint32_t{1} << (31 - rounds)) {
      return rounds;
    }
  }
  return 0;
}

template <int Rounds>
SubtractingReducer<Rounds> make_subtracting_reducer(std::uint32_t divisor) {
  SubtractingReducer<Rounds> reducer;
  for (int step = 0; step < Rounds; ++step) {
    reducer.multiples[step] = LaneOps::broadcast32(divisor << (Rounds - 1 - step));
  }
  return reducer;
}

template <int Rounds>
Vector remainders32_of(Vector outputs, const SubtractingReducer<Rounds>& by) {
  for (const Vector multiple : by.multiples) {
    outputs = LaneOps::min32(outputs, LaneOps::subtract32(outputs, multiple));
  }
  return outputs;
}

// Calls use(reducer) with the subtracting reducer for `divisor` and returns true, or returns false
// where the short division is as cheap.
template <typename Use>
bool with_subtracting_reducer(std::uint32_t divisor, Use use) {
  switch (subtraction_rounds(divisor)) {
    case 1:
      use(make_subtracting_reducer<1>(divisor));
      return true;
    case 2:
      use(make_subtracting_reducer<2>(divisor));
      return true;
    case 3:
      use(make_subtracting_reducer<3>(divisor));
      return true;
    default:
      return false;
  }
}

// The draws of doubled states, as for the short division; the high halves of the lanes stay 0.
template <int Rounds>
Vector draws_of_doubled(Vector doubled, const SubtractingReducer<Rounds>& by) {
  return remainders32_of(LaneOps::shift_right64<33>(doubled), by);
}

// A group's start states as the draws by halves read them: each pair's high and low halves.
template <int StateVectors>
struct StartHalves {
  static constexpr int kPairs = StateVectors / 2;
  Vector highs[kPairs];
  Vector lows[kPairs];
};

template <int StateVectors>
COINCIDENZE_FOLDED StartHalves<StateVectors> start_halves(const Vector (&starts)[StateVectors]) {
  StartHalves<StateVectors> halves;
#pragma GCC unroll 2
  for (int pair = 0; pair < StateVectors / 2; ++pair) {
    halves.highs[pair] = LaneOps::high_halves(starts[2 * pair], starts[2 * pair + 1]);
    halves.lows[pair] = LaneOps::low_halves(starts[2 * pair], starts[2 * pair + 1]);
  }
  return halves;
}

// One draw of every lane of a group, by the draw's map u -> a u + c, packed as LaneWidth packs
// them: the outputs' remainders, or with kRemainders false the outputs. With kLast, the trials'
// last draw, the states drawn go to `next` too: the next trials start from them.
template <typename LaneWidth, bool kRemainders, bool kLast = false>
COINCIDENZE_FOLDED Vector wire_by_multiply_add(const Vector (&starts)[LaneWidth::kStateVectors],
                                               std::uint64_t a, std::uint64_t c,
                                               const Reducer& reducer, Vector* next = nullptr) {
  const LaneOps::Multiplier multiplier = LaneOps::multiplier(a);
  const Vector increment = LaneOps::broadcast64(c);
  Vector draws[LaneWidth::kStateVectors];
  // Unrolled, here and in the callers, so that the states and draws stay in registers.
#pragma GCC unroll 4
  for (int vector = 0; vector < LaneWidth::kStateVectors; ++vector) {
    const Vector stepped = LaneOps::multiply_add64(starts[vector], multiplier, increment);
    draws[vector] =
        kRemainders ? draws_of_doubled(stepped, reducer) : LaneOps::shift_right64<33>(stepped);
    if constexpr (kLast) {
      next[vector] = stepped;
    }
  }
  return LaneWidth::packed(draws);
}

template <typename LaneWidth, bool kRemainders, bool kLast = false>
COINCIDENZE_FOLDED Vector wire_by_halves(const Vector (&starts)[LaneWidth::kStateVectors],
                                         const StartHalves<LaneWidth::kStateVectors>& halves,
                                         std::uint64_t a_l, std::uint64_t a_h, std::uint64_t c,
                                         const HalvesReducer& reducer, Vector* next = nullptr) {
  // a_l and a_h each hold their half of a twice. The widening multiplies read the low half of
  // every 64-bit lane: a_l there too.
  const Vector a_low = LaneOps::broadcast32_held_twice(a_l);
  const Vector a_high = LaneOps::broadcast32_held_twice(a_h);
  const Vector increment = LaneOps::broadcast64(c);
  Vector draws[LaneWidth::kStateVectors / 2];
#pragma GCC unroll 2
  for (int pair = 0; pair < LaneWidth::kStateVectors / 2; ++pair) {
    // The new low halves, and the carries into the high ones.
    Vector first = LaneOps::add64(LaneOps::multiply_low_halves(starts[2 * pair], a_low), increment);
    Vector second =
        LaneOps::add64(LaneOps::multiply_low_halves(starts[2 * pair + 1], a_low), increment);
    const Vector high =
        LaneOps::add32(LaneOps::add32(LaneOps::high_halves(first, second),
                                      LaneOps::multiply32(halves.highs[pair], a_low)),
                       LaneOps::multiply32(halves.lows[pair], a_high));
    if constexpr (kLast) {
      LaneOps::join_high_halves(first, second, high);
      next[2 * pair] = first;
      next[2 * pair + 1] = second;
    }
    // The doubled state's output: its bits 33 .. 63.
    const Vector outputs = LaneOps::shift_right32<1>(high);
    draws[pair] = kRemainders ? remainders32_of(outputs, reducer) : outputs;
  }
  return LaneWidth::packed_halves(draws);
}

// 4 state vectors' trials, draws in unsigned 16-bit lanes.
struct NarrowLanes {
  static constexpr int kStateVectors = 4;
  static constexpr std::uint32_t kTrials = kStateVectors * LaneOps::kLanes64;
  static constexpr unsigned kLaneBytes = 2;

  // Draws below 2^16, zero above in their 64-bit lanes: each pack keeps every value.
  static Vector packed(const Vector (&draws)[kStateVectors]) {
    return LaneOps::pack32_to16(LaneOps::pack32_to16(draws[0], draws[1]),
                                LaneOps::pack32_to16(draws[2], draws[3]));
  }
  // The same from draws already in 32-bit lanes, two state vectors' to a vector.
  static Vector packed_halves(const Vector (&draws)[kStateVectors / 2]) {
    return LaneOps::pack32_to16(draws[0], draws[1]);
  }
  static Vector lower(Vector a, Vector b) { return LaneOps::min16(a, b); }
  static Vector upper(Vector a, Vector b) { return LaneOps::max16(a, b); }
  using Mask = decltype(LaneOps::every16());
  static Mask every() { return LaneOps::every16(); }
  // The lanes of `among` where a and b differ.
  static Mask unequal(Mask among, Vector a, Vector b) { return LaneOps::unequal16(among, a, b); }
  // The lanes whose number (below 2^15) is below `count`.
  static Mask below(Vector numbers, std::uint32_t count) {
    return LaneOps::below16(numbers, static_cast<std::uint16_t>(count));
  }
};

// 2 state vectors' trials, draws in unsigned 32-bit lanes.
struct WideLanes {
  static constexpr int kStateVectors = 2;
  static constexpr std::uint32_t kTrials = kStateVectors * LaneOps::kLanes64;
  static constexpr unsigned kLaneBytes = 4;

  static Vector packed(const Vector (&draws)[kStateVectors]) {
    return LaneOps::low_halves(draws[0], draws[1]);
  }
  static Vector packed_halves(const Vector (&draws)[kStateVectors / 2]) { return draws[0]; }
  static Vector lower(Vector a, Vector b) { return LaneOps::min32(a, b); }
  static Vector upper(Vector a, Vector b) { return LaneOps::max32(a, b); }
  using Mask = decltype(LaneOps::every32());
  static Mask every() { return LaneOps::every32(); }
  static Mask unequal(Mask among, Vector a, Vector b) { return LaneOps::unequal32(among, a, b); }
  static Mask below(Vector numbers, std::uint32_t count) {
    return LaneOps::below32(numbers, count);
  }
};

template <int Wires>
constexpr auto kNetwork = odd_even_merge_network<Wires>();

template <typename LaneWidth>
COINCIDENZE_FOLDED void exchange(Vector& low, Vector& high) {
  const Vector smaller = LaneWidth::lower(low, high);
  high = LaneWidth::upper(low, high);
  low = smaller;
}

// Wire i holds every lane's draw i; the network sorts each lane's draws. The folds keep every
// index a constant, so that the wires can live in registers.
template <typename LaneWidth, int K, std::size_t... Index>
COINCIDENZE_FOLDED void sort_wires(Vector (&wires)[K], std::index_sequence<Index...>) {
  (exchange<LaneWidth>(wires[kNetwork<K>[Index].low], wires[kNetwork<K>[Index].high]), ...);
}

// The lanes whose sorted wires i and i + Gap differ for every i: no Gap + 1 equal draws.
template <typename LaneWidth, int Gap, int K, std::size_t... Wire>
COINCIDENZE_FOLDED typename LaneWidth::Mask unequal_at_gap(const Vector (&wires)[K],
                                                           std::index_sequence<Wire...>) {
  // Two chains of masks, half as long as one.
  typename LaneWidth::Mask unequal[2] = {LaneWidth::every(), LaneWidth::every()};
  ((unequal[Wire % 2] = LaneWidth::unequal(unequal[Wire % 2], wires[Wire], wires[Wire + Gap])),
   ...);
  return LaneOps::both(unequal[0], unequal[1]);
}

// The lanes without Z equal draws among their K draws, wires[0 .. K-1], which are left sorted.
template <typename LaneWidth, int K>
COINCIDENZE_FOLDED typename LaneWidth::Mask lanes_without_hit(Vector (&wires)[K], std::uint32_t z) {
  sort_wires<LaneWidth, K>(wires, std::make_index_sequence<kNetwork<K>.size()>());
  if (z == 2) {
    return unequal_at_gap<LaneWidth, 1>(wires, std::make_index_sequence<K - 1>());
  }
  if (z == 3) {
    return unequal_at_gap<LaneWidth, 2>(wires, std::make_index_sequence<K - 2>());
  }
  const auto gap = static_cast<int>(z - 1);
  typename LaneWidth::Mask unequal = LaneWidth::every();
  for (int wire = 0; wire + gap < K; ++wire) {
    unequal = LaneWidth::unequal(unequal, wires[wire], wires[wire + gap]);
  }
  return unequal;
}

// Trials go in groups of LaneWidth::kTrials, lane t counting trials t G .. t G + G - 1 for G
// groups. Every draw of a group comes from its lanes' start states by one multiply-add with the
// jump map of that draw, so no draw waits on another, and the last draw's states start the next
// group. A group whose trials run out in some lanes is counted whole and only the lanes with a
// trial kept. The k draws of a group (without
// kRemainders, the outputs they come from) are packed into wires[0 .. k-1], and
// without_hit(wires) gives the lanes without Z equal draws among them; k is a
// std::integral_constant where it is known when compiling, so that the draw loop unrolls.
template <typename LaneWidth, bool kRemainders, typename Draws, typename WithoutHit>
inline std::int32_t count_groups_with(std::uint64_t state, std::uint64_t trials,
                                      const LanesPlan::Maps& maps, Draws k, Vector* wires,
                                      WithoutHit without_hit) {
  constexpr int kVectors = LaneWidth::kStateVectors;
  constexpr std::uint32_t kTrials = LaneWidth::kTrials;
  const std::uint64_t groups = trials / kTrials + (trials % kTrials != 0 ? 1 : 0);
  // Each lane's first state (doubled), a run of `groups` trials after the last lane's, and its
  // number.
  const AffineMap run = steps_map(static_cast<std::uint64_t>(k) * groups);
  alignas(64) std::uint64_t firsts[kTrials];
  alignas(64) std::uint64_t numbers[kTrials];
  std::uint64_t lane_state = state;
  for (std::uint32_t lane = 0; lane < kTrials; ++lane) {
    firsts[lane] = 2 * lane_state;
    lane_state = apply_map(run, lane_state);
    numbers[lane] = lane;
  }
  Vector starts[kVectors];
  Vector numbered[kVectors];
#pragma GCC unroll 4
  for (int vector = 0; vector < kVectors; ++vector) {
    starts[vector] = LaneOps::load(firsts + LaneOps::kLanes64 * vector);
    numbered[vector] = LaneOps::load(numbers + LaneOps::kLanes64 * vector);
  }
  // The lane numbers, packed as their draws are.
  Vector lane_numbers;
  if constexpr (LaneOps::kDrawsByHalves) {
    lane_numbers = LaneWidth::packed_halves(start_halves(numbered).lows);
  } else {
    lane_numbers = LaneWidth::packed(numbered);
  }
  const auto reducer = [&maps] {
    if constexpr (LaneOps::kDrawsByHalves) {
      return make_halves_reducer(maps);
    } else {
      return make_reducer(maps);
    }
  }();
  // Lane t has a trial t groups + group before `trials` for t below ceil((trials - group) /
  // groups): with trials = q groups + r, for t <= q in the first r groups and t < q after.
  const std::uint64_t whole_runs = groups != 0 ? trials / groups : 0;
  const std::uint64_t longer_groups = groups != 0 ? trials % groups : 0;
  const std::uint32_t last = static_cast<std::uint32_t>(k) - 1;
  std::int64_t hits = 0;
  for (std::uint64_t group = 0; group < groups; ++group) {
    // The last draw first, so that the next group's states are ready early.
    Vector next[kVectors];
    if constexpr (LaneOps::kDrawsByHalves) {
      const StartHalves<kVectors> halves = start_halves(starts);
      wires[last] = wire_by_halves<LaneWidth, kRemainders, true>(
          starts, halves, maps.draw_multiplier_lows[last], maps.draw_multiplier_highs[last],
          maps.draw_increments[last], reducer, next);
      for (std::uint32_t draw = 0; draw < last; ++draw) {
        wires[draw] = wire_by_halves<LaneWidth, kRemainders>(
            starts, halves, maps.draw_multiplier_lows[draw], maps.draw_multiplier_highs[draw],
            maps.draw_increments[draw], reducer);
      }
    } else {
      wires[last] = wire_by_multiply_add<LaneWidth, kRemainders, true>(
          starts, maps.draw_multipliers[last], maps.draw_increments[last], reducer, next);
      for (std::uint32_t draw = 0; draw < last; ++draw) {
        wires[draw] = wire_by_multiply_add<LaneWidth, kRemainders>(
            starts, maps.draw_multipliers[draw], maps.draw_increments[draw], reducer);
      }
    }
#pragma GCC unroll 4
    for (int vector = 0; vector < kVectors; ++vector) {
      starts[vector] = next[vector];
    }
    const auto without = without_hit(wires);
    const std::uint64_t lanes = whole_runs + (group < longer_groups ? 1 : 0);
    if (lanes >= kTrials) {
      hits += std::int64_t{kTrials} - LaneOps::count_set<LaneWidth::kLaneBytes>(without);
    } else {
      const auto real = LaneWidth::below(lane_numbers, static_cast<std::uint32_t>(lanes));
      hits += static_cast<std::int64_t>(lanes) -
              LaneOps::count_set<LaneWidth::kLaneBytes>(LaneOps::both(without, real));
    }
  }
  return static_cast<std::int32_t>(hits);
}

// Up to kMostRegisterDraws draws: the network unrolled over registers.
template <typename LaneWidth, int K>
struct WithoutHitInRegisters {
  std::uint32_t z;
  // `packed` is count_groups' array of K wires, sorted where it lies.
  COINCIDENZE_FOLDED typename LaneWidth::Mask operator()(Vector* packed) const {
    return lanes_without_hit<LaneWidth, K>(*reinterpret_cast<Vector(*)[K]>(packed), z);
  }
};

template <typename LaneWidth, int K>
std::int32_t count_groups(std::uint64_t state, std::uint64_t trials, const LanesPlan& plan) {
  Vector wires[K];
  return count_groups_with<LaneWidth, true>(state, trials, plan.maps,
                                            std::integral_constant<std::uint32_t, K>(), wires,
                                            WithoutHitInRegisters<LaneWidth, K>{plan.z});
}

// Sorts the `Wires` wires at `packed` in registers: a run of the longer network. The wires move
// one vector at a time: a copy of the whole array, which GCC makes a string move, leaves the
// loads waiting for its stores (on Zen 5 the memory network took a fifth longer).
template <typename LaneWidth, int Wires, std::size_t... Wire>
void sort_run_of(Vector* packed, std::index_sequence<Wire...>) {
  Vector run[Wires] = {LaneOps::load(packed + Wire)...};
  sort_wires<LaneWidth, Wires>(run, std::make_index_sequence<kNetwork<Wires>.size()>());
  (LaneOps::store(packed + Wire, run[Wire]), ...);
}

template <typename LaneWidth, int Wires>
void sort_run(Vector* packed) {
  sort_run_of<LaneWidth, Wires>(packed, std::make_index_sequence<Wires>());
}

using RunSorter = void (*)(Vector*);
// A plain array: std::array<RunSorter> would drop the vector type's attributes.
template <std::size_t Count>
struct RunSorters {
  RunSorter at[Count];
};

// sort_run for 1 .. kMostRegisterDraws wires, at index wires - 1.
template <typename LaneWidth, std::size_t... Index>
constexpr RunSorters<sizeof...(Index)> run_sorters(std::index_sequence<Index...>) {
  return {{&sort_run<LaneWidth, static_cast<int>(Index) + 1>...}};
}

template <typename LaneWidth>
constexpr auto kRunSorters =
    run_sorters<LaneWidth>(std::make_index_sequence<LanesPlan::kMostRegisterDraws>());

// Beyond kMostRegisterDraws draws: the draws stay in memory (in L1), each run of 32 sorted in
// registers, then merged by the comparators of the longer network, walked as a list (offsets in
// bytes), and compared from there.
template <typename LaneWidth>
struct WithoutHitInMemory {
  std::uint32_t k;
  std::uint32_t z;
  std::span<const LanesPlan::WirePair> network;
  typename LaneWidth::Mask operator()(Vector* packed) const {
    constexpr std::uint32_t kRun = LanesPlan::kMostRegisterDraws;
    for (std::uint32_t run = 0; run < k; run += kRun) {
      kRunSorters<LaneWidth>.at[std::min(kRun, k - run) - 1](packed + run);
    }
    for (const LanesPlan::WirePair& pair : network) {
      char* const first = reinterpret_cast<char*>(packed);
      Vector& low = *reinterpret_cast<Vector*>(first + pair.low);
      Vector& high = *reinterpret_cast<Vector*>(first + pair.high);
      exchange<LaneWidth>(low, high);
    }
    typename LaneWidth::Mask unequal = LaneWidth::every();
    for (std::uint32_t wire = 0; wire + z - 1 < k; ++wire) {
      unequal = LaneWidth::unequal(unequal, packed[wire], packed[wire + z - 1]);
    }
    return unequal;
  }
};

template <typename LaneWidth>
std::int32_t count_groups_in_memory(std::uint64_t state, std::uint64_t trials,
                                    const LanesPlan& plan) {
  Vector wires[LanesPlan::kMostDraws];
  return count_groups_with<LaneWidth, true>(
      state, trials, plan.maps, plan.k, wires,
      WithoutHitInMemory<LaneWidth>{plan.k, plan.z, plan.merges()});
}

// Pairs among K <= kMostPairDraws outputs, in 32-bit lanes: two draws are equal exactly when |N|
// divides the difference of their outputs (both below 2^31, so its magnitude is too), that is
// when rotr(difference * inverse, shift) <= limit (divisibility.h). The lanes where it divides
// none.
template <int K>
struct WithoutPairInRegisters {
  DivisibilityTest test;
  WideLanes::Mask operator()(const Vector* outputs) const {
    const Vector inverse = LaneOps::broadcast32(test.inverse);
    const auto rotation = LaneOps::rotation(test.shift);
    const Vector limit = LaneOps::broadcast32(test.limit);
    WideLanes::Mask unequal = WideLanes::every();
    for (int first = 0; first < K; ++first) {
      for (int second = first + 1; second < K; ++second) {
        const Vector product = LaneOps::multiply32(
            LaneOps::absolute32(LaneOps::subtract32(outputs[first], outputs[second])), inverse);
        unequal = LaneOps::above32(unequal, LaneOps::rotate_right32(product, rotation), limit);
      }
    }
    return unequal;
  }
};

template <int K>
std::int32_t count_groups_by_pairs(std::uint64_t state, std::uint64_t trials,
                                   const LanesPlan& plan) {
  Vector outputs[K];
  return count_groups_with<WideLanes, false>(state, trials, plan.maps,
                                             std::integral_constant<std::uint32_t, K>(), outputs,
                                             WithoutPairInRegisters<K>{plan.maps.pairs});
}

using GroupCounter = std::int32_t (*)(std::uint64_t, std::uint64_t, const LanesPlan&);

// count_groups for K = 2 .. kMostRegisterDraws, at index K - 2.
template <typename LaneWidth, std::size_t... Index>
constexpr std::array<GroupCounter, sizeof...(Index)> group_counters(std::index_sequence<Index...>) {
  return {&count_groups<LaneWidth, static_cast<int>(Index) + 2>...};
}

// count_groups_by_pairs for K = 2 .. kMostPairDraws, at index K - 2.
template <std::size_t... Index>
constexpr std::array<GroupCounter, sizeof...(Index)> pair_counters(std::index_sequence<Index...>) {
  return {&count_groups_by_pairs<static_cast<int>(Index) + 2>...};
}

inline constexpr auto kNarrowCounters =
    group_counters<NarrowLanes>(std::make_index_sequence<LanesPlan::kMostRegisterDraws - 1>());
inline constexpr auto kWideCounters =
    group_counters<WideLanes>(std::make_index_sequence<LanesPlan::kMostRegisterDraws - 1>());
inline constexpr auto kPairCounters =
    pair_counters(std::make_index_sequence<LanesPlan::kMostPairDraws - 1>());

inline std::int32_t count_trials(const LanesPlan& plan, std::uint64_t state, std::uint64_t trials) {
  if (plan.by_pairs) {
    return kPairCounters[plan.k - 2](state, trials, plan);
  }
  if (plan.k > LanesPlan::kMostRegisterDraws) {
    return plan.narrow ? count_groups_in_memory<NarrowLanes>(state, trials, plan)
                       : count_groups_in_memory<WideLanes>(state, trials, plan);
  }
  return (plan.narrow ? kNarrowCounters : kWideCounters)[plan.k - 2](state, trials, plan);
}

// The draw blocks' loops, from the same operations.
#include "simulation/kernels/trial_lanes/generic_blocks.h"

// The target's entry in lanes_targets.cpp.
constexpr LanesTarget lanes_target(InstructionTarget target) {
  return {
      .target = target,
      .vector_bytes = sizeof(Vector),
      .count_trials = count_trials,
      .block_fill = fill_block,
      .block_keep_within = keep_within,
      .block_count_small_values = count_small_values,
  };
}
