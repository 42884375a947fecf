// The figures that the guide (docs/guida.md), the manual page and the README quote, recomputed:
// sessions are replayed through the dialogue from their clock reading, the tables from the exact
// probabilities and the program's own number reader and format, the generator's limits from its
// constants. A figure in the documents that drifts from the program fails here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console_input.h"
#include "console/dialogue.h"
#include "console/number_format.h"
#include "simulation/arithmetic/jump_ahead.h"
#include "simulation/reference/random_source.h"
#include "support/exact_probability.h"
#include "support/typed_input.h"

namespace coincidenze {
namespace {

// The guide's session started at 2026-01-01 00:00:00 UTC.
constexpr std::int64_t kSessionClock =
    std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}}
        .time_since_epoch()
        .count();

std::string read_source_file(const std::string& relative_path) {
  std::ifstream file(std::string(COINCIDENZE_SOURCE_DIR) + "/" + relative_path, std::ios::binary);
  EXPECT_TRUE(file.good()) << relative_path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The text with every run of blanks and line ends made one space, so that a phrase is found
// wherever the paragraph happens to wrap.
std::string flowed(const std::string& text) {
  return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

// The manual page as it reads: the groff escapes it uses turned into their characters.
std::string manual_as_read() {
  std::string text = read_source_file("docs/coincidenze.1");
  const std::vector<std::pair<std::string, std::string>> escapes = {
      {"\\-", "-"},   {"\\(mu", "×"}, {"\\(aq", "'"}, {"\\(`a", "à"}, {"\\(`e", "è"},
      {"\\('e", "é"}, {"\\(`i", "ì"}, {"\\(`o", "ò"}, {"\\(`u", "ù"}, {"\\fI", ""},
      {"\\fP", ""},   {"\\fB", ""},   {"\\fR", ""}};
  for (const auto& [escape, character] : escapes) {
    for (std::size_t at = text.find(escape); at != std::string::npos;
         at = text.find(escape, at + character.size())) {
      text.replace(at, escape.size(), character);
    }
  }
  return flowed(text);
}

// Everything the dialogue writes for the typed input, its clock reading `clock_seconds`.
std::string replay(const std::string& typed, std::int64_t clock_seconds) {
  std::string shown;
  ByteReader input(typed_source(typed));
  Console console{.input = {.bytes = &input}, .output = {.sink = [&shown](std::string_view bytes) {
                                                shown += bytes;
                                                return true;
                                              }}};
  run_dialogue(console, [clock_seconds] { return clock_seconds; }, {.threads = 2});
  flush_output(console.output);
  return shown;
}

struct ResultTail {
  std::string text;  // "H / T = R", or empty when the output has no result line
  std::int64_t hits = 0;
  std::int64_t trials = 0;
  std::string ratio;
};

ResultTail result_tail(const std::string& shown) {
  std::smatch match;
  if (!std::regex_search(shown, match, std::regex(R"(e': ((-?\d+) / (-?\d+) = (\S+))\n)"))) {
    return {};
  }
  return {match[1], std::stoll(match[2]), std::stoll(match[3]), match[4]};
}

// A session as a terminal shows it: each answer typed after its prompt, echoed with its line end.
struct Session {
  std::string typed;  // the answers, one a line
  std::string shown;  // what the program wrote
};

bool is_prompt_line(const std::string& line) {
  return line.starts_with("Digitare il numero") || line.starts_with("Inserire un numero");
}

// The fenced blocks that start with the program's first line, each split into the answers typed
// (what follows a prompt on its line) and the program's own text.
std::vector<Session> sessions_in(const std::string& text) {
  std::vector<Session> sessions;
  const std::string opening = "```\nProgramma per il calcolo";
  for (std::size_t start = text.find(opening); start != std::string::npos;
       start = text.find(opening, start + 1)) {
    const std::size_t end = text.find("\n```", start + 4);
    std::istringstream lines(text.substr(start + 4, end - start - 4));
    Session session;
    for (std::string line; std::getline(lines, line);) {
      if (!is_prompt_line(line)) {
        session.shown += line + "\n";
        continue;
      }
      std::size_t answer = line.find(": ");
      answer = answer != std::string::npos ? answer + 2 : line.rfind("...") + 3;
      session.shown += line.substr(0, answer);
      session.typed += line.substr(answer) + "\n";
    }
    sessions.push_back(session);
  }
  return sessions;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The rows of the Markdown table whose header line starts with `header`, each as its cells.
std::vector<std::vector<std::string>> table_rows(const std::string& text,
                                                 const std::string& header) {
  std::vector<std::vector<std::string>> rows;
  const std::size_t start = text.find("\n" + header);
  if (start == std::string::npos) {
    return rows;
  }
  std::istringstream lines(text.substr(start + 1));
  std::string line;
  std::getline(lines, line);  // the header
  std::getline(lines, line);  // |---|---|
  while (std::getline(lines, line) && line.starts_with("|")) {
    std::vector<std::string> cells;
    std::istringstream split(line.substr(1));
    for (std::string cell; std::getline(split, cell, '|');) {
      cells.push_back(trimmed(cell));
    }
    rows.push_back(cells);
  }
  return rows;
}

// What a cell shows as code, between backquotes; empty when it shows none.
std::string code_in(const std::string& cell) {
  const std::size_t open = cell.find('`');
  const std::size_t close = cell.find('`', open + 1);
  return open == std::string::npos || close == std::string::npos
             ? ""
             : cell.substr(open + 1, close - open - 1);
}

std::string with_significant_digits(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

void expect_quoted(const std::string& flowed_text, const std::vector<std::string>& phrases,
                   const char* where) {
  for (const std::string& phrase : phrases) {
    EXPECT_NE(flowed_text.find(phrase), std::string::npos) << where << " lacks: " << phrase;
  }
}

TEST(Guide, SessionIsWhatTheProgramWritesAtItsClockReading) {
  const std::string guide = read_source_file("docs/guida.md");
  const std::vector<Session> sessions = sessions_in(guide);
  ASSERT_EQ(sessions.size(), 1U);
  const Session& session = sessions[0];
  EXPECT_EQ(replay(session.typed, kSessionClock), session.shown);

  const ResultTail tail = result_tail(session.shown);
  const ResultTail second_later = result_tail(replay(session.typed, kSessionClock + 1));
  ASSERT_FALSE(second_later.text.empty());
  expect_quoted(flowed(guide),
                {"alle 00:00:00 UTC del 1° gennaio 2026, " + std::to_string(kSessionClock) +
                     " secondi dopo l'inizio del 1970",
                 "stampa `" + second_later.text + "`",
                 "in " + std::to_string(tail.hits) + " prove su " + std::to_string(tail.trials),
                 "Il rapporto fra i due numeri, " + tail.ratio + ","},
                "guida.md");
}

TEST(Guide, NumberExamplesReadAsTheProgramReadsThem) {
  const auto rows = table_rows(read_source_file("docs/guida.md"), "| si digita | numeri letti |");
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2U);
    ByteReader typed(typed_source(code_in(row[0])));
    std::string numbers;
    NumberRead read = read_number(typed);
    for (; read.status == ReadStatus::number; read = read_number(typed)) {
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(read.value);
    }
    EXPECT_EQ(read.status, ReadStatus::input_ended) << row[0];
    EXPECT_EQ(numbers, row[1]) << row[0];
  }
}

TEST(Guide, OddAnswersEndTheResultLineAsShown) {
  const auto rows =
      table_rows(read_source_file("docs/guida.md"), "| si digita | la riga finisce con |");
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 3U);
    EXPECT_EQ(result_tail(replay(code_in(row[0]), kSessionClock)).text, code_in(row[1])) << row[0];
  }
}

