// The console's text streams, on both kinds of platform: where text lines end with carriage
// return and line feed, every line feed written goes out as CR LF, carriage returns are dropped
// from the input and a byte 0x1A ends it; elsewhere bytes pass unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <streambuf>

#include "console/console_output.h"

namespace coincidenze {

// Reads up to `size` bytes, waiting for at least one; 0 at the end of the input.
using ByteSource = std::function<std::size_t(char* bytes, std::size_t size)>;

// Standard input as the dialogue reads it: a stream buffer over the raw bytes.
class TextInput : public std::streambuf {
 public:
  TextInput(ByteSource source, bool crlf_lines) : source_(std::move(source)), crlf_(crlf_lines) {}

 protected:
  int_type underflow() override;

 private:
  ByteSource source_;
  bool crlf_;
  bool ended_ = false;  // the source ended, or a 0x1A was read: nothing more comes
  std::array<char, 4096> bytes_{};
};

// A sink that writes text through `raw`, each line feed as CR LF when crlf_lines.
ByteSink text_sink(ByteSink raw, bool crlf_lines);

}  // namespace coincidenze
