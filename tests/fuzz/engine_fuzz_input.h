// How the engine fuzzer reads its bytes: a fixed layout of fields (EngineInputBytes), each turned
// into a part of one run (a seed, a shape and the engine's options) by EngineFuzzCase. Change the
// weights of shapes and options here; the fuzzer (engine_fuzz.cpp) and the corpus writer
// (engine_corpus.cpp) both read and write inputs through this file only.
//
// Shapes are weighted towards the values where the engine changes its way: N at the edges of the
// value ranges, K at the vector lanes', block and large-page sizes, and Z near K, near K / 2 and
// where the reach prefix (trial_plan.h) meets K, half of K (the rooms of a pair of threads that
// share one trial), a block or the first look. Thresholds are lowered as the engine tests lower
// them, so that small shapes already race, share a trial between two threads and spill.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/core/draw_blocks.h"
#include "simulation/core/engine_resources.h"
#include "simulation/core/instruction_targets.h"
#include "simulation/core/processor_features.h"
#include "simulation/core/trial_plan.h"
#include "simulation/engine/engine_hooks.h"
#include "simulation/engine/path_race.h"
#include "simulation/engine/path_table.h"
#include "simulation/reference/run_shape.h"

namespace coincidenze::fuzz {

// Trials times K stays within this many draws (trials are cut to fit), so that one input takes at
// most a few seconds in the sanitized build, even on a busy machine, and libFuzzer's -timeout (10 s
// in CI) means a hang. The paths' race takes at most a sixteenth of a run's trials, three slices
// of about 2^15 draws for each of at least two candidates, so it needs about 3.1 million draws: a
// run of more than 64 trials with the race's threshold lowered may draw twice as many.
inline constexpr std::int64_t kMostDraws = std::int64_t{1} << 21;
inline constexpr std::int64_t kMostRacingDraws = std::int64_t{1} << 22;

// The fields, in the order of their bytes; integers little-endian. An input shorter than the
// layout reads zeros for the missing bytes, and bytes beyond it are ignored.
struct EngineInputBytes {
  std::uint32_t seed = 0;
  // Odd: one trial shared by a pair of threads, K often past 2^20 and Z often where the reach
  // prefix meets half of K; the rest as below.
  std::uint8_t focus = 0;
  // Below 128: one trial; below 248: 1 + trials % 64; else 1024 (1 + trials % 8), up to 8,192,
  // which the race needs (it takes at most a sixteenth of the trials); rarely, since such
  // runs take longest.
  std::uint8_t trials = 0;
  std::uint8_t n_choice = 0;  // n_choice % 24 picks from kFuzzedN, or 20 .. 23 takes n_raw
  std::uint32_t n_raw = 0;
  std::uint8_t k_choice = 0;  // k_choice % 16: kKLimits below
  std::uint32_t k_raw = 0;
  std::uint8_t z_choice = 0;  // z_choice % 8: the ZMode below
  std::uint32_t z_raw = 0;
  std::uint8_t threads = 0;             // odd: two threads; even: one
  std::uint8_t path = 0;                // path % 32: an EnginePath below 15, else automatic
  std::uint8_t processor = 0;           // processor % 10: see processor_choice
  std::uint8_t draws_per_thread = 0;    // % 4: the engine's own, 1, 64 or 4096
  std::uint8_t race_from = 0;           // % 4: the engine's own, 1, 1024 or 65536 draws
  std::uint8_t budget = 0;              // % 8: kBudgets
  std::uint8_t gate = 0;                // % 8: kGateModes
  std::uint8_t gate_nth = 0;            // which request a gate refuses
  std::array<std::uint8_t, 8> costs{};  // the race's costs, by turn

  static EngineInputBytes read(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    const auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : (++at, 0); };
    const auto word = [&]() {
      std::uint32_t value = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        value |= std::uint32_t{byte()} << shift;
      }
      return value;
    };
    EngineInputBytes in;
    in.seed = word();
    in.focus = byte();
    in.trials = byte();
    in.n_choice = byte();
    in.n_raw = word();
    in.k_choice = byte();
    in.k_raw = word();
    in.z_choice = byte();
    in.z_raw = word();
    for (std::uint8_t* field : {&in.threads, &in.path, &in.processor, &in.draws_per_thread,
                                &in.race_from, &in.budget, &in.gate, &in.gate_nth}) {
      *field = byte();
    }
    for (std::uint8_t& cost : in.costs) {
      cost = byte();
    }
    return in;
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out;
    const auto word = [&out](std::uint32_t value) {
      for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
      }
    };
    word(seed);
    out.push_back(focus);
    out.push_back(trials);
    out.push_back(n_choice);
    word(n_raw);
    out.push_back(k_choice);
    word(k_raw);
    out.push_back(z_choice);
    word(z_raw);
    for (const std::uint8_t field :
         {threads, path, processor, draws_per_thread, race_from, budget, gate, gate_nth}) {
      out.push_back(field);
    }
    out.insert(out.end(), costs.begin(), costs.end());
    return out;
  }
};

