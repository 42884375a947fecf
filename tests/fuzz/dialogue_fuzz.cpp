// Feeds arbitrary bytes to the whole dialogue. The harness, not the program, bounds the work: it
// learns the shape the dialogue will read and skips runs whose sorting loop would take too long.
// Every run must end normally with one result line whose hit count equals the sorting loop's.
// The engine starts a thread for every draw, so its threads and chunks are fuzzed too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/dialogue.h"
#include "simulation/reference/random_source.h"
#include "simulation/reference/sorting_loop.h"
#include "support/engine_on_every_draw.h"
#include "support/typed_input.h"

namespace {

using namespace coincidenze;

constexpr std::int32_t kMostDraws = 2000;
constexpr std::int64_t kMostWork = 200'000;

RunShape shape_read_from(const std::string& typed) {
  ByteReader input(typed_source(typed));
  Console console{.input = {.bytes = &input},
                  .output = {.sink = [](std::string_view) { return true; }}};
  return ask_run_shape(console);
}

// The sorting loop's steps: one per draw, and at least one per trial.
std::int64_t loop_work(const RunShape& shape) {
  return std::max<std::int64_t>(shape.trials, 0) * std::max(shape.k, 1);
}

// A shape whose sorting loop is cheap enough to be the oracle.
bool affordable(const RunShape& shape) {
  return shape.k <= kMostDraws && loop_work(shape) <= kMostWork;
}

// The hits the run must report: the sorting loop's.
std::int32_t expected_hits(std::uint32_t seed, const RunShape& shape) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  seed_generator(seed);
  return count_hits_by_sorting(shape, sample.data());
}

void check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const RunShape shape = shape_read_from(typed);
  if (!affordable(shape)) {
    return -1;  // keeps the input out of the corpus
  }
  const auto seed = static_cast<std::uint32_t>(size * 2654435761U);
  std::string shown;
  ByteReader input(typed_source(typed));
  Console console{.input = {.bytes = &input}, .output = {.sink = [&shown](std::string_view bytes) {
                                                shown.append(bytes);
                                                return true;
                                              }}};
  const DialogueEngine engine{.threads = 3, .count = count_on_every_draw};
  check(run_dialogue(
            console, [seed] { return std::int64_t{seed}; }, engine) == RunEnd::completed);
  flush_output(console.output);

  const std::string closing = "\n\nInserire un numero e digitare invio per terminare...";
  check(shown.rfind("Programma per il calcolo", 0) == 0);
  check(shown.size() > closing.size() &&
        shown.compare(shown.size() - closing.size(), closing.size(), closing) == 0);
  const std::size_t hits_at = shown.find("e': ");
  check(hits_at != std::string::npos && shown.find("e': ", hits_at + 1) == std::string::npos);
  const std::string expected =
      std::to_string(expected_hits(seed, shape)) + " / " + std::to_string(shape.trials) + " = ";
  check(shown.compare(hits_at + 4, expected.size(), expected) == 0);
  return 0;
}
