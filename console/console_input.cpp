#include "console/console_input.h"

#include <string>

namespace coincidenze {
namespace {

using Traits = std::streambuf::traits_type;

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
  return value < base ? value : -1;
}

// Consumes blanks and returns the first other byte, unread, or eof.
int skip_blanks(std::streambuf& bytes) {
  int byte = bytes.sgetc();
  while (!Traits::eq_int_type(byte, Traits::eof()) && is_blank(byte)) {
    byte = bytes.snextc();
  }
  return byte;
}

// Consumes the digits of the base starting with `byte`, accumulating modulo 2^32.
std::uint32_t accumulate_digits(std::streambuf& bytes, int byte, int base) {
  std::uint32_t value = 0;
  for (int digit = digit_value(byte, base); digit >= 0; digit = digit_value(byte, base)) {
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    byte = bytes.snextc();
  }
  return value;
}

}  // namespace

NumberRead read_number(std::streambuf& bytes) {
  constexpr NumberRead kMalformed{ReadStatus::malformed, 0};
  int byte = skip_blanks(bytes);
  if (Traits::eq_int_type(byte, Traits::eof())) {
    return {ReadStatus::input_ended, 0};
  }
  const bool negative = byte == '-';
  if (byte == '+' || byte == '-') {
    byte = bytes.snextc();
  }
  int base = 10;
  if (byte == '0') {
    byte = bytes.snextc();
    if (byte == 'x' || byte == 'X') {
      byte = bytes.snextc();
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
    value = 0U - value;
  }
  return {ReadStatus::number, static_cast<std::int32_t>(value)};
}

bool take_nonblank_byte(std::streambuf& bytes) {
  if (Traits::eq_int_type(skip_blanks(bytes), Traits::eof())) {
    return false;
  }
  bytes.sbumpc();
  return true;
}

}  // namespace coincidenze