inline constexpr std::int32_t kMinInt32 = -2147483647 - 1;

// N where the engine's ways change: no values, one, two, the packed tallies' 16, a byte's and
// 16 bits' ranges, 2^28 and the largest, and negatives (draws as for |N|; 2^31 for the least).
inline constexpr std::array<std::int32_t, 20> kFuzzedN = {
    -1,        0,         1,         2,          3,  16, 256,  65535,  65536,     65537,
    268435455, 268435456, 268435457, 2147483647, -2, -3, -365, -65536, kMinInt32, 365};

// K at the lanes' registers, the draw blocks, the sizes of rooms and large pages, and none.
inline constexpr std::array<std::int32_t, 26> kFuzzedK = {
    -3,     -1,     0,       2,       3,       31,      32,      33,     128,
    129,    4096,   65535,   65536,   65537,   131071,  262143,  262144, 262145,
    524287, 524288, 1048575, 1048576, 1048577, 1572864, 2097151, 2097152};

// K by k_choice % 16, weighted towards short trials so that most inputs run in milliseconds:
// 1 + k_raw % limit, or kFuzzedK[k_raw % 26] (k_listed). K <= 0 comes from kFuzzedK.
inline constexpr std::uint32_t k_listed = 0;
inline constexpr std::array<std::uint32_t, 16> kKLimits = {
    128,  128,  128,     128,     1024,    1024,    1024,    4096,
    4096, 4096, 1 << 14, 1 << 16, 1 << 17, 1 << 19, 1 << 21, k_listed};
// The k_choice whose K is 1 + k_raw % 2^21.
inline constexpr std::uint8_t kExactK = 14;

// Z for K (any positive K; shapes with K <= 0 take Z from z_raw as a small number). Z is clamped
// to 1 .. K+1 except in z_any. `near` is 0 for odd z_raw, else (z_raw / 2) % 17 - 8; `pick`, which
// of the listed prefixes, is z_raw / 2^16 modulo their number.
enum ZMode : std::uint8_t {
  z_uniform,        // 1 + z_raw % (K + 1)
  z_near_k,         // K + 1 - z_raw % 16
  z_near_half,      // K / 2 + near
  z_reach_is_k,     // where the reach prefix meets K (Z = K / 2 + 32), + near
  z_reach_is_room,  // where it meets half of K, rounded up, down, or to 2^19 entries, + near
  z_reach_is_step,  // where it meets 2^16, a draw block, or K less 1 to 3 draws, + near
  z_small,          // 2 + z_raw % 6
  z_any,            // z_raw as a signed number
};

// Budgets for the engine's memory: its own, none, and sizes at which tallies spill and replayed
// trials take several passes.
inline constexpr std::array<std::size_t, 8> kBudgets = {
    kEngineMemoryBudget, 0, 4 << 10, 64 << 10, 256 << 10, 1 << 20, 4 << 20, 16 << 20};

enum class GateMode : std::uint8_t {
  grant,
  refuse_memory,
  refuse_threads,
  refuse_nth_allocation,
  refuse_nth_thread,
  refuse_all
};
// The gate by the gate byte % 8: most runs are granted all, so that the other choices count.
inline constexpr std::array<GateMode, 8> kGateModes = {GateMode::grant,
                                                       GateMode::grant,
                                                       GateMode::grant,
                                                       GateMode::refuse_memory,
                                                       GateMode::refuse_threads,
                                                       GateMode::refuse_nth_allocation,
                                                       GateMode::refuse_nth_thread,
                                                       GateMode::refuse_all};

// Refuses as its mode says, counting the requests from every thread.
class FuzzGate : public ResourceGate {
 public:
  FuzzGate(GateMode mode, int nth) : mode_(mode), nth_(nth) {}
  int allocations_asked() const { return allocations_; }
  int threads_asked() const { return threads_; }
  bool may_allocate(std::size_t /*bytes*/) override {
    const int asked = ++allocations_;
    return !(mode_ == GateMode::refuse_memory || mode_ == GateMode::refuse_all ||
             (mode_ == GateMode::refuse_nth_allocation && asked == nth_));
  }
  bool may_start_thread() override {
    const int asked = ++threads_;
    return !(mode_ == GateMode::refuse_threads || mode_ == GateMode::refuse_all ||
             (mode_ == GateMode::refuse_nth_thread && asked == nth_));
  }

