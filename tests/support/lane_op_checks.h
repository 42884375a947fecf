// The checks of a target's lane operations against the same computed lane by lane in scalars,
// written once against LaneOps (simulation/core/lane_ops/): each of
// tests/simulation/kernels/lane_ops_*.cpp includes this inside a namespace and target region of
// its own, after the target's LaneOps, as the kernels' sources include generic_lanes.h, and after
// <algorithm>, <array>, <bit>, <cstdint>, <string> and support/lane_op_targets.h. kChecks is the
// table.
//
// The checks take what the kernels rely on, no more: packing keeps every lane below 2^16 in an
// order of the target's own, the same on every call; compress gathers the kept lanes in order;
// masks are read lane by lane (vectors of all ones or all zeros, or a bit a lane); the compares
// and min and max are unsigned where the kernels say so, and the rotate takes every count.

using Vector = LaneOps::Vector;
constexpr int kLanes64 = LaneOps::kLanes64;
constexpr int kLanes32 = 2 * kLanes64;
constexpr int kLanes16 = 4 * kLanes64;
static_assert(kLanes16 <= 32);  // the sets of lanes below fit 64 bits
using Lanes16 = std::array<std::uint16_t, kLanes16>;
using Lanes32 = std::array<std::uint32_t, kLanes32>;
using Lanes64 = std::array<std::uint64_t, kLanes64>;

template <typename Lanes>
Vector vector_of(const Lanes& lanes) {
  return LaneOps::load(lanes.data());
}

template <typename Lanes>
Lanes lanes_of(Vector vector) {
  Lanes lanes;
  LaneOps::store(lanes.data(), vector);
  return lanes;
}

// Lane i of a mask of `Count` lanes: 1 set, 0 clear, -1 for a lane of a vector mask that is
// neither all ones nor all zeros.
template <int Count, typename Mask>
std::array<int, Count> mask_lanes(Mask mask) {
  std::array<int, Count> set{};
  if constexpr (sizeof(Mask) < sizeof(Vector)) {  // a bit a lane
    for (int lane = 0; lane < Count; ++lane) {
      set[lane] = static_cast<int>(mask >> lane & 1);
    }
  } else {
    std::array<std::uint8_t, sizeof(Vector)> bytes;
    LaneOps::store(bytes.data(), mask);
    constexpr int kBytes = static_cast<int>(sizeof(Vector)) / Count;
    for (int lane = 0; lane < Count; ++lane) {
      int ones = 0;
      int zeros = 0;
      for (int byte = 0; byte < kBytes; ++byte) {
        ones += bytes[lane * kBytes + byte] == 0xFF ? 1 : 0;
        zeros += bytes[lane * kBytes + byte] == 0 ? 1 : 0;
      }
      set[lane] = ones == kBytes ? 1 : zeros == kBytes ? 0 : -1;
    }
  }
  return set;
}

template <typename Lanes>
std::string text(const Lanes& lanes) {
  std::string out = "[";
  for (const auto lane : lanes) {
    if (out.size() > 1) {
      out += ' ';
    }
    out += std::to_string(lane);
  }
  out += ']';
  return out;
}

// splitmix64, and lanes that take the values at the ends of 16 and 32 bits and at the signed
// boundaries half the time.
struct Numbers {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = state += 0x9E37'79B9'7F4A'7C15;
    z = (z ^ z >> 30) * 0xBF58'476D'1CE4'E5B9;
    z = (z ^ z >> 27) * 0x94D0'49BB'1331'11EB;
    return z ^ z >> 31;
  }
  std::uint32_t some32() {
    static constexpr std::uint32_t kEdges[] = {0,           1,           2,           0x7FFF,
                                               0x8000,      0xFFFF,      0x1'0000,    0x7FFF'FFFF,
                                               0x8000'0000, 0x8000'0001, 0xFFFF'FFFE, 0xFFFF'FFFF};
    const std::uint64_t pick = next();
    return (pick & 1) != 0 ? kEdges[(pick >> 1) % std::size(kEdges)]
                           : static_cast<std::uint32_t>(pick >> 32);
  }
  std::uint16_t some16() {
    static constexpr std::uint16_t kEdges[] = {0, 1, 2, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF};
    const std::uint64_t pick = next();
    return (pick & 1) != 0 ? kEdges[(pick >> 1) % std::size(kEdges)]
                           : static_cast<std::uint16_t>(pick >> 32);
  }
  // Lanes of which about a third equal those of `like`.
  template <typename Lanes>
  Lanes partly_like(const Lanes& like) {
    Lanes lanes = like;
    for (auto& lane : lanes) {
      if (next() % 3 != 0) {
        lane = static_cast<typename Lanes::value_type>(sizeof(lane) == 2 ? some16() : some32());
      }
    }
    return lanes;
  }
  Lanes16 lanes16() {
    Lanes16 lanes;
    for (auto& lane : lanes) {
      lane = some16();
    }
    return lanes;
  }
  Lanes32 lanes32() {
    Lanes32 lanes;
    for (auto& lane : lanes) {
      lane = some32();
    }
    return lanes;
  }
  Lanes64 lanes64() {
    Lanes64 lanes;
    for (auto& lane : lanes) {
      lane = next();
    }
    return lanes;
  }
};

