#include "console/text_stream.h"

#include <algorithm>
#include <array>

namespace coincidenze {
namespace {

constexpr char kEndOfText = 0x1A;  // ends a text stream where lines end with CR LF

// Drops the carriage returns of bytes[0 .. size-1] in place and cuts them at the first 0x1A;
// returns the bytes kept and whether a 0x1A was met.
std::pair<std::size_t, bool> apply_crlf_input(char* bytes, std::size_t size) {
  char* const end = std::find(bytes, bytes + size, kEndOfText);
  char* const kept_end = std::remove(bytes, end, '\r');
  return {static_cast<std::size_t>(kept_end - bytes), end != bytes + size};
}

}  // namespace

ByteSource text_source(ByteSource raw, bool crlf_lines) {
  if (!crlf_lines) {
    return raw;
  }
  return [raw = std::move(raw), ended = false](char* bytes, std::size_t size) mutable {
    while (!ended) {
      const std::size_t got = raw(bytes, size);
      if (got == 0) {
        break;
      }
      const auto [kept, met_end_of_text] = apply_crlf_input(bytes, got);
      ended = met_end_of_text;
      // A read of nothing but carriage returns is not the end of the input: read on.
      if (kept > 0) {
        return kept;
      }
    }
    ended = true;
    return std::size_t{0};
  };
}

ByteSink text_sink(ByteSink raw, bool crlf_lines) {
  if (!crlf_lines) {
    return raw;
  }
  // Written in pieces through a buffer on the stack: output allocates nothing, so that no write
  // can end the run for want of memory.
  return [raw = std::move(raw)](std::string_view text) {
    std::array<char, kOutputBufferBytes> lines;
    std::size_t used = 0;
    for (const char byte : text) {
      if (used + 2 > lines.size()) {
        if (!raw(std::string_view(lines.data(), used))) {
          return false;
        }
        used = 0;
      }
      if (byte == '\n') {
        lines[used++] = '\r';
      }
      lines[used++] = byte;
    }
    return used == 0 || raw(std::string_view(lines.data(), used));
  };
}

}  // namespace coincidenze
