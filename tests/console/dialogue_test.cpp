#include "console/dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "simulation/engine/engine_hooks.h"
#include "support/engine_on_every_draw.h"
#include "support/sorting_oracle.h"
#include "support/typed_input.h"

namespace coincidenze {
namespace {

struct Transcript {
  std::vector<std::string> writes;  // each write the output sink received, flushed at exit
  std::string shown;                // all of them joined
  std::string unread;               // input the run left unread
  RunEnd end;
};

Transcript run_typed(const std::string& typed, std::int64_t clock_seconds, bool terminal = false,
                     const DialogueEngine& engine = {.threads = 2, .count = count_on_every_draw},
                     SampleAllocator allocate = allocate_from_heap) {
  Transcript transcript;
  ByteReader input(typed_source(typed));
  Console console{.input = {.bytes = &input},
                  .output = {.sink =
                                 [&transcript](std::string_view bytes) {
                                   transcript.writes.emplace_back(bytes);
                                   return true;
                                 },
                             .immediate = terminal}};
  transcript.end = run_dialogue(
      console, [clock_seconds] { return clock_seconds; }, engine, allocate);
  flush_output(console.output);
  for (const std::string& bytes : transcript.writes) {
    transcript.shown += bytes;
  }
  transcript.unread = rest_of(input);
  return transcript;
}

// The text between "e': " and the line feed of the result line.
std::string result_tail(const std::string& shown) {
  const std::size_t start = shown.find("e': ");
  const std::size_t end = shown.find('\n', start);
  if (start == std::string::npos || end == std::string::npos) {
    return "<no result line>";
  }
  return shown.substr(start + 4, end - start - 4);
}

const std::string kBanner =
    "Programma per il calcolo della frequenza per cui\n"
    "in un insieme di N elementi, estraendone K con rimessa,\n"
    "se ne ottengano almeno Z uguali.\n\n\n"
    "coincidenze, simulazione Monte Carlo delle coincidenze, 2026\n"
    "Per informazioni e segnalazioni: il file README.md del progetto\n"
    "\n\n";
const std::string kPrompts =
    "Digitare il numero di prove: Digitare il numero N: Digitare il numero K: "
    "Digitare il numero Z: ";
const std::string kNotice = "\n\n Sto calcolando....... \n\n\n";
const std::string kClosingPrompt = "\n\nInserire un numero e digitare invio per terminare...";

TEST(Dialogue, WritesTheWholeSessionByteForByte) {
  const Transcript transcript = run_typed("10\n365\n23\n2\n5\n", 1);
  EXPECT_EQ(transcript.shown,
            kBanner + kPrompts + kNotice +
                "La frequenza per cui in un insieme di 365 elementi, estraendone 23 con rimessa se "
                "ne ottengano almeno 2 uguali, e': 6 / 10 = 0.6\n" +
                kClosingPrompt);
  EXPECT_EQ(transcript.end, RunEnd::completed);
  EXPECT_EQ(transcript.unread, "\n");  // the closing read took the 5
}

TEST(Dialogue, ReproducesTheReferenceRuns) {
  struct Case {
    std::int64_t seed;
    std::string typed;
    std::string tail;
  };
  const std::vector<Case> cases = {
      {1, "10 365 23 2", "6 / 10 = 0.6"},
      {1, "7 365 23 2", "5 / 7 = 0.714286"},
      {12345, "1000 365 23 2", "500 / 1000 = 0.5"},
      {12345, "1000 365 23 3", "11 / 1000 = 0.011"},
      {0, "100 6 6 3", "42 / 100 = 0.42"},
      {42, "200 10 5 2", "144 / 200 = 0.72"},
      {99, "9 20 6 2", "5 / 9 = 0.555556"},
      {7, "5 1 3 3", "5 / 5 = 1"},
      {5, "3 0 4 4", "3 / 3 = 1"},
      {(std::int64_t{1} << 32) + 1, "10 365 23 2", "6 / 10 = 0.6"},  // only the low 32 bits seed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(result_tail(run_typed(c.typed, c.seed).shown), c.tail) << c.typed;
  }
}

TEST(Dialogue, HandlesOddAndFailedInput) {
  struct Case {
    std::string typed;
    std::string result;  // from "in un insieme di " to the end of the line
  };
  const std::vector<Case> cases = {
      {"1 365 0 2",
       "365 elementi, estraendone 0 con rimessa se ne ottengano almeno 2 uguali, e': 0 / 1 = 0"},
      {"5 365 23 1",
       "365 elementi, estraendone 23 con rimessa se ne ottengano almeno 1 uguali, e': 5 / 5 = 1"},
      {"4 365 3 4",
       "365 elementi, estraendone 3 con rimessa se ne ottengano almeno 4 uguali, e': 0 / 4 = 0"},
      {"-5 365 23 2",
       "365 elementi, estraendone 23 con rimessa se ne ottengano almeno 2 uguali, e': 0 / -5 = 0"},
      {"3 0100 0x10 09",
       "64 elementi, estraendone 16 con rimessa se ne ottengano almeno 0 uguali, e': 3 / 3 = 1"},
      {"4 365 -7 2",
       "365 elementi, estraendone -7 con rimessa se ne ottengano almeno 2 uguali, e': 0 / 4 = 0"},
      // 12 trials, then N fails: N, K and Z keep 0.
      {"12abc",
       "0 elementi, estraendone 0 con rimessa se ne ottengano almeno 0 uguali, e': 0 / 12 = 0"},
      // A malformed first answer sets the trials to 0.
      {"abc",
       "0 elementi, estraendone 0 con rimessa se ne ottengano almeno 0 uguali, e': 0 / 0 = nan"},
      {"4294967296",
       "0 elementi, estraendone 0 con rimessa se ne ottengano almeno 0 uguali, e': 0 / 0 = nan"},
      // Input that ends before any non-blank byte leaves the ten million trials.
      {" \n",
       "0 elementi, estraendone 0 con rimessa se ne ottengano almeno 0 uguali, e': 0 / 10000000 = "
       "0"},
      {"6 1 5",
       "1 elementi, estraendone 5 con rimessa se ne ottengano almeno 0 uguali, e': 6 / 6 = 1"},
  };
  for (const Case& c : cases) {
    const Transcript transcript = run_typed(c.typed, 1);
    const std::size_t start = transcript.shown.find("in un insieme di ", kBanner.size());
    const std::size_t end = transcript.shown.find('\n', start);
    ASSERT_NE(end, std::string::npos) << c.typed;
    EXPECT_EQ(transcript.shown.substr(start + 17, end - start - 17), c.result) << c.typed;
    EXPECT_EQ(transcript.shown.substr(transcript.shown.size() - kClosingPrompt.size()),
              kClosingPrompt);
  }
}

TEST(Dialogue, PipeFlushesBeforeEachReadAndAtTheResultLine) {
  const Transcript transcript = run_typed("1000 365 23 2\nx", 1);
  ASSERT_EQ(transcript.writes.size(), 6U);
  EXPECT_EQ(transcript.writes[0], kBanner + "Digitare il numero di prove: ");
  EXPECT_EQ(transcript.writes[1], "Digitare il numero N: ");
  EXPECT_EQ(transcript.writes[2], "Digitare il numero K: ");
  EXPECT_EQ(transcript.writes[3], "Digitare il numero Z: ");
  EXPECT_EQ(transcript.writes[4].substr(0, kNotice.size()),
            kNotice);  // the notice leaves with the result
  EXPECT_EQ(transcript.writes[4].back(), '\n');
  EXPECT_EQ(transcript.writes[5], kClosingPrompt);
  EXPECT_EQ(transcript.unread, "");
}

TEST(Dialogue, FailedInputStopsFlushingBeforeReads) {
  const Transcript transcript = run_typed("7 x", 1);
  ASSERT_EQ(transcript.writes.size(), 4U);
  EXPECT_EQ(transcript.writes[1], "Digitare il numero N: ");
  // No read is attempted after the failure, so the rest collects until the result line.
  EXPECT_EQ(transcript.writes[2].substr(0, 44), "Digitare il numero K: Digitare il numero Z: ");
  EXPECT_EQ(transcript.writes[3], kClosingPrompt);  // left for the flush at exit
  EXPECT_EQ(transcript.unread, "x");
}

TEST(Dialogue, ClosingReadSkipsBlanksAndTakesOneCharacter) {
  struct Case {
    std::string typed;
    std::string unread;
  };
  const std::vector<Case> cases = {
      {"1 1 1 1\n\n \t 42\n", "2\n"},
      {"1 1 1 1 9 8", " 8"},
      {"1 1 1 1\n\n\n", ""},  // the end of input returns at once
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_typed(c.typed, 1).unread, c.unread) << c.typed;
  }
}

TEST(Dialogue, TerminalWritesEachItemAtOnce) {
  const Transcript transcript = run_typed("10 365 23 2 x", 1, true);
  EXPECT_EQ(transcript.writes[0], "Programma per il calcolo della frequenza per cui\n");
  EXPECT_EQ(transcript.writes[4], "Digitare il numero N: ");
  EXPECT_EQ(transcript.writes[7], kNotice);
  const std::vector<std::string> result_items(transcript.writes.begin() + 8,
                                              transcript.writes.begin() + 22);
  EXPECT_EQ(result_items,
            (std::vector<std::string>{"La frequenza per cui in un insieme di ", "365",
                                      " elementi, estraendone ", "23", " con rimessa ",
                                      "se ne ottengano almeno ", "2", " uguali, e': ", "6", " / ",
                                      "10", " = ", "0.6", "\n"}));
}

// The sorting loop closes the last run of a sorted trial at the sentinel after the draws: a
// buffer left without it would never count a trial whose largest value is drawn Z times or more.
// The dialogue gets a buffer filled with the largest draw, so only its own store of the sentinel
// can put anything else after the draws.
void* allocate_filled_with_largest_draw(std::size_t bytes) {
  void* block = std::malloc(bytes);
  if (block != nullptr) {
    std::fill_n(static_cast<std::int32_t*>(block), bytes / sizeof(std::int32_t), 2);
  }
  return block;
}

std::int32_t count_by_the_sorting_loop(std::uint32_t seed, const RunShape& shape,
                                       std::int32_t* sample, unsigned threads,
                                       RunProgress* progress) {
  return count_hits(seed, shape, sample,
                    {.threads = threads, .path = EnginePath::sorting_loop, .progress = progress})
      .hits;
}

TEST(Dialogue, SortingLoopFindsTheSentinelAfterTheDraws) {
  const RunShape shape{2000, 3, 12, 5};  // 13 entries; the largest draw is 2
  const Transcript transcript =
      run_typed("2000 3 12 5 0\n", 77, false, {.threads = 1, .count = count_by_the_sorting_loop},
                allocate_filled_with_largest_draw);
  const std::string tail = result_tail(transcript.shown);
  EXPECT_EQ(tail.substr(0, tail.find(' ')),
            std::to_string(hits_by_sorting(seed_from_clock(77), shape)));
}

}  // namespace
}  // namespace coincidenze
