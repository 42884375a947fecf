// The engine fuzzer's seed corpus: each entry's bytes, its file name, and what it must reach in the
// engine (a path, threads, the pair, spills, a race, a target, a refused resource). Add an entry
// here and write the corpus again; never edit the corpus's bytes by hand.
//
//   engine_corpus write DIR   writes every entry to DIR/NAME and the list of them to DIR.md (beside
//                             DIR, not in it: libFuzzer reads every file of DIR as an input)
//   engine_corpus check DIR   checks that DIR holds exactly those files with those bytes, and that
//                             each entry, run, gives the sorting loop's count and reaches what it
//                             claims (an entry limited to a target this processor lacks is skipped)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/engine_fuzz_input.h"
#include "simulation/engine/engine_hooks.h"
#include "simulation/reference/random_source.h"
#include "simulation/reference/sample_buffer.h"
#include "simulation/reference/sorting_loop.h"
#include "simulation/tallies/replayed_trial.h"

namespace {

using namespace coincidenze;
using fuzz::EngineFuzzCase;
using fuzz::EngineInputBytes;

// The bytes for a shape given exactly: K up to 2^21, Z up to K + 1, trials up to 64 or a multiple
// of 1,024.
EngineInputBytes shape(std::uint32_t seed, std::int32_t trials, std::int32_t n, std::int32_t k,
                       std::int32_t z) {
  // The trial count goes into one byte in two ranges: 64 trials become 128 + 63 = 191, 1,024
  // become 248 and 8,192 become 255. A count from 65 to 1,023 fits neither range: trials / 1024 is
  // 0 there and the byte comes out as 247. Keep to the counts named above when adding an entry.
  EngineInputBytes in;
  in.seed = seed;
  // 1 .. 64 trials, or a multiple of 1,024 up to 8,192 (cut to the draws an input may take).
  in.trials = trials <= 1    ? 0
              : trials <= 64 ? static_cast<std::uint8_t>(128 + trials - 1)
                             : static_cast<std::uint8_t>(248 + trials / 1024 - 1);
  in.n_choice = 20;  // n_raw
  // N is stored as it is, so a negative one wraps modulo 2^32: -1 becomes 4294967295. K and Z
  // below are stored less one (K = 23 as 22), so both must be at least 1 here.
  in.n_raw = static_cast<std::uint32_t>(n);
  in.k_choice = fuzz::kExactK;
  in.k_raw = static_cast<std::uint32_t>(k - 1);
  in.z_choice = fuzz::z_uniform;
  in.z_raw = static_cast<std::uint32_t>(z - 1);
  return in;
}

// How an entry is run, apart from its shape. The defaults give one thread, the automatic path and
// a gate that refuses nothing, so an entry writes out just what it changes. Designated
// initializers must follow the order of these fields.
struct With {
  unsigned threads = 1;
  EnginePath path = EnginePath::automatic;
  std::uint8_t processor = 0;         // as detected; 1 + InstructionTarget; 9: none
  std::uint8_t draws_per_thread = 1;  // index: 1 is one draw, as the engine tests lower it
  std::uint8_t race_from = 0;         // the engine's own
  std::uint8_t budget = 0;            // the engine's own
  fuzz::GateMode gate = fuzz::GateMode::grant;
  std::uint8_t gate_nth = 0;
};

// Lays the options over a shape's bytes. It overwrites the path, the processor and the gate among
// others, so a byte that an entry sets by hand, as `pair_focus` does with its path, must be set
// after this call.
EngineInputBytes with(EngineInputBytes in, const With& options) {
  // One bit of choice: 2 asks for two threads, and any other number falls back to one.
  in.threads = options.threads == 2 ? 1 : 0;
  in.path = static_cast<std::uint8_t>(options.path);
  in.processor = options.processor;
  in.draws_per_thread = options.draws_per_thread;
  in.race_from = options.race_from;
  in.budget = options.budget;
  // kGateModes: grant first, then each refusal in the enumeration's order from 3 on.
  in.gate = options.gate == fuzz::GateMode::grant
                ? 0
                : static_cast<std::uint8_t>(2 + static_cast<int>(options.gate));
  in.gate_nth = options.gate_nth;
  return in;
}

// Shifted by one because 0 already means the processor as detected.
std::uint8_t limited_to_target(InstructionTarget target) {
  return static_cast<std::uint8_t>(1 + static_cast<int>(target));
}

// One file of the corpus. The name is both the file's name and the key by which `check` recognises
// it, so it must be unique: a second entry of the same name would overwrite the first one's file
// in `write`.
struct Entry {
  std::string name;
  std::string reaches;  // what the README says of it
  EngineInputBytes bytes;
  // Judges the finished run from the engine's own report and from the gate's counters. It is asked
  // after the count, since the counters say nothing before it. Whether the hits are right is
  // tested apart from this, in `check`.
  std::function<bool(const HitCount&, const EngineFuzzCase&)> reached;
};

// The path the engine reports, which under the automatic choice need not be the one in the
// options.
bool counted_by(const HitCount& count, EnginePath path) { return count.path == path; }

// Trials shared by a pair: the replay counted them on one seat and started helpers (one for each
// trial).
bool paired(const HitCount& count, const EngineFuzzCase& run) {
  // A pair does not show in `count.threads`, which stays 1, so the request for a helper at the
  // gate is the evidence. The gate counts requests, granted or not: this test alone does not tell
  // a helper that ran from one that was refused.
  return count.path == EnginePath::replayed && count.threads == 1 &&
         run.gate().threads_asked() >= 1 && run.options().threads == 2;
}

// Builds the list anew at each call, in a fixed order and from constants alone, so `write` and
// `check` work from the same bytes.
std::vector<Entry> entries() {
  using enum EnginePath;
  constexpr std::int32_t kMost = 2147483647;
  std::vector<Entry> list;
  // Adds one entry for a path chosen by hand, named after both, such as `path_bit_count_2t`. The
  // predicate captures the path and the threads by value because it is kept in the list and called
  // long after this function has returned.
  const auto forced = [&list](EnginePath path, EngineInputBytes in, unsigned threads) {
    list.push_back({"path_" + std::string(path_name(path)) + "_" + std::to_string(threads) + "t",
                    "forced " + std::string(path_name(path)) + ", counted by it on " +
                        std::to_string(threads) + " thread(s)",
                    with(in, {.threads = threads, .path = path}),
                    [path, threads](const HitCount& count, const EngineFuzzCase&) {
                      return counted_by(count, path) && count.threads == threads;
                    }});
  };
  // The shapes are picked to suit each path: `bit_count` gets N = 2, `packed_tally` N = 6, and
  // `hashed_tally` N = 2147483647. The predicate demands the very path that was asked for, so a
  // shape that made the engine turn to another one would fail the check.
  forced(trial_lanes, shape(1, 64, 365, 23, 2), 2);
  forced(bit_count, shape(2, 64, 2, 40, 25), 2);
  forced(packed_count, shape(3, 64, 6, 6, 3), 1);
  forced(seen_bits, shape(4, 40, 1 << 24, 1000, 2), 2);
  forced(pair_buckets, shape(5, 40, kMost, 1000, 2), 2);
  forced(packed_tally, shape(6, 64, 6, 20, 5), 1);
  forced(compact_tally, shape(7, 64, 1000, 200, 3), 2);
  forced(narrow_tally, shape(8, 64, 1000, 200, 3), 1);
  forced(repeat_tally, shape(9, 64, 1000, 200, 2), 2);
  forced(direct_tally, shape(10, 64, 1000, 200, 3), 1);
  forced(hashed_tally, shape(11, 30, kMost, 2000, 3), 2);
  // Three trials on two threads, reported as two threads: here each thread takes trials of its
  // own, unlike the pair entries below, where two threads share a trial and the report says one.
  forced(replayed, shape(12, 3, kMost, 20000, 3), 2);
  forced(prefix_sorting, shape(13, 10, 365, 100, 3), 1);
  forced(sorting_loop, shape(14, 10, 365, 100, 3), 1);

  // The path is left unchecked, since the automatic choice may differ from one processor to
  // another; the number of threads must not.
  for (const unsigned threads : {1U, 2U}) {
    list.push_back({"automatic_" + std::to_string(threads) + "t",
                    "the automatic choice on " + std::to_string(threads) + " thread(s)",
                    with(shape(15, 64, 365, 23, 2), {.threads = threads}),
                    [threads](const HitCount& count, const EngineFuzzCase&) {
                      return count.threads == threads;
                    }});
  }
  // No draw means no path and no thread: the report keeps `automatic` and 0 threads, which tells
  // this case from a count that really ran.
  list.push_back({"settled_n_minus_1", "a shape settled before any draw (N = -1)",
                  with(shape(16, 10, -1, 5, 2), {}),
                  [](const HitCount& count, const EngineFuzzCase&) {
                    return counted_by(count, automatic) && count.threads == 0;
                  }});

  for (const InstructionTarget target :
       {InstructionTarget::sse4, InstructionTarget::avx2, InstructionTarget::avx512,
        InstructionTarget::sve512, InstructionTarget::sve256, InstructionTarget::sve128,
        InstructionTarget::neon, InstructionTarget::simd128}) {
    // The path is forced as well as the target, and the report must name both: with the target
    // alone, the engine could count by a portable path and never run that target's lanes.
    list.push_back(
        {"target_" + std::string(target_name(target)),
         "the trial lanes on a processor limited to " + std::string(target_name(target)),
         with(shape(17, 64, 365, 40, 3),
              {.threads = 2, .path = trial_lanes, .processor = limited_to_target(target)}),
         [target](const HitCount& count, const EngineFuzzCase&) {
           return counted_by(count, trial_lanes) && count.target == target;
         }});
  }
  list.push_back({"target_none", "no special instructions: portable paths only",
                  with(shape(18, 64, 365, 40, 3), {.threads = 2, .processor = 9}),
                  [](const HitCount& count, const EngineFuzzCase&) {
                    return !count.target.has_value() && count.path != trial_lanes;
                  }});
  // 1,024 trials rather than 64, to leave some for the race. The entry claims only that trials
  // were raced, not which path won, because the winner depends on timing.
  list.push_back(
      {"race_paths", "the portable paths race on the first trials",
       with(shape(20, 1024, 4, 32768, 8200), {.threads = 1, .processor = 9, .race_from = 1}),
       [](const HitCount& count, const EngineFuzzCase&) { return count.raced > 0; }});

  list.push_back({"pair_one_trial", "one trial shared by a pair of threads (equal rooms)",
                  with(shape(21, 1, kMost, 100000, 3), {.threads = 2, .path = replayed}), paired});
  EngineInputBytes reach = shape(22, 1, kMost, 100000, 3);
  reach.z_choice = fuzz::z_reach_is_room;
  reach.z_raw = 1;  // the reach prefix is half of K, rounded up
  list.push_back({"pair_reach_prefix_settles",
                  "the pair, Z where the reach prefix fills one room (equal rooms): out of reach",
                  with(reach, {.threads = 2, .path = replayed}), paired});
  // The options ask for one thread, yet `paired` wants two in the decoded run: the focus byte has
  // to supply the second. Both bytes are set after `with`, which would otherwise put the automatic
  // path back.
  EngineInputBytes focused = with(shape(34, 1, 65537, 4096, 3), {});
  focused.focus = 1;
  focused.path = 1;  // odd: the replay forced
  list.push_back(
      {"pair_focus", "the bytes' pair focus: one short trial shared by the pair", focused, paired});
  EngineInputBytes long_trial = shape(23, 1, kMost, 1572864, 3);
  // `draws_per_thread` goes back to 0 from the default of one draw, and no path is forced, so the
  // sharing must come from the length of the trial and not from a lowered threshold.
  list.push_back({"pair_automatic_long_trial",
                  "the automatic choice shares one long trial (K = 1,572,864) as a pair",
                  with(long_trial, {.threads = 2, .draws_per_thread = 0}), paired});
  list.push_back(
      {"pair_several_trials", "trials too long for a 4 MiB budget, each shared by the pair in turn",
       with(shape(24, 3, kMost, 600000, 3), {.threads = 2, .path = replayed, .budget = 6}),
       paired});
  list.push_back(
      {"passes_replayed_2",
       "trials of 2^20 draws replayed with a 4 MiB budget: two passes a prefix",
       with(shape(25, 2, kMost, 1048576, 5), {.threads = 1, .path = replayed, .budget = 6}),
       [](const HitCount& count, const EngineFuzzCase& run) {
         // The entries a thread's share of the budget gathers at once, as the engine
         // sizes them: under K, so several passes, and K / 4 or more, so the trials
         // are not replayed one at a time in the sample buffer instead.
         const TrialPlan plan = make_plan(run.shape());
         // The replay's share is 15/16 of the budget: of 4 MiB, 3,932,160 bytes. For K = 1,048,576
         // and four passes at most, the entries that fit must be from 262,144 to 1,048,575.
         const std::uint32_t entries =
             ReplayScratch::entries_for(plan, run.options().memory_budget / 16 * 15);
         return counted_by(count, replayed) && count.spilled == 0 && entries < plan.k &&
                plan.k / ReplayScratch::kPassesPerPrefix <= entries;
       }});
  for (const unsigned threads : {1U, 2U}) {
    list.push_back({"spill_hashed_" + std::to_string(threads) + "t",
                    "a hash tally in a 64 KiB budget spills trials, replayed",
                    with(shape(26, 30, kMost, 20000, 3),
                         {.threads = threads, .path = hashed_tally, .budget = 3}),
                    [](const HitCount& count, const EngineFuzzCase&) {
                      // The reported path stays `hashed_tally` even though some trials were
                      // finished by the replay; the spill count is what shows them.
                      return counted_by(count, hashed_tally) && count.spilled > 0;
                    }});
  }
  // Z = 100,300 lies just above the 100,000 draws that each of the two values gets on average, so
  // neither outcome is settled early by a wide margin. All three trials must spill, not just some.
  list.push_back(
      {"spill_sorted", "two values, K = 200,000: every trial too crowded to replay, sorted instead",
       with(shape(27, 3, 2, 200000, 100300), {.threads = 2, .path = replayed, .budget = 5}),
       [](const HitCount& count, const EngineFuzzCase&) { return count.spilled == 3; }});
  list.push_back({"gate_refuses_memory", "no memory at all: prefix sorting",
                  with(shape(28, 50, 365, 23, 2),
                       {.threads = 2, .processor = 9, .gate = fuzz::GateMode::refuse_memory}),
                  [](const HitCount& count, const EngineFuzzCase&) {
                    return counted_by(count, prefix_sorting);
                  }});
  list.push_back({"gate_refuses_threads", "no thread may start: one thread counts",
                  with(shape(29, 64, 1000000, 2000, 2),
                       {.threads = 2, .gate = fuzz::GateMode::refuse_threads}),
                  [](const HitCount& count, const EngineFuzzCase& run) {
                    // Exactly one request: after the first refusal the engine must carry on by
                    // itself and not ask again.
                    return count.threads == 1 && run.gate().threads_asked() == 1;
                  }});
  list.push_back({"gate_refuses_pair_helper", "the pair's helper is refused: the trial alone",
                  with(shape(30, 1, kMost, 100000, 3),
                       {.threads = 2, .path = replayed, .gate = fuzz::GateMode::refuse_threads}),
                  [](const HitCount& count, const EngineFuzzCase& run) {
                    return counted_by(count, replayed) && run.gate().threads_asked() == 1;
                  }});
  // `gate_nth` counts from 0, so 1 is the second allocation. The predicate only makes sure that
  // the run got as far as asking for it; which path takes over is left open, and the hits are
  // still compared with the sorting loop's.
  list.push_back(
      {"gate_refuses_allocation_2", "the second allocation refused",
       with(shape(31, 3, 1 << 30, 300000, 2),
            {.threads = 2, .gate = fuzz::GateMode::refuse_nth_allocation, .gate_nth = 1}),
       [](const HitCount&, const EngineFuzzCase& run) {
         return run.gate().allocations_asked() >= 2;
       }});
  list.push_back({"budget_none", "a budget of no bytes: a kernel or prefix sorting",
                  with(shape(32, 20, kMost, 3000, 3), {.threads = 2, .budget = 1}),
                  [](const HitCount& count, const EngineFuzzCase&) {
                    // Either path will do, because the processor is left as detected and the lanes
                    // need one of the instruction targets.
                    return counted_by(count, prefix_sorting) || counted_by(count, trial_lanes);
                  }});
  // The reach prefix, 2(K - Z) + 64 at most K, leaves 0, 1 and 2 of the K draws.
  struct Reach {
    int draws_left;
    std::int32_t k;
    std::int32_t z;
  };
  // Worked out: K = 1025, Z = 544 gives 2 x 481 + 64 = 1026, cut to 1025, so 0 left; Z = 545 gives
  // 1024, so 1 left; K = 1026, Z = 546 gives 1024 again, so 2 left. The prefix before the cut is
  // even, hence an odd K to leave one draw.
  for (const auto& [draws_left, k, z] :
       {Reach{0, 1025, 544}, Reach{1, 1025, 545}, Reach{2, 1026, 546}}) {
    list.push_back(
        {"reach_prefix_leaves_" + std::to_string(draws_left),
         "the packed tally, the reach prefix " + std::to_string(draws_left) + " draw(s) short of K",
         with(shape(33, 64, 2, k, z), {.threads = 1, .path = packed_tally}),
         [](const HitCount& count, const EngineFuzzCase&) {
           return counted_by(count, packed_tally);
         }});
  }
  return list;
}

// The oracle. The sentinel must be in the last entry before the sort-based count starts, and the
// generator is seeded right before it, so that every call draws the same numbers whatever ran
// earlier.
std::int32_t sorting_loop_hits(std::uint32_t seed, const RunShape& shape) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  seed_generator(seed);
  return count_hits_by_sorting(shape, sample.data());
}

