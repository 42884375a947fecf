/*
 * Passes text to the sink, directly when immediate and otherwise through the pending buffer; a
 * failed write only sets write_failed, and its bytes are dropped.
 */
#include "console/console_output.h"

#include <algorithm>

namespace coincidenze {
namespace {

void send(ConsoleOutput& output, std::string_view bytes) {
  if (!bytes.empty() && !output.sink(bytes)) {
    output.write_failed = true;
  }
}

}  // namespace

void write_text(ConsoleOutput& output, std::string_view text) {
  if (output.immediate) {
    send(output, text);
    return;
  }
  while (!text.empty()) {
    const std::size_t room = output.pending.size() - output.used;
    const std::size_t taken = std::min(room, text.size());
    std::copy_n(text.begin(), taken,
                output.pending.begin() + static_cast<std::ptrdiff_t>(output.used));
    output.used += taken;
    text.remove_prefix(taken);
    // Emptying a full buffer here keeps room above zero on the next pass: 600 bytes into an empty
    // buffer send 512 and leave 88.
    if (output.used == output.pending.size()) {
      flush_output(output);
    }
  }
}

void flush_output(ConsoleOutput& output) {
  send(output, std::string_view(output.pending.data(), output.used));
  output.used = 0;
}

}  // namespace coincidenze
