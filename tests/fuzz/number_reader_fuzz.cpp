// Fuzzes the number reader against a plain model of the integer syntax, written here apart from
// the reader: an index over the bytes instead of a stream, and the value kept in 64 bits and
// reduced modulo 2^32 after every digit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console_input.h"

namespace {

using coincidenze::ReadStatus;

struct ModelRead {
  ReadStatus status;
  std::int32_t value;
  std::size_t consumed;
};

int digit_in_base(char byte, int base) {
  const std::string_view digits = "0123456789abcdef";
  const char lower = (byte >= 'A' && byte <= 'F') ? static_cast<char>(byte - 'A' + 'a') : byte;
  const std::size_t place = digits.substr(0, static_cast<std::size_t>(base)).find(lower);
  return place == std::string_view::npos ? -1 : static_cast<int>(place);
}

ModelRead model_read(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() &&
         std::string_view(" \t\n\v\f\r").find(text[at]) != std::string_view::npos) {
    ++at;
  }
  if (at == text.size()) {
    return {ReadStatus::input_ended, 0, at};
  }
  const bool negative = text[at] == '-';
  at += (text[at] == '-' || text[at] == '+') ? 1 : 0;
  int base = 10;
  if (at < text.size() && text[at] == '0') {
    ++at;
    if (at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
      ++at;
      base = 16;
    } else if (at < text.size() && digit_in_base(text[at], 8) >= 0) {
      base = 8;
    } else {
      return {ReadStatus::number, 0, at};
    }
  }
  if (at == text.size() || digit_in_base(text[at], base) < 0) {
    return {ReadStatus::malformed, 0, at};
  }
  std::uint64_t value = 0;
  for (; at < text.size() && digit_in_base(text[at], base) >= 0; ++at) {
    value = (value * static_cast<std::uint64_t>(base) +
             static_cast<std::uint64_t>(digit_in_base(text[at], base))) %
            (std::uint64_t{1} << 32);
  }
  if (negative) {
    value = ((std::uint64_t{1} << 32) - value) % (std::uint64_t{1} << 32);
  }
  const std::int64_t signed_value = value >= (std::uint64_t{1} << 31)
                                        ? static_cast<std::int64_t>(value) - (std::int64_t{1} << 32)
                                        : static_cast<std::int64_t>(value);
  return {ReadStatus::number, static_cast<std::int32_t>(signed_value), at};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // One byte a read, so that the bytes fetched tell how far the reader went.
  std::size_t fetched = 0;
  coincidenze::ByteReader bytes([&text, &fetched](char* byte, std::size_t) {
    if (fetched == text.size()) {
      return std::size_t{0};
    }
    *byte = text[fetched++];
    return std::size_t{1};
  });
  std::size_t offset = 0;
  // Reads on until a read fails, as the dialogue would, checking each against the model.
  for (bool more = true; more;) {
    const ModelRead expected = model_read(std::string_view(text).substr(offset));
    const coincidenze::NumberRead read = coincidenze::read_number(bytes);
    offset += expected.consumed;
    // The reader has fetched up to the byte after the number and left that byte unread: peeking
    // at it gives text[offset] and needs no further read.
    const std::size_t looked_at = std::min(offset + 1, text.size());
    const int unread = offset < text.size() ? static_cast<unsigned char>(text[offset])
                                            : coincidenze::ByteReader::kEnd;
    const bool fetched_to_the_next_byte = fetched == looked_at;
    const bool left_it_unread = bytes.peek() == unread && fetched == looked_at;
    if (read.status != expected.status || read.value != expected.value ||
        !fetched_to_the_next_byte || !left_it_unread) {
      std::abort();
    }
    more = read.status == ReadStatus::number;
  }
  return 0;
}