// What the engine reports, printed for passing entries too, so that a failed claim can be read off
// beside the hits.
std::string reached_text(const HitCount& count) {
  return "path " + std::string(path_name(count.path)) + ", threads " +
         std::to_string(count.threads) + ", spilled " + std::to_string(count.spilled) + ", raced " +
         std::to_string(count.raced) + ", target " +
         (count.target ? std::string(target_name(*count.target)) : "none");
}

// Files are overwritten but never deleted: after an entry is renamed or dropped, its old file
// stays until removed by hand, and `check` reports it.
int write(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::filesystem::path list = dir;
  // `+=` adds to the text of the path with no separator, unlike `/`: `corpus` becomes `corpus.md`,
  // next to the folder.
  list += ".md";
  std::ofstream readme(list);
  readme << "# The engine fuzzer's seed corpus\n\n"
            "Written by `engine_corpus write` (tests/fuzz/engine_corpus.cpp) and checked by\n"
            "`engine_corpus check` (a test of the sanitize build): each file, run, gives the\n"
            "sorting loop's count and reaches what is listed. The list is kept beside the folder,\n"
            "since libFuzzer reads every file in it as an input.\n\n";
  for (const Entry& entry : entries()) {
    const std::vector<std::uint8_t> bytes = entry.bytes.bytes();
    std::ofstream(dir / entry.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Built only to describe the decoded run in the list; nothing is counted here, so the list
    // states claims that `check` has yet to confirm.
    const EngineFuzzCase run(entry.bytes);
    readme << "- `" << entry.name << "`: " << entry.reaches << ". " << run.describe() << "\n";
  }
  return 0;
}

int check(const std::filesystem::path& dir) {
  int failures = 0;
  std::set<std::string> names;
  for (const Entry& entry : entries()) {
    // Recorded before any `continue`, so that a damaged or skipped entry is not reported a second
    // time below as a stranger.
    names.insert(entry.name);
    std::ifstream file(dir / entry.name, std::ios::binary);
    // A file that cannot be opened reads as no bytes, so a missing one fails the comparison just
    // as an altered one does.
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    if (stored != entry.bytes.bytes()) {
      std::printf("FAIL %s: the file is missing or not as written\n", entry.name.c_str());
      ++failures;
      continue;
    }
    // Decoded from the stored bytes, not from the entry, so the reading side of the format is
    // tested along with the file.
    const EngineFuzzCase run(EngineInputBytes::read(stored.data(), stored.size()));
    if (!run.target_runs_here()) {
      std::printf("skip %s: this processor does not run its target\n", entry.name.c_str());
      continue;
    }
    const std::int32_t expected = sorting_loop_hits(run.seed(), run.shape());
    // The engine gets a buffer of its own, prepared like the oracle's with the sentinel last, so
    // nothing the sorting loop left behind can reach it.
    std::vector<std::int32_t> sample(sample_entries(run.shape().k));
    sample.back() = sentinel_for(run.shape().n);
    const HitCount count = count_hits(run.seed(), run.shape(), sample.data(), run.options());
    const bool exact = count.hits == expected;
    const bool reached = entry.reached(count, run);
    std::printf("%s %s: %s; hits %d, sorting loop %d; %s\n", exact && reached ? "ok  " : "FAIL",
                entry.name.c_str(), run.describe().c_str(), count.hits, expected,
                reached_text(count).c_str());
    failures += exact && reached ? 0 : 1;
  }
  // The other direction: whatever lies in the folder without being an entry, a subfolder included,
  // is a failure.
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    if (names.count(file.path().filename().string()) == 0) {
      std::printf("FAIL %s: not an entry of the corpus\n", file.path().string().c_str());
      ++failures;
    }
  }
  // 0 or 1 rather than the number of failures, since an exit status may keep only its low eight
  // bits and 256 failures would then look like success.
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // With any other number of arguments the mode is empty and matches neither command, so `argv[2]`
  // is read only when it exists.
  const std::string_view mode = argc == 3 ? argv[1] : "";
  if (mode == "write") {
    return write(argv[2]);
  }
  if (mode == "check") {
    return check(argv[2]);
  }
  std::fprintf(stderr, "usage: engine_corpus write|check DIR\n");
  return 2;
}