constexpr int kRounds = 500;

// The order pack32_to16 puts the tagged lanes of `inputs` in, packed by `pack`; empty when the
// tags do not all come out once.
template <typename Pack, std::size_t Count>
std::string packs_every_lane_once(Pack pack, std::array<std::uint32_t, Count>& order) {
  std::array<std::uint32_t, Count> tags;
  for (std::uint32_t index = 0; index < Count; ++index) {
    tags[index] = index + 1;
  }
  const Lanes16 packed = pack(tags);
  std::array<bool, Count + 1> seen{};
  for (int lane = 0; lane < kLanes16; ++lane) {
    if (packed[lane] == 0 || packed[lane] > Count || seen[packed[lane]]) {
      return "the lanes tagged 1 .. " + std::to_string(Count) + " packed as " + text(packed);
    }
    seen[packed[lane]] = true;
    order[lane] = packed[lane] - 1;
  }
  return "";
}

// Both ways the kernels pack: two vectors of 32-bit lanes, and four of 64-bit lanes (twice, as
// the narrow lanes do). Each must keep every lane below 2^16, in one order whatever the values.
inline std::string pack32_to16_differences() {
  // Two vectors' 32-bit lanes, each vector's in its own half of the inputs.
  const auto pack_two = [](const std::array<std::uint32_t, 2 * kLanes32>& inputs) {
    return lanes_of<Lanes16>(LaneOps::pack32_to16(LaneOps::load(inputs.data()),
                                                  LaneOps::load(inputs.data() + kLanes32)));
  };
  // Four vectors' 64-bit lanes, each value in a low half with the high half 0.
  const auto pack_four = [](const std::array<std::uint32_t, 4 * kLanes64>& inputs) {
    Vector vectors[4];
    for (int vector = 0; vector < 4; ++vector) {
      Lanes64 lanes;
      for (int lane = 0; lane < kLanes64; ++lane) {
        lanes[lane] = inputs[kLanes64 * vector + lane];
      }
      vectors[vector] = vector_of(lanes);
    }
    return lanes_of<Lanes16>(LaneOps::pack32_to16(LaneOps::pack32_to16(vectors[0], vectors[1]),
                                                  LaneOps::pack32_to16(vectors[2], vectors[3])));
  };
  Numbers numbers{16};
  const auto check = [&numbers](auto pack, auto inputs, const char* way) -> std::string {
    std::array<std::uint32_t, kLanes16> order;
    if (const std::string tags = packs_every_lane_once(pack, order); !tags.empty()) {
      return std::string(way) + ": " + tags;
    }
    for (int round = 0; round < kRounds; ++round) {
      for (auto& input : inputs) {
        input = numbers.some16();
      }
      const Lanes16 packed = pack(inputs);
      for (int lane = 0; lane < kLanes16; ++lane) {
        if (packed[lane] != inputs[order[lane]]) {
          return std::string(way) + ": " + text(inputs) + " packed as " + text(packed);
        }
      }
    }
    return "";
  };
  const std::string two = check(pack_two, std::array<std::uint32_t, 2 * kLanes32>{}, "two vectors");
  return !two.empty() ? two
                      : check(pack_four, std::array<std::uint32_t, 4 * kLanes64>{},
                              "four vectors of 64-bit lanes, twice");
}

