/*
 * Checks when ConsoleOutput passes bytes to its sink: at once if immediate is set, otherwise when
 * 512 bytes have gathered or flush_output is called.
 */
#include "console/console_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace coincidenze {
namespace {

// An output whose sink records each write it receives, as the system call would see them.
struct RecordedOutput {
  std::vector<std::string> writes;
  ConsoleOutput output;

  explicit RecordedOutput(bool immediate) {
    // The sink holds this object's address, so a RecordedOutput must stay where it was built: a
    // copy's sink would still record into the original. Each view is copied into a string, which
    // keeps it valid after the call.
    output.sink = [this](std::string_view bytes) {
      writes.emplace_back(bytes);
      return true;
    };
    output.immediate = immediate;
  }
};

TEST(ConsoleOutput, TerminalWritesEveryItemAtOnce) {
  RecordedOutput recorded(true);
  write_text(recorded.output, "Digitare ");
  write_text(recorded.output, "365");
  // Nothing is pending in immediate mode, so this must not add a third, empty write.
  flush_output(recorded.output);
  EXPECT_EQ(recorded.writes, (std::vector<std::string>{"Digitare ", "365"}));
}

TEST(ConsoleOutput, PipeCollectsUntilFlushed) {
  RecordedOutput recorded(false);
  write_text(recorded.output, "abc");
  write_text(recorded.output, "def");
  EXPECT_TRUE(recorded.writes.empty());
  flush_output(recorded.output);
  flush_output(recorded.output);  // nothing pending: nothing written
  EXPECT_EQ(recorded.writes, (std::vector<std::string>{"abcdef"}));
}

TEST(ConsoleOutput, PipeWritesFullBuffersOf512Bytes) {
  RecordedOutput recorded(false);
  write_text(recorded.output, std::string(500, 'a'));
  // The first 12 bytes complete the 500 already held, the next 512 fill a second buffer, and 600 -
  // 12 - 512 = 76 wait for the flush.
  write_text(recorded.output, std::string(600, 'b'));  // fills one buffer, then a second
  // Stops the test here on a mismatch, since the lines below index both writes.
  ASSERT_EQ(recorded.writes.size(), 2U);
  EXPECT_EQ(recorded.writes[0], std::string(500, 'a') + std::string(12, 'b'));
  EXPECT_EQ(recorded.writes[1], std::string(512, 'b'));
  flush_output(recorded.output);
  EXPECT_EQ(recorded.writes.back(), std::string(76, 'b'));
}

TEST(ConsoleOutput, RemembersAFailedWrite) {
  ConsoleOutput output{.sink = [](std::string_view) { return false; }, .immediate = false};
  write_text(output, "x");
  // The byte is still buffered, so the failing sink has not been called yet.
  EXPECT_FALSE(output.write_failed);
  flush_output(output);
  EXPECT_TRUE(output.write_failed);
}

}  // namespace
}  // namespace coincidenze
