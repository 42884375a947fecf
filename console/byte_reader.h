// Standard input as the dialogue reads it: bytes one at a time, fetched in blocks from a source.
// A class of its own rather than a std::streambuf, whose locales the program would otherwise link
// and set up at every start (about 0.3 ms of a run of one trial) and never use.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <utility>

namespace coincidenze {

// Reads up to `size` bytes, waiting for at least one; 0 at the end of the input.
using ByteSource = std::function<std::size_t(char* bytes, std::size_t size)>;

// The bytes of a source, one at a time. Once the source has answered 0 it is not asked again:
// a terminal's end of input is not waited for twice.
class ByteReader {
 public:
  static constexpr int kEnd = -1;  // what the reads give once every byte is consumed

  explicit ByteReader(ByteSource source) : source_(std::move(source)) {}
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // The next byte (0 .. 255), left unread, or kEnd.
  int peek() { return next_ < end_ || refill() ? static_cast<unsigned char>(block_[next_]) : kEnd; }

  // Consumes the next byte and returns it, or kEnd.
  int take() {
    const int byte = peek();
    next_ += byte != kEnd ? 1 : 0;
    return byte;
  }

  // Consumes the next byte and returns the one after it, left unread, or kEnd.
  int skip_to_next() {
    take();
    return peek();
  }

 private:
  // Fetches the next block; false at the end of the input.
  bool refill();

  ByteSource source_;
  bool ended_ = false;
  std::size_t next_ = 0;  // block_[next_ .. end_ - 1] are fetched and not yet consumed
  std::size_t end_ = 0;
  std::array<char, 4096> block_{};
};

}  // namespace coincidenze