// Every set of lanes, kept by less32 against 1.
inline std::string compress32_differences() {
  Numbers numbers{32};
  for (std::uint32_t set = 0; set < (std::uint32_t{1} << kLanes32); ++set) {
    const Lanes32 values = numbers.lanes32();
    Lanes32 selectors;
    for (int lane = 0; lane < kLanes32; ++lane) {
      selectors[lane] = (set >> lane & 1) != 0 ? 0 : 1 + (numbers.some32() >> 1);
    }
    const Lanes32 front = lanes_of<Lanes32>(LaneOps::compress32(
        vector_of(values), LaneOps::less32(vector_of(selectors), LaneOps::broadcast32(1))));
    for (int lane = 0, kept = 0; lane < kLanes32; ++lane) {
      if ((set >> lane & 1) != 0 && front[kept++] != values[lane]) {
        return "lanes " + std::to_string(set) + " of " + text(values) + " gave " + text(front);
      }
    }
  }
  return "";
}

// Masks of every count, by unequal and by below, and after both.
inline std::string count_set_differences() {
  Numbers numbers{64};
  Lanes16 numbers16;
  Lanes32 numbers32;
  for (int lane = 0; lane < kLanes16; ++lane) {
    numbers16[lane] = static_cast<std::uint16_t>(lane);
  }
  for (int lane = 0; lane < kLanes32; ++lane) {
    numbers32[lane] = static_cast<std::uint32_t>(lane);
  }
  for (int round = 0; round < kRounds; ++round) {
    // The lanes that differ: none, every one, or a random set.
    const std::uint64_t differ = round == 0 ? 0 : round == 1 ? ~std::uint64_t{0} : numbers.next();
    const int below = static_cast<int>(numbers.next() % (kLanes16 + 1));
    const Lanes16 a16 = numbers.lanes16();
    Lanes16 b16 = a16;
    Lanes32 a32 = numbers.lanes32();
    Lanes32 b32 = a32;
    for (int lane = 0; lane < kLanes16; ++lane) {
      b16[lane] ^= static_cast<std::uint16_t>((differ >> lane & 1) << (lane % 16));
    }
    for (int lane = 0; lane < kLanes32; ++lane) {
      b32[lane] ^= static_cast<std::uint32_t>((differ >> lane & 1) << (31 - lane % 32));
    }
    const std::uint64_t lanes16 = (std::uint64_t{1} << kLanes16) - 1;
    const std::uint64_t lanes32 = (std::uint64_t{1} << kLanes32) - 1;
    const auto unequal16 = LaneOps::unequal16(LaneOps::every16(), vector_of(a16), vector_of(b16));
    const auto unequal32 = LaneOps::unequal32(LaneOps::every32(), vector_of(a32), vector_of(b32));
    const auto below16 = LaneOps::below16(vector_of(numbers16), static_cast<std::uint16_t>(below));
    const auto below32 = LaneOps::below32(vector_of(numbers32),
                                          static_cast<std::uint32_t>(std::min(below, kLanes32)));
    const std::uint64_t first16 = (std::uint64_t{1} << below) - 1;
    const std::uint64_t first32 = (std::uint64_t{1} << std::min(below, kLanes32)) - 1;
    const int counts[] = {LaneOps::count_set<2>(unequal16),
                          LaneOps::count_set<4>(unequal32),
                          LaneOps::count_set<2>(below16),
                          LaneOps::count_set<4>(below32),
                          LaneOps::count_set<2>(LaneOps::both(unequal16, below16)),
                          LaneOps::count_set<4>(LaneOps::both(unequal32, below32))};
    const int expected[] = {std::popcount(differ & lanes16),
                            std::popcount(differ & lanes32),
                            std::popcount(first16),
                            std::popcount(first32),
                            std::popcount(differ & lanes16 & first16),
                            std::popcount(differ & lanes32 & first32)};
    static constexpr const char* kMasks[] = {"16-bit lanes that differ",
                                             "32-bit lanes that differ",
                                             "16-bit lanes below",
                                             "32-bit lanes below",
                                             "16-bit lanes that differ and are below",
                                             "32-bit lanes that differ and are below"};
    for (int mask = 0; mask < 6; ++mask) {
      if (counts[mask] != expected[mask]) {
        return std::string(kMasks[mask]) + " " + std::to_string(below) + ": counted " +
               std::to_string(counts[mask]) + " of " + std::to_string(expected[mask]);
      }
    }
  }
  return "";
}

