/*
 * Checks both directions of the console's text conversion, with the line-end convention passed as
 * a flag so that one build covers both. Input goes as fixed pieces through text_source into a
 * ByteReader, which is drained or parsed for numbers; output goes through text_sink into a string
 * that is compared byte for byte.
 */
#include "console/text_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_input.h"
#include "support/typed_input.h"

namespace coincidenze {
namespace {

TEST(TextSource, DropsCarriageReturnsAndEndsAtControlZOnlyWhereLinesEndWithCrLf) {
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
    ByteReader crlf(text_source(pieces_source(c.pieces), true));
    // The failure message is c.plain, the joined pieces unchanged, which tells the cases apart.
    EXPECT_EQ(rest_of(crlf), c.crlf) << c.plain;
    ByteReader plain(text_source(pieces_source(c.pieces), false));
    EXPECT_EQ(rest_of(plain), c.plain) << c.plain;
  }
}

TEST(TextSource, NumbersReadAcrossPiecesAndStopAtTheEndOfText) {
  // 3, 6 and 5 join into 365 across the dropped CR, the line feed ends it, and 2 and 3 make 23.
  // The last literal is split because a hex escape would take the 99 as further digits.
  ByteReader input(text_source(pieces_source({"3", "6\r", "5\r\n2",
                                              "3\x1A"
                                              "99"}),
                               true));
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
  // The raw sink appends, so the earlier bytes must go before the next comparison.
  written.clear();
  EXPECT_TRUE(text_sink(raw, false)("a\nb\r\n"));
  EXPECT_EQ(written, "a\nb\r\n");
  // Longer than the sink's piece of 512 bytes, a CR LF pair at every boundary.
  written.clear();
  std::string long_text;
  std::string long_lines;
  for (int line = 0; line < 300; ++line) {
    // Three bytes become four, so 128 lines fill 512 bytes exactly and 300 make 1200.
    long_text += "ab\n";
    long_lines += "ab\r\n";
  }
  EXPECT_TRUE(text_sink(raw, true)(long_text));
  EXPECT_EQ(written, long_lines);
}

}  // namespace
}  // namespace coincidenze