 private:
  GateMode mode_;
  int nth_;
  std::atomic<int> allocations_{0};
  std::atomic<int> threads_{0};
};

// Runs every slice it is given and says each took the microseconds the input's costs give, in
// turn: the race's winner comes from the bytes, not from the clock, so an input always takes the
// same way.
class FuzzMeter : public CostMeter {
 public:
  explicit FuzzMeter(const std::array<std::uint8_t, 8>& costs) : costs_(costs) {}
  double seconds(EnginePath /*path*/, Slice slice) override {
    slice.run(slice.context);
    const std::size_t turn = turns_++ % costs_.size();
    return (1.0 + costs_[turn]) * 1e-6;
  }

 private:
  std::array<std::uint8_t, 8> costs_;
  std::atomic<std::size_t> turns_{0};
};

// One run read from the bytes: what count_hits and the sorting loop are given.
class EngineFuzzCase {
 public:
  explicit EngineFuzzCase(const EngineInputBytes& in)
      : seed_(in.seed),
        pair_focus_(in.focus % 2 == 1),
        gate_mode_(pair_focus_ ? GateMode::grant : kGateModes[in.gate % 8]),
        // The first or second thread start (a run starts one or two), or one of the first 16
        // allocations.
        nth_(gate_mode_ == GateMode::refuse_nth_thread ? 1 + in.gate_nth % 2
                                                       : 1 + in.gate_nth % 16),
        gate_(gate_mode_, nth_),
        meter_(in.costs) {
    shape_.n = in.n_choice % 24 < kFuzzedN.size() ? kFuzzedN[in.n_choice % 24]
                                                  : static_cast<std::int32_t>(in.n_raw);
    // The pair splits the sample buffer at a large page (2^19 entries) from K = 2^20 on, which
    // makes its two rooms differ widely: half its shapes have such a K.
    shape_.k = pair_focus_ && in.k_choice % 2 == 1
                   ? static_cast<std::int32_t>((1U << 20) + in.k_raw % (1U << 20))
                   : k_from(in.k_choice, in.k_raw);
    // The pair's decisions turn on the reach prefix against its rooms: there, half the shapes
    // have Z where the reach prefix meets half of K.
    shape_.z = z_from(pair_focus_ && in.z_choice % 2 == 0 ? z_reach_is_room : in.z_choice, in.z_raw,
                      shape_.k);
    const std::int64_t trials = in.trials < 128   ? 1
                                : in.trials < 248 ? 1 + in.trials % 64
                                                  : 1024 * (1 + in.trials % 8);
    const bool may_race = trials > 64 && in.race_from % 4 != 0;
    const std::int64_t most = may_race ? kMostRacingDraws : kMostDraws;
    const std::int64_t fits = shape_.k > 0 ? std::max<std::int64_t>(1, most / shape_.k) : 64;
    shape_.trials = static_cast<std::int32_t>(std::min(trials, fits));
    options_.threads = (in.threads & 1) != 0 ? 2 : 1;
    const std::uint8_t path = in.path % 32;
    options_.path = path <= kPathCount ? static_cast<EnginePath>(path) : EnginePath::automatic;
    processor_choice(in.processor % 10);
    constexpr std::array<std::uint64_t, 4> kDrawsPerThread = {coincidenze::kDrawsPerThread, 1, 64,
                                                              4096};
    options_.draws_per_thread = kDrawsPerThread[in.draws_per_thread % 4];
    constexpr std::array<std::uint64_t, 4> kRaceFrom = {kRaceFromDraws, 1, 1024, 65536};
    options_.race_from_draws = kRaceFrom[in.race_from % 4];
    options_.memory_budget = kBudgets[in.budget % 8];
    options_.gate = &gate_;  // which also counts the requests when it grants them all
    if (pair_focus_) {
      // One trial, two threads, a thread worth starting for any K, the memory it wants and the
      // replay, forced or chosen: the pair, whose two rooms differ where K is odd or beyond a
      // large page. The shape and the processor still come from the bytes.
      shape_.trials = shape_.k > 0 ? 1 : shape_.trials;
      options_.threads = 2;
      options_.draws_per_thread = 1;
      options_.memory_budget = kEngineMemoryBudget;
      options_.path = (in.path & 1) != 0 ? EnginePath::replayed : EnginePath::automatic;
    }
    options_.meter = &meter_;
  }
  EngineFuzzCase(const EngineFuzzCase&) = delete;
  EngineFuzzCase& operator=(const EngineFuzzCase&) = delete;

  std::uint32_t seed() const { return seed_; }
  const FuzzGate& gate() const { return gate_; }
  const RunShape& shape() const { return shape_; }
  const EngineOptions& options() const { return options_; }
  // Where the processor was limited to a target this one does not run, it has no special
  // instructions at all.
  bool target_runs_here() const { return target_runs_here_; }