// A mask against the lanes `expected` says, naming the inputs.
template <int Count, typename Mask>
std::string mask_differences(Mask mask, const std::array<bool, Count>& expected,
                             const std::string& inputs) {
  const std::array<int, Count> got = mask_lanes<Count>(mask);
  for (int lane = 0; lane < Count; ++lane) {
    if (got[lane] != (expected[lane] ? 1 : 0)) {
      return inputs + ": lane " + std::to_string(lane) +
             (got[lane] < 0    ? " neither set nor clear"
              : got[lane] != 0 ? " set"
                               : " clear");
    }
  }
  return "";
}

inline std::string unequal_differences() {
  Numbers numbers{2};
  for (int round = 0; round < kRounds; ++round) {
    const Lanes16 p16 = numbers.lanes16();
    const Lanes16 q16 = numbers.partly_like(p16);
    const Lanes16 a16 = numbers.lanes16();
    const Lanes16 b16 = numbers.partly_like(a16);
    std::array<bool, kLanes16> expected16;
    for (int lane = 0; lane < kLanes16; ++lane) {
      expected16[lane] = p16[lane] != q16[lane] && a16[lane] != b16[lane];
    }
    const auto among16 = LaneOps::unequal16(LaneOps::every16(), vector_of(p16), vector_of(q16));
    if (const std::string differs = mask_differences<kLanes16>(
            LaneOps::unequal16(among16, vector_of(a16), vector_of(b16)), expected16,
            "unequal16 among " + text(p16) + " != " + text(q16) + " of " + text(a16) + " and " +
                text(b16));
        !differs.empty()) {
      return differs;
    }
    const Lanes32 p32 = numbers.lanes32();
    const Lanes32 q32 = numbers.partly_like(p32);
    const Lanes32 a32 = numbers.lanes32();
    const Lanes32 b32 = numbers.partly_like(a32);
    std::array<bool, kLanes32> expected32;
    for (int lane = 0; lane < kLanes32; ++lane) {
      expected32[lane] = p32[lane] != q32[lane] && a32[lane] != b32[lane];
    }
    const auto among32 = LaneOps::unequal32(LaneOps::every32(), vector_of(p32), vector_of(q32));
    if (const std::string differs = mask_differences<kLanes32>(
            LaneOps::unequal32(among32, vector_of(a32), vector_of(b32)), expected32,
            "unequal32 among " + text(p32) + " != " + text(q32) + " of " + text(a32) + " and " +
                text(b32));
        !differs.empty()) {
      return differs;
    }
  }
  return "";
}

// Lane numbers and counts below 2^15 (16-bit lanes) and 2^31 (32-bit lanes), counts from 0 to
// the top.
inline std::string below_differences() {
  Numbers numbers{3};
  for (int round = 0; round < kRounds; ++round) {
    Lanes16 numbers16 = numbers.lanes16();
    Lanes32 numbers32 = numbers.lanes32();
    for (auto& number : numbers16) {
      number %= 0x7FFF;
    }
    for (auto& number : numbers32) {
      number %= 0x7FFF'FFFF;
    }
    const std::uint16_t count16 = round % 4 == 0   ? 0
                                  : round % 4 == 1 ? 0x7FFF
                                                   : numbers16[round % kLanes16] + round % 2;
    const std::uint32_t count32 = round % 4 == 0   ? 0
                                  : round % 4 == 1 ? 0x7FFF'FFFF
                                                   : numbers32[round % kLanes32] + round % 2;
    std::array<bool, kLanes16> expected16;
    std::array<bool, kLanes32> expected32;
    for (int lane = 0; lane < kLanes16; ++lane) {
      expected16[lane] = numbers16[lane] < count16;
    }
    for (int lane = 0; lane < kLanes32; ++lane) {
      expected32[lane] = numbers32[lane] < count32;
    }
    std::string differs =
        mask_differences<kLanes16>(LaneOps::below16(vector_of(numbers16), count16), expected16,
                                   "below16 " + std::to_string(count16) + " of " + text(numbers16));
    if (differs.empty()) {
      differs = mask_differences<kLanes32>(
          LaneOps::below32(vector_of(numbers32), count32), expected32,
          "below32 " + std::to_string(count32) + " of " + text(numbers32));
    }
    if (!differs.empty()) {
      return differs;
    }
  }
  return "";
}