TEST(Guide, ExactProbabilitiesAreTheComputedOnes) {
  const std::string guide = read_source_file("docs/guida.md");
  // For N = 365, the smallest K whose probability passes one half, and the one just below.
  const auto half_rows = table_rows(guide, "| Z | K | probabilità con K |");
  std::set<int> orders;
  for (const auto& row : half_rows) {
    ASSERT_EQ(row.size(), 4U);
    const int z = std::stoi(row[0]);
    const int k = std::stoi(row[1]);
    const double at_k = exact_probability(365, k, z);
    const double below_k = exact_probability(365, k - 1, z);
    EXPECT_GT(at_k, 0.5) << z << " " << k;
    EXPECT_LE(below_k, 0.5) << z << " " << k;
    EXPECT_EQ(row[2], format_ratio(at_k)) << z << " " << k;
    EXPECT_EQ(row[3], format_ratio(below_k)) << z << " " << k;
    orders.insert(z);
  }
  EXPECT_EQ(orders, (std::set<int>{2, 3, 4, 5}));

  const auto other_rows = table_rows(guide, "| N | K | Z |");
  ASSERT_FALSE(other_rows.empty());
  for (const auto& row : other_rows) {
    ASSERT_EQ(row.size(), 5U);
    const int n = std::stoi(row[0]);
    const int k = std::stoi(row[1]);
    const int z = std::stoi(row[2]);
    EXPECT_EQ(row[4], format_ratio(exact_probability(n, k, z))) << n << " " << k << " " << z;
  }
}

TEST(Guide, StandardErrorIsThatOfTheSessionsTrials) {
  // The session types the number of trials the program starts with.
  ByteReader nothing_typed(typed_source(""));
  Console console{.input = {.bytes = &nothing_typed},
                  .output = {.sink = [](std::string_view) { return true; }}};
  const std::int32_t trials = ask_run_shape(console).trials;
  const std::vector<Session> sessions = sessions_in(read_source_file("docs/guida.md"));
  ASSERT_FALSE(sessions.empty());
  EXPECT_EQ(result_tail(sessions[0].shown).trials, trials);

  const double p = exact_probability(365, 23, 2);
  const double standard_error = std::sqrt(p * (1 - p) / trials);
  // The share of a normal distribution within two standard deviations of its mean.
  const double within_two = std::erf(2 / std::sqrt(2.0));
  expect_quoted(flowed(read_source_file("docs/guida.md")),
                {"con p = " + format_ratio(p) + " (il valore esatto",
                 std::to_string(trials) + " prove, l'errore standard è " +
                     with_significant_digits(standard_error, 3),
                 "Circa " + std::to_string(std::lround(within_two * 100)) + " esecuzioni su 100",
                 "entro " + with_significant_digits(2 * standard_error, 3)},
                "guida.md");
  expect_quoted(manual_as_read(),
                {"con " + std::to_string(trials) + " prove del problema del compleanno è " +
                 with_significant_digits(standard_error, 3)},
                "coincidenze.1");
}

