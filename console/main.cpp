// Entry point: wires the dialogue to standard input, standard output and the calendar clock.
#include <string_view>

#include "console/dialogue.h"
#include "console/platform.h"
#include "console/text_stream.h"

namespace {

constexpr int kStatusOutputLost = 1;
constexpr int kStatusOutOfMemory = 3;
// Written byte for byte on every platform, its own CR LF included.
constexpr std::string_view kAbnormalTermination = "\r\nAbnormal program termination\r\n";
constexpr std::string_view kOutputLost = "coincidenze: impossibile scrivere sull'output standard\n";

}  // namespace

int main() {
  using namespace coincidenze;
  ByteReader input(text_source(read_input_bytes, kTextLinesEndWithCrLf));
  Console console{
      .input = {.bytes = &input},
      .output = {.sink = text_sink(write_output_bytes, kTextLinesEndWithCrLf),
                 .immediate = output_is_terminal()},
  };
  const RunEnd end = run_dialogue(console, calendar_seconds,
                                  {.threads = usable_processors(), .progress = run_progress()});
  flush_output(console.output);
  if (end == RunEnd::out_of_memory) {
    write_error_bytes(kAbnormalTermination);
    return kStatusOutOfMemory;
  }
  // A result that could not be written must not end as a success.
  if (console.output.write_failed) {
    text_sink(write_error_bytes, kTextLinesEndWithCrLf)(kOutputLost);
    return kStatusOutputLost;
  }
  return 0;
}