// Unsigned, over the whole 32 bits.
inline std::string less32_and_above32_differences() {
  Numbers numbers{4};
  for (int round = 0; round < kRounds; ++round) {
    const Lanes32 among_p = numbers.lanes32();
    const Lanes32 among_q = numbers.partly_like(among_p);
    const Lanes32 a = numbers.lanes32();
    const Lanes32 b = numbers.partly_like(a);
    std::array<bool, kLanes32> less;
    std::array<bool, kLanes32> above;
    for (int lane = 0; lane < kLanes32; ++lane) {
      less[lane] = a[lane] < b[lane];
      above[lane] = among_p[lane] != among_q[lane] && a[lane] > b[lane];
    }
    std::string differs = mask_differences<kLanes32>(LaneOps::less32(vector_of(a), vector_of(b)),
                                                     less, "less32 " + text(a) + " < " + text(b));
    if (differs.empty()) {
      const auto among =
          LaneOps::unequal32(LaneOps::every32(), vector_of(among_p), vector_of(among_q));
      differs =
          mask_differences<kLanes32>(LaneOps::above32(among, vector_of(a), vector_of(b)), above,
                                     "above32 among " + text(among_p) + " != " + text(among_q) +
                                         " of " + text(a) + " > " + text(b));
    }
    if (!differs.empty()) {
      return differs;
    }
  }
  return "";
}

// Unsigned, over the whole 16 and 32 bits.
inline std::string min_and_max_differences() {
  Numbers numbers{5};
  for (int round = 0; round < kRounds; ++round) {
    const Lanes16 a16 = numbers.lanes16();
    const Lanes16 b16 = numbers.partly_like(a16);
    const Lanes32 a32 = numbers.lanes32();
    const Lanes32 b32 = numbers.partly_like(a32);
    const Lanes16 min16 = lanes_of<Lanes16>(LaneOps::min16(vector_of(a16), vector_of(b16)));
    const Lanes16 max16 = lanes_of<Lanes16>(LaneOps::max16(vector_of(a16), vector_of(b16)));
    const Lanes32 min32 = lanes_of<Lanes32>(LaneOps::min32(vector_of(a32), vector_of(b32)));
    const Lanes32 max32 = lanes_of<Lanes32>(LaneOps::max32(vector_of(a32), vector_of(b32)));
    for (int lane = 0; lane < kLanes16; ++lane) {
      if (min16[lane] != std::min(a16[lane], b16[lane]) ||
          max16[lane] != std::max(a16[lane], b16[lane])) {
        return "min16 and max16 of " + text(a16) + " and " + text(b16) + ": " + text(min16) +
               " and " + text(max16);
      }
    }
    for (int lane = 0; lane < kLanes32; ++lane) {
      if (min32[lane] != std::min(a32[lane], b32[lane]) ||
          max32[lane] != std::max(a32[lane], b32[lane])) {
        return "min32 and max32 of " + text(a32) + " and " + text(b32) + ": " + text(min32) +
               " and " + text(max32);
      }
    }
  }
  return "";
}

// Every count, 0 (a left shift by 32) included.
inline std::string rotate_right32_differences() {
  Numbers numbers{6};
  for (std::uint32_t bits = 0; bits < 32; ++bits) {
    for (int round = 0; round < kRounds / 10; ++round) {
      const Lanes32 values = numbers.lanes32();
      const Lanes32 rotated =
          lanes_of<Lanes32>(LaneOps::rotate_right32(vector_of(values), LaneOps::rotation(bits)));
      for (int lane = 0; lane < kLanes32; ++lane) {
        if (rotated[lane] != std::rotr(values[lane], static_cast<int>(bits))) {
          return "by " + std::to_string(bits) + ": " + text(values) + " gave " + text(rotated);
        }
      }
    }
  }
  return "";
}

