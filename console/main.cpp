// Entry point: wires the dialogue to standard input, standard output and the calendar clock.
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <string_view>
#include <thread>

#include "console/dialogue.h"

namespace {

constexpr int kStatusOutputLost = 1;
constexpr int kStatusOutOfMemory = 3;
constexpr std::string_view kAbnormalTermination = "\r\nAbnormal program termination\r\n";
constexpr std::string_view kOutputLost = "coincidenze: impossibile scrivere sull'output standard\n";

bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The processors this process may run on, which a CPU affinity mask can make fewer than the
// machine has.
unsigned usable_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  return std::thread::hardware_concurrency();
}

std::int64_t read_calendar_clock() {
  const auto now = std::chrono::system_clock::now();
  return std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
}

}  // namespace

int main() {
  using namespace coincidenze;
  Console console{
      .input = {.bytes = std::cin.rdbuf()},
      .output = {.sink = [](std::string_view bytes) { return write_all(STDOUT_FILENO, bytes); },
                 .immediate = ::isatty(STDOUT_FILENO) == 1},
  };
  const RunEnd end = run_dialogue(console, read_calendar_clock, {.threads = usable_processors()});
  flush_output(console.output);
  if (end == RunEnd::out_of_memory) {
    write_all(STDERR_FILENO, kAbnormalTermination);
    return kStatusOutOfMemory;
  }
  // A result that could not be written must not end as a success.
  if (console.output.write_failed) {
    write_all(STDERR_FILENO, kOutputLost);
    return kStatusOutputLost;
  }
  return 0;
}
