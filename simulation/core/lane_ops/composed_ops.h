// The operations that AVX-512 has as instructions of their own (avx512.h) and the other targets
// (SSE4, AVX2, NEON, SVE as the kernels use it, SIMD128) compose from their primitives: masks of
// lanes, which are vectors of all ones or all zeros there, and the 32-bit rotate. A target's
// LaneOps derives from ComposedOps<LaneOps>, and its own both() and count_set() take such masks.
// Included inside a target's namespace, before its LaneOps, after <array> and <cstdint>.
// (Parameters and results are `auto` because LaneOps is not yet complete where it derives from
// this.)

// For each set of `Lanes` lanes (bit i for lane i), the byte indices that gather those lanes to
// the front, in order: lane i is bytes Bytes i .. Bytes i + Bytes - 1. The rest are zero. A
// target without a compress instruction shuffles by these.
template <int Lanes, int Bytes>
constexpr auto compress_table() {
  std::array<std::array<std::uint8_t, Lanes * Bytes>, 1 << Lanes> table{};
  for (int set = 0; set < (1 << Lanes); ++set) {
    int front = 0;
    for (int lane = 0; lane < Lanes; ++lane) {
      if ((set >> lane & 1) != 0) {
        for (int byte = 0; byte < Bytes; ++byte) {
          table[set][front * Bytes + byte] = static_cast<std::uint8_t>(lane * Bytes + byte);
        }
        ++front;
      }
    }
  }
  return table;
}

template <typename Ops>
struct ComposedOps {
  // Every lane, of 16 and of 32 bits.
  static auto every16() { return Ops::all_ones(); }
  static auto every32() { return Ops::all_ones(); }
  // The lanes of `among` where a and b differ.
  static auto unequal16(auto among, auto a, auto b) {
    return Ops::and_not(Ops::equal16(a, b), among);
  }
  static auto unequal32(auto among, auto a, auto b) {
    return Ops::and_not(Ops::equal32(a, b), among);
  }
  // The lanes whose number, below 2^15 or 2^31, is below `count`.
  static auto below16(auto numbers, std::uint16_t count) {
    return Ops::greater16(Ops::broadcast16(count), numbers);
  }
  static auto below32(auto numbers, std::uint32_t count) {
    return Ops::greater32(Ops::broadcast32(count), numbers);
  }
  // The lanes where a < b, both unsigned: where max(a, b) is not a.
  static auto less32(auto a, auto b) {
    return Ops::and_not(Ops::equal32(Ops::max32(a, b), a), Ops::all_ones());
  }
  // The lanes of `among` where value > limit, both unsigned: where min(value, limit) is not value.
  static auto above32(auto among, auto value, auto limit) {
    return Ops::and_not(Ops::equal32(Ops::min32(value, limit), value), among);
  }

  // Every 32-bit lane rotated right by `bits`, below 32, as two shifts (the left one by 32 when
  // bits is 0, which clears every bit). The counts are the same on every call in a kernel, so
  // the compiler makes them once.
  static std::uint32_t rotation(std::uint32_t bits) { return bits; }

  // The 32-bit value that `word` holds in both its halves, in every 32-bit lane.
  static auto broadcast32_held_twice(std::uint64_t word) {
    return Ops::broadcast32(static_cast<std::uint32_t>(word));
  }
  static auto rotate_right32(auto v, std::uint32_t bits) {
    return Ops::either(Ops::shift_right32(v, Ops::shift_count(bits)),
                       Ops::shift_left32(v, Ops::shift_count(32 - bits)));
  }
};