// The halves of 64-bit lanes: interleaved (a's lane i in 32-bit lane 2i, b's in 2i + 1), and in
// the target's own order, the same for the low and the high halves, which join_high_halves
// puts back.
inline std::string halves_differences() {
  Numbers numbers{7};
  for (int round = 0; round < kRounds; ++round) {
    const Lanes64 a = numbers.lanes64();
    const Lanes64 b = numbers.lanes64();
    const Lanes32 low =
        lanes_of<Lanes32>(LaneOps::interleave_low_halves(vector_of(a), vector_of(b)));
    const Lanes32 high =
        lanes_of<Lanes32>(LaneOps::interleave_high_halves(vector_of(a), vector_of(b)));
    for (int lane = 0; lane < kLanes64; ++lane) {
      if (low[2 * lane] != static_cast<std::uint32_t>(a[lane]) ||
          low[2 * lane + 1] != static_cast<std::uint32_t>(b[lane]) ||
          high[2 * lane] != a[lane] >> 32 || high[2 * lane + 1] != b[lane] >> 32) {
        return "interleave_low_halves and interleave_high_halves of " + text(a) + " and " +
               text(b) + ": " + text(low) + " and " + text(high);
      }
    }
    const Lanes32 lows = lanes_of<Lanes32>(LaneOps::low_halves(vector_of(a), vector_of(b)));
    const Vector highs = LaneOps::high_halves(vector_of(a), vector_of(b));
    const Lanes32 high_lanes = lanes_of<Lanes32>(highs);
    std::array<bool, 2 * kLanes64> seen{};
    for (int lane = 0; lane < kLanes32; ++lane) {
      const std::uint64_t whole = std::uint64_t{high_lanes[lane]} << 32 | lows[lane];
      int found = -1;
      for (int from = 0; from < kLanes64; ++from) {
        found = whole == a[from] ? from : whole == b[from] ? kLanes64 + from : found;
      }
      if (found < 0 || seen[found]) {
        return "low_halves and high_halves of " + text(a) + " and " + text(b) + ": " + text(lows) +
               " and " + text(high_lanes);
      }
      seen[found] = true;
    }
    // The low halves kept, the high ones replaced.
    Lanes64 a_lows = a;
    Lanes64 b_lows = b;
    for (int lane = 0; lane < kLanes64; ++lane) {
      a_lows[lane] = (a_lows[lane] & 0xFFFF'FFFF) | numbers.next() << 32;
      b_lows[lane] = (b_lows[lane] & 0xFFFF'FFFF) | numbers.next() << 32;
    }
    Vector joined_a = vector_of(a_lows);
    Vector joined_b = vector_of(b_lows);
    LaneOps::join_high_halves(joined_a, joined_b, highs);
    if (lanes_of<Lanes64>(joined_a) != a || lanes_of<Lanes64>(joined_b) != b) {
      return "join_high_halves of " + text(a) + " and " + text(b) + ": " +
             text(lanes_of<Lanes64>(joined_a)) + " and " + text(lanes_of<Lanes64>(joined_b));
    }
  }
  return "";
}

// The multiplies the draws take: a u + c mod 2^64, and the high half of 32-bit products.
inline std::string multiplies_differences() {
  Numbers numbers{8};
  for (int round = 0; round < kRounds; ++round) {
    const Lanes64 u = numbers.lanes64();
    const std::uint64_t a = numbers.next();
    const std::uint64_t c = numbers.next();
    const Lanes64 stepped = lanes_of<Lanes64>(
        LaneOps::multiply_add64(vector_of(u), LaneOps::multiplier(a), LaneOps::broadcast64(c)));
    for (int lane = 0; lane < kLanes64; ++lane) {
      if (stepped[lane] != a * u[lane] + c) {
        return "multiply_add64 by " + std::to_string(a) + " and " + std::to_string(c) + " of " +
               text(u) + ": " + text(stepped);
      }
    }
    const Lanes32 values = numbers.lanes32();
    const std::uint32_t by = numbers.some32();
    const Lanes32 high =
        lanes_of<Lanes32>(LaneOps::multiply_high32(vector_of(values), LaneOps::broadcast32(by)));
    for (int lane = 0; lane < kLanes32; ++lane) {
      if (high[lane] != (std::uint64_t{values[lane]} * by) >> 32) {
        return "multiply_high32 by " + std::to_string(by) + " of " + text(values) + ": " +
               text(high);
      }
    }
  }
  return "";
}

inline constexpr LaneOpCheck kChecks[] = {
    {"pack32_to16", pack32_to16_differences}, {"compress32", compress32_differences},
    {"count_set", count_set_differences},     {"unequal16_unequal32", unequal_differences},
    {"below16_below32", below_differences},   {"less32_above32", less32_and_above32_differences},
    {"min_max", min_and_max_differences},     {"rotate_right32", rotate_right32_differences},
    {"halves", halves_differences},           {"multiplies", multiplies_differences},
};
