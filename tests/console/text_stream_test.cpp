#include "console/text_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_input.h"

namespace coincidenze {
namespace {

// A source that hands out the given pieces one read at a time, as a pipe or a console would.
ByteSource pieces_source(std::vector<std::string> pieces) {
  return
      [pieces = std::move(pieces), next = std::size_t{0}](char* bytes, std::size_t size) mutable {
        if (next == pieces.size()) {
          return std::size_t{0};
        }
        const std::string& piece = pieces[next++];
        const std::size_t taken = std::min(size, piece.size());
        piece.copy(bytes, taken);
        return taken;
      };
}

std::string read_everything(TextInput& input) {
  std::string text;
  for (int byte = input.sbumpc(); byte != std::char_traits<char>::eof(); byte = input.sbumpc()) {
    text += static_cast<char>(byte);
  }
  return text;
}

TEST(TextInput, DropsCarriageReturnsAndEndsAtControlZOnlyWhereLinesEndWithCrLf) {
  struct Case {
    std::vector<std::string> pieces;
    std::string crlf;   // what a CR LF platform reads
    std::string plain;  // what the others read
  };
  const std::vector<Case> cases = {
      {{"10\r\n365\r\n"}, "10\n365\n", "10\r\n365\r\n"},
      {{"5\r365\r"}, "5365", "5\r365\r"},
      {{"1\x1A", "2 3"},
       "1",
       "1\x1A"
       "2 3"},  // nothing is read after the 0x1A
      {{"4 365\x1A 23"}, "4 365", "4 365\x1A 23"},
      {{"\r\r", "\r", "7\r\n"}, "7\n", "\r\r\r7\r\n"},  // reads of nothing but CRs are skipped
      {{"\x1A"}, "", "\x1A"},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    TextInput crlf(pieces_source(c.pieces), true);
    EXPECT_EQ(read_everything(crlf), c.crlf) << c.plain;
    TextInput plain(pieces_source(c.pieces), false);
    EXPECT_EQ(read_everything(plain), c.plain) << c.plain;
  }
}

TEST(TextInput, NumbersReadAcrossPiecesAndStopAtTheEndOfText) {
  TextInput input(pieces_source({"3", "6\r", "5\r\n2",
                                 "3\x1A"
                                 "99"}),
                  true);
  EXPECT_EQ(read_number(input).value, 365);
  EXPECT_EQ(read_number(input).value, 23);
  EXPECT_EQ(read_number(input).status, ReadStatus::input_ended);
}

TEST(TextSink, WritesEachLineFeedAsCrLfOnlyWhereLinesEndWithCrLf) {
  std::string written;
  const ByteSink raw = [&written](std::string_view bytes) {
    written.append(bytes);
    return true;
  };
  EXPECT_TRUE(text_sink(raw, true)("\n\n Sto calcolando....... \n\n\n"));
  EXPECT_EQ(written, "\r\n\r\n Sto calcolando....... \r\n\r\n\r\n");
  written.clear();
  EXPECT_TRUE(text_sink(raw, false)("a\nb\r\n"));
  EXPECT_EQ(written, "a\nb\r\n");
  // Longer than the sink's piece of 512 bytes, a CR LF pair at every boundary.
  written.clear();
  std::string long_text;
  std::string long_lines;
  for (int line = 0; line < 300; ++line) {
    long_text += "ab\n";
    long_lines += "ab\r\n";
  }
  EXPECT_TRUE(text_sink(raw, true)(long_text));
  EXPECT_EQ(written, long_lines);
}

}  // namespace
}  // namespace coincidenze
