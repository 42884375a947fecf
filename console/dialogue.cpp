#include "console/dialogue.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

#include "console/console_input.h"
#include "console/number_format.h"
#include "simulation/engine/hit_engine.h"

namespace coincidenze {
namespace {

constexpr std::int32_t kDefaultTrials = 10'000'000;

constexpr std::string_view kBannerLine1 = "Programma per il calcolo della frequenza per cui\n";
constexpr std::string_view kBannerLine2 =
    "in un insieme di N elementi, estraendone K con rimessa,\n";
constexpr std::string_view kBannerLine3AndCredits =
    "se ne ottengano almeno Z uguali.\n\n\n"
    "coincidenze, simulazione Monte Carlo delle coincidenze, 2026\n"
    "Per informazioni e segnalazioni: il file README.md del progetto\n"
    "\n\n";
constexpr std::string_view kPromptTrials = "Digitare il numero di prove: ";
constexpr std::string_view kPromptN = "Digitare il numero N: ";
constexpr std::string_view kPromptK = "Digitare il numero K: ";
constexpr std::string_view kPromptZ = "Digitare il numero Z: ";
constexpr std::string_view kNotice = "\n\n Sto calcolando....... \n\n\n";
// The result line, in the order written, with the numbers between its pieces.
constexpr std::string_view kResultBeforeN = "La frequenza per cui in un insieme di ";
constexpr std::string_view kResultBeforeK = " elementi, estraendone ";
constexpr std::string_view kResultAfterK = " con rimessa ";
constexpr std::string_view kResultBeforeZ = "se ne ottengano almeno ";
constexpr std::string_view kResultBeforeHits = " uguali, e': ";
constexpr std::string_view kResultBeforeTrials = " / ";
constexpr std::string_view kResultBeforeRatio = " = ";
constexpr std::string_view kResultEnd = "\n";
constexpr std::string_view kClosingPrompt =
    "\n\nInserire un numero e digitare invio per terminare...";

// Writes the prompt and reads a number into `target`. A malformed number stores 0 and an input
// that ended stores nothing; either makes the input fail for good. N, K and Z start at 0, so for
// them the two come to the same; only the number of trials keeps its 10000000 when input ended.
void ask_number(Console& console, std::string_view prompt, std::int32_t& target) {
  write_text(console.output, prompt);
  if (console.input.failed) {
    return;
  }
  flush_output(console.output);
  const NumberRead read = read_number(*console.input.bytes);
  if (read.status != ReadStatus::input_ended) {
    target = read.value;
  }
  console.input.failed = read.status != ReadStatus::number;
}

void wait_for_character(Console& console) {
  if (console.input.failed) {
    return;
  }
  flush_output(console.output);
  console.input.failed = !take_nonblank_byte(*console.input.bytes);
}

double hit_ratio(std::int32_t hits, std::int32_t trials) {
  if (trials == 0) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return static_cast<double>(hits) / static_cast<double>(trials);
}

void write_result_line(ConsoleOutput& output, const RunShape& shape, std::int32_t hits) {
  write_text(output, kResultBeforeN);
  write_text(output, format_integer(shape.n));
  write_text(output, kResultBeforeK);
  write_text(output, format_integer(shape.k));
  write_text(output, kResultAfterK);
  write_text(output, kResultBeforeZ);
  write_text(output, format_integer(shape.z));
  write_text(output, kResultBeforeHits);
  write_text(output, format_integer(hits));
  write_text(output, kResultBeforeTrials);
  write_text(output, format_integer(shape.trials));
  write_text(output, kResultBeforeRatio);
  write_text(output, format_ratio(hit_ratio(hits, shape.trials)));
  write_text(output, kResultEnd);
  flush_output(output);
}

struct FreeSample {
  void operator()(std::int32_t* sample) const { std::free(sample); }
};
using SampleBuffer = std::unique_ptr<std::int32_t[], FreeSample>;

// The sample buffer with its sentinel in place, or null when it cannot be had. Taken from malloc
// (or the test's allocator), not from new: a nothrow operator new throws and catches inside, and
// where the memory is short the exception itself cannot be allocated, which ends the run in
// std::terminate instead of status 3.
SampleBuffer allocate_sample(const RunShape& shape, SampleAllocator allocate) {
  const std::size_t entries = sample_entries(shape.k);
  if (entries > SIZE_MAX / sizeof(std::int32_t)) {
    return nullptr;
  }
  SampleBuffer sample(static_cast<std::int32_t*>(allocate(entries * sizeof(std::int32_t))));
  if (sample) {
    sample[entries - 1] = sentinel_for(shape.n);
  }
  return sample;
}

}  // namespace

RunShape ask_run_shape(Console& console) {
  RunShape shape{kDefaultTrials, 0, 0, 0};
  ask_number(console, kPromptTrials, shape.trials);
  ask_number(console, kPromptN, shape.n);
  ask_number(console, kPromptK, shape.k);
  ask_number(console, kPromptZ, shape.z);
  return shape;
}

RunEnd run_dialogue(Console& console, const CalendarClock& clock, const DialogueEngine& engine,
                    SampleAllocator allocate) {
  write_text(console.output, kBannerLine1);
  write_text(console.output, kBannerLine2);
  write_text(console.output, kBannerLine3AndCredits);
  const RunShape shape = ask_run_shape(console);
  write_text(console.output, kNotice);

  const auto sample = allocate_sample(shape, allocate);
  if (!sample) {
    return RunEnd::out_of_memory;
  }
  const std::int32_t hits =
      engine.count(seed_from_clock(clock()), shape, sample.get(), engine.threads, engine.progress);

  write_result_line(console.output, shape, hits);
  write_text(console.output, kClosingPrompt);
  wait_for_character(console);
  return RunEnd::completed;
}

}  // namespace coincidenze