TEST(Guide, GeneratorLimitsAreTheGeneratorsOwn) {
  // For N = 2 a draw is the state's bit 32. Bits 0 to 32 repeat after 2^33 steps, and bit 32
  // after no fewer: 2^32 steps flip it whatever the state.
  constexpr std::uint64_t kPeriod = std::uint64_t{1} << 33;
  constexpr std::uint64_t kLowBits = kPeriod - 1;
  const AffineMap period = steps_map(kPeriod);
  EXPECT_EQ(period.multiplier & kLowBits, 1U);
  EXPECT_EQ(period.increment & kLowBits, 0U);
  const AffineMap half_period = steps_map(kPeriod / 2);
  for (const std::uint64_t state :
       {std::uint64_t{0}, std::uint64_t{1}, kMultiplier, ~std::uint64_t{0}}) {
    EXPECT_NE(output_of(apply_map(half_period, state)) & 1, output_of(state) & 1) << state;
  }

  constexpr std::int64_t kOutputs = std::int64_t{1} << 31;
  const auto division = [](std::int64_t n) {
    return "2^31 = " + std::to_string(kOutputs / n) + " × " + std::to_string(n) + " + " +
           std::to_string(kOutputs % n);
  };
  const double birthday_bias = 1.0 / static_cast<double>(kOutputs / 365);
  const int exponent = static_cast<int>(std::floor(std::log10(birthday_bias)));
  const std::string bias = with_significant_digits(birthday_bias / std::pow(10.0, exponent), 2) +
                           " × 10^" + std::to_string(exponent);
  char multiplier[32];
  std::snprintf(multiplier, sizeof multiplier, "0x%llX",
                static_cast<unsigned long long>(kMultiplier));
  const std::string period_text = "2^33 = " + std::to_string(kPeriod);
  const std::string largest_output = "da 0 a " + std::to_string(output_of(~0ULL));

  expect_quoted(
      flowed(read_source_file("docs/guida.md")),
      {std::string("x × ") + multiplier + " + 1", largest_output, period_text,
       "circa " + with_significant_digits(static_cast<double>(kPeriod) / 1e9, 2) + " miliardi",
       "con K = 1000, oltre " + std::to_string(kPeriod / 1000) + " prove", division(365),
       "da 0 a " + std::to_string(kOutputs % 365 - 1),
       "1/" + std::to_string(kOutputs / 365) + ", circa " + bias, division(1'000'000'000),
       "sotto " + std::to_string(kOutputs % 1'000'000'000),
       "2^30 = " + std::to_string(kOutputs / 2) +
           " si ha q = " + std::to_string(kOutputs / (kOutputs / 2 + 1))},
      "guida.md");
  expect_quoted(manual_as_read(),
                {std::string("×") + multiplier + "+1", largest_output, period_text, division(365),
                 "circa " + bias},
                "coincidenze.1");
}

TEST(Manual, QuotesTheExactBirthdayProbability) {
  expect_quoted(
      manual_as_read(),
      {"vicino a " + format_ratio(exact_probability(365, 23, 2)) + ", la probabilità esatta"},
      "coincidenze.1");
}

// The README's session comes from a clock reading it does not give: its texts must be the
// program's, and its result a consistent and likely one.
TEST(Readme, SessionIsTheProgramsAndItsResultIsLikely) {
  const std::string readme = read_source_file("README.md");
  const std::vector<Session> sessions = sessions_in(readme);
  ASSERT_EQ(sessions.size(), 1U);
  const Session& session = sessions[0];
  const ResultTail tail = result_tail(session.shown);
  ASSERT_FALSE(tail.text.empty());
  std::string replayed = replay(session.typed, kSessionClock);
  const ResultTail replayed_tail = result_tail(replayed);
  ASSERT_FALSE(replayed_tail.text.empty());
  replayed.replace(replayed.find(replayed_tail.text), replayed_tail.text.size(), tail.text);
  EXPECT_EQ(replayed, session.shown);

  EXPECT_EQ(tail.ratio, format_ratio(static_cast<double>(tail.hits) / tail.trials));
  const double p = exact_probability(365, 23, 2);
  EXPECT_NEAR(static_cast<double>(tail.hits) / tail.trials, p,
              4 * std::sqrt(p * (1 - p) / tail.trials));
  expect_quoted(flowed(readme), {"The exact probability for this case is " + format_ratio(p)},
                "README.md");
}

}  // namespace
}  // namespace coincidenze