  std::string describe() const {
    static constexpr std::array<const char*, 6> kGates = {"grants all",      "refuses memory",
                                                          "refuses threads", "refuses allocation ",
                                                          "refuses thread ", "refuses all"};
    std::string gate = kGates[static_cast<std::size_t>(gate_mode_)];
    if (gate_mode_ == GateMode::refuse_nth_allocation ||
        gate_mode_ == GateMode::refuse_nth_thread) {
      gate += std::to_string(nth_);
    }
    return std::string(pair_focus_ ? "pair: " : "") + "seed " + std::to_string(seed_) + " trials " +
           std::to_string(shape_.trials) + " N " + std::to_string(shape_.n) + " K " +
           std::to_string(shape_.k) + " Z " + std::to_string(shape_.z) + " threads " +
           std::to_string(options_.threads) + " path " + std::string(path_name(options_.path)) +
           " processor " + processor_name_ + " draws_per_thread " +
           std::to_string(options_.draws_per_thread) + " race_from_draws " +
           std::to_string(options_.race_from_draws) + " memory_budget " +
           std::to_string(options_.memory_budget) + " gate " + gate;
  }

 private:
  static std::int32_t k_from(std::uint8_t choice, std::uint32_t raw) {
    const std::uint32_t limit = kKLimits[choice % kKLimits.size()];
    if (limit == k_listed) {
      return kFuzzedK[raw % kFuzzedK.size()];
    }
    return static_cast<std::int32_t>(1 + raw % limit);
  }

  // The Z whose reach prefix, 2(K - Z) + 64, is `prefix`.
  static std::int64_t z_reaching(std::int64_t k, std::int64_t prefix) {
    return k - (prefix - 2 * std::int64_t{kReachSpread}) / 2;
  }

  static std::int32_t z_from(std::uint8_t choice, std::uint32_t raw, std::int32_t k_signed) {
    const auto mode = static_cast<ZMode>(choice % 8);
    if (mode == z_any) {
      return static_cast<std::int32_t>(raw);
    }
    if (k_signed <= 0) {
      return static_cast<std::int32_t>(raw % 8) - 2;
    }
    const std::int64_t k = k_signed;
    // Half the time the very value, else up to 8 either side.
    const std::int64_t near = (raw & 1) != 0 ? 0 : static_cast<std::int64_t>((raw >> 1) % 17) - 8;
    const std::uint32_t pick = raw >> 16;
    std::int64_t z = 1;
    switch (mode) {
      case z_uniform:
        z = 1 + raw % static_cast<std::uint64_t>(k + 1);
        break;
      case z_near_k:
        z = k + 1 - raw % 16;
        break;
      case z_near_half:
        z = k / 2 + near;
        break;
      case z_reach_is_k:
        z = z_reaching(k, k) + near;
        break;
      case z_reach_is_room: {
        const std::int64_t page_entries = std::int64_t{1} << 19;
        const std::array<std::int64_t, 3> rooms = {
            (k + 1) / 2, k / 2,
            k / 2 >= page_entries ? k / 2 / page_entries * page_entries : k / 2};
        z = z_reaching(k, rooms[pick % 3]) + near;
        break;
      }
      case z_reach_is_step: {
        const std::array<std::int64_t, 3> steps = {std::int64_t{1} << 16, kDrawBlock,
                                                   k - 1 - (pick >> 2) % 3};
        z = z_reaching(k, steps[pick % 3]) + near;
        break;
      }
      case z_small:
        z = 2 + raw % 6;
        break;
      case z_any:
        break;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(z, 1, k + 1));
  }

  // 0: the processor as it is; 1 .. 8: limited to that instruction target, or with no special
  // instructions where this processor does not run the target; 9: no special instructions.
  void processor_choice(std::uint8_t choice) {
    if (choice == 0) {
      processor_name_ = "as detected";
      return;  // options_.processor is the detected one already
    }
    if (choice <= 8) {
      const auto target = static_cast<InstructionTarget>(choice - 1);
      processor_name_ = std::string(target_name(target));
      if (runs_target(target, processor_features())) {
        options_.processor = limited_to(target, processor_features());
        return;
      }
      processor_name_ += " (not run here: none)";
      target_runs_here_ = false;
    } else {
      processor_name_ = "none";
    }
    options_.processor = ProcessorFeatures{};
  }

  std::uint32_t seed_;
  RunShape shape_{};
  EngineOptions options_;
  bool pair_focus_;
  GateMode gate_mode_;
  int nth_;
  FuzzGate gate_;
  FuzzMeter meter_;
  std::string processor_name_;
  bool target_runs_here_ = true;
};

}  // namespace coincidenze::fuzz
