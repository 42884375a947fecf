// Console output with the program's flush points. On a terminal every item leaves as soon as it
// is written; otherwise items collect in a 512-byte buffer that leaves when full and whenever
// the caller flushes.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace coincidenze {

inline constexpr std::size_t kOutputBufferBytes = 512;

// Writes all the given bytes; returns false when they could not be written.
using ByteSink = std::function<bool(std::string_view)>;

struct ConsoleOutput {
  ByteSink sink;
  bool immediate = false;  // true for a terminal
  std::array<char, kOutputBufferBytes> pending{};
  std::size_t used = 0;
  bool write_failed = false;  // some bytes could not be written; stays set
};

// Writes one item: at once when immediate, else through the buffer.
void write_text(ConsoleOutput& output, std::string_view text);

// Sends whatever the buffer holds.
void flush_output(ConsoleOutput& output);

}  // namespace coincidenze
