// Reading what the user types: whole numbers in the program's integer syntax, and the one
// character of the closing pause.
//
// Number syntax: blanks (space, \t, \n, \v, \f, \r) are skipped; an optional sign follows,
// directly followed by the number; "0x"/"0X" starts hexadecimal, "0" and an octal digit starts
// octal, anything else decimal. Digits accumulate modulo 2^32 and the result is read as a signed
// 32-bit value, which a "-" negates modulo 2^32. The first byte that is not a digit of the base
// ends the number and stays unread: "09" is 0 followed by 9. "0x" with no hexadecimal digit
// after it is malformed.
#pragma once

#include <cstdint>

#include "console/byte_reader.h"

namespace coincidenze {

// Standard input as the dialogue reads it.
struct ConsoleInput {
  ByteReader* bytes;
  bool failed = false;  // once a read fails, every later read returns at once
};

enum class ReadStatus {
  number,       // a number was read
  malformed,    // a non-blank byte came where the number should be
  input_ended,  // the input ended before any non-blank byte
};

struct NumberRead {
  ReadStatus status;
  std::int32_t value;  // 0 unless status is number
};

// Whether the byte is one of the six blanks the reader skips.
constexpr bool is_blank(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// Reads one number, consuming its blanks, sign and digits and nothing after them.
NumberRead read_number(ByteReader& bytes);

// Skips blanks and consumes one non-blank byte; false when the input ended first.
bool take_nonblank_byte(ByteReader& bytes);

}  // namespace coincidenze
