/*
 * Parses integers straight from a ByteReader with one unread byte of lookahead. Reading a number
 * skips blanks, takes an optional sign and base prefix, then accumulates digits. The byte that
 * stops the parse stays unread, so the next call starts there.
 */
#include "console/console_input.h"

namespace coincidenze {
namespace {

// The value of the byte as a digit of the base (8, 10 or 16), or -1.
int digit_value(int byte, int base) {
  int value = -1;
  if (byte >= '0' && byte <= '9') {
    value = byte - '0';
  } else if (byte >= 'a' && byte <= 'f') {
    value = byte - 'a' + 10;
  } else if (byte >= 'A' && byte <= 'F') {
    value = byte - 'A' + 10;
  }
  // Base 8 turns away '8' and '9' here, and base 10 the letters.
  return value < base ? value : -1;
}

// Consumes blanks and returns the first other byte, unread, or ByteReader::kEnd.
int skip_blanks(ByteReader& bytes) {
  int byte = bytes.peek();
  while (byte != ByteReader::kEnd && is_blank(byte)) {
    byte = bytes.skip_to_next();
  }
  return byte;
}

// Consumes the digits of the base starting with `byte`, accumulating modulo 2^32.
std::uint32_t accumulate_digits(ByteReader& bytes, int byte, int base) {
  std::uint32_t value = 0;
  for (int digit = digit_value(byte, base); digit >= 0; digit = digit_value(byte, base)) {
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    byte = bytes.skip_to_next();
  }
  return value;
}

}  // namespace

NumberRead read_number(ByteReader& bytes) {
  constexpr NumberRead kMalformed{ReadStatus::malformed, 0};
  int byte = skip_blanks(bytes);
  if (byte == ByteReader::kEnd) {
    return {ReadStatus::input_ended, 0};
  }
  const bool negative = byte == '-';
  if (byte == '+' || byte == '-') {
    byte = bytes.skip_to_next();
  }
  int base = 10;
  if (byte == '0') {
    // A leading 0 is either a prefix or the whole number: 0x1F gives 31, 017 gives 15, and 08
    // gives 0 with the 8 left unread.
    byte = bytes.skip_to_next();
    if (byte == 'x' || byte == 'X') {
      byte = bytes.skip_to_next();
      base = 16;
      if (digit_value(byte, base) < 0) {
        return kMalformed;
      }
    } else if (digit_value(byte, 8) >= 0) {
      base = 8;
    } else {
      return {ReadStatus::number, 0};
    }
  } else if (digit_value(byte, base) < 0) {
    return kMalformed;
  }
  std::uint32_t value = accumulate_digits(bytes, byte, base);
  if (negative) {
    // Unsigned negation wraps as the digits do, so -2147483648 needs no special case; likewise
    // 4294967295 reads as -1 instead of failing.
    value = 0U - value;
  }
  return {ReadStatus::number, static_cast<std::int32_t>(value)};
}

bool take_nonblank_byte(ByteReader& bytes) {
  if (skip_blanks(bytes) == ByteReader::kEnd) {
    return false;
  }
  // The skipping left this byte unread.
  bytes.take();
  return true;
}

}  // namespace coincidenze
