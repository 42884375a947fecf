/*
 * Types text into read_number and take_nonblank_byte through a ByteReader and checks what each
 * returns and which bytes it leaves. The unread remainder matters because successive reads share
 * one reader, so each must start exactly where the last one stopped. rest_of drains that reader,
 * so it comes after the call under test, and each table row gets a fresh reader.
 */
#include "console/console_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/typed_input.h"

namespace coincidenze {
namespace {

struct SyntaxCase {
  std::string typed;
  ReadStatus status;
  // Rows whose status is malformed or input_ended expect 0 here.
  std::int32_t value;
  std::string left_unread;
};

TEST(ReadNumber, FollowsTheIntegerSyntax) {
  constexpr ReadStatus kNumber = ReadStatus::number;
  constexpr ReadStatus kMalformed = ReadStatus::malformed;
  constexpr ReadStatus kEnded = ReadStatus::input_ended;
  // A failed read can still consume input: "0xg" loses its prefix and leaves "g", while "abc"
  // stays whole. The sign applies after the wrap: in "-4294967295" the digits give 2^32 - 1, which
  // is -1 in 32 bits, and negating that gives 1.
  const std::vector<SyntaxCase> cases = {
      {"365", kNumber, 365, ""},
      {" \t\n\v\f\r42\n", kNumber, 42, "\n"},  // all six blanks are skipped
      {"+7 ", kNumber, 7, " "},
      {"-5", kNumber, -5, ""},
      {"0100", kNumber, 64, ""},  // a leading 0 starts octal
      {"010", kNumber, 8, ""},
      {"0x1F", kNumber, 31, ""},
      {"0X1f", kNumber, 31, ""},
      {"0x10", kNumber, 16, ""},
      {"-0x10", kNumber, -16, ""},
      {"09", kNumber, 0, "9"},  // 9 is no octal digit: the 0 stands alone
      {"0788", kNumber, 7, "88"},
      {"0 5", kNumber, 0, " 5"},
      {"0", kNumber, 0, ""},
      {"-0", kNumber, 0, ""},
      {"12abc", kNumber, 12, "abc"},
      {"4294967296", kNumber, 0, ""},  // digits accumulate modulo 2^32
      {"4294967295", kNumber, -1, ""},
      {"2147483648", kNumber, -2147483647 - 1, ""},
      {"-2147483648", kNumber, -2147483647 - 1, ""},
      {"-4294967295", kNumber, 1, ""},
      {"0xFFFFFFFF", kNumber, -1, ""},
      {"0x123456789", kNumber, 0x23456789, ""},
      {std::string(1000, '9'), kNumber, -1, ""},  // 10^1000 - 1 is -1 modulo 2^32
      {"- 5", kMalformed, 0, " 5"},               // the number must follow the sign directly
      {"+", kMalformed, 0, ""},
      {"-", kMalformed, 0, ""},
      {"abc", kMalformed, 0, "abc"},
      {"0x", kMalformed, 0, ""},  // no hexadecimal digit after the prefix
      {"0xg", kMalformed, 0, "g"},
      {std::string("\0 7", 3), kMalformed, 0, std::string("\0 7", 3)},
      {"\x80"
       "5",
       kMalformed, 0,
       "\x80"
       "5"},  // a high byte is not a blank
      {"\xA0"
       "5",
       kMalformed, 0,
       "\xA0"
       "5"},
      {"", kEnded, 0, ""},
      {" \n\t ", kEnded, 0, ""},
  };
  for (const SyntaxCase& c : cases) {
    ByteReader bytes(typed_source(c.typed));
    const NumberRead read = read_number(bytes);
    // PrintToString escapes control bytes and NULs, so a failing row can be identified in the log.
    const std::string shown = ::testing::PrintToString(c.typed);
    EXPECT_EQ(read.status, c.status) << shown;
    EXPECT_EQ(read.value, c.value) << shown;
    EXPECT_EQ(rest_of(bytes), c.left_unread) << shown;
  }
}

TEST(ReadNumber, ReadsFourNumbersTypedOnOneLine) {
  ByteReader bytes(typed_source("1000 365 23 2\n"));
  std::vector<std::int32_t> values;
  for (int count = 0; count < 4; ++count) {
    values.push_back(read_number(bytes).value);
  }
  EXPECT_EQ(values, (std::vector<std::int32_t>{1000, 365, 23, 2}));
  // Only the line feed is left, and blanks alone count as the end of input, not as a malformed
  // number.
  EXPECT_EQ(read_number(bytes).status, ReadStatus::input_ended);
}

TEST(TakeNonblankByte, SkipsBlanksAndTakesOneByte) {
  struct Case {
    std::string typed;
    // False when the input ends before a nonblank byte; the blanks passed on the way are consumed
    // even so.
    bool taken;
    std::string left_unread;
  };
  // In the second row the six leading blanks go and x is taken, but the blank after x stays
  // unread.
  const std::vector<Case> cases = {
      {"\n5\n", true, "\n"},
      {"\n\r\v\f \t x y", true, " y"},
      {"\n\n", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    ByteReader bytes(typed_source(c.typed));
    EXPECT_EQ(take_nonblank_byte(bytes), c.taken) << ::testing::PrintToString(c.typed);
    EXPECT_EQ(rest_of(bytes), c.left_unread) << ::testing::PrintToString(c.typed);
  }
}

}  // namespace
}  // namespace coincidenze
