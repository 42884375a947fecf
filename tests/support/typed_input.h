// Input for the console's readers from strings: handed over in pieces, one read at a time, as a
// pipe or a console would, or all at once; and the bytes a reader left unread.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "console/byte_reader.h"

namespace coincidenze {

// A source that hands out the pieces in turn, each over as many reads as `size` requires. An
// empty piece reads as the end of the input.
inline ByteSource pieces_source(std::vector<std::string> pieces) {
  return [pieces = std::move(pieces), piece = std::size_t{0}, offset = std::size_t{0}](
             char* bytes, std::size_t size) mutable {
    if (piece == pieces.size()) {
      return std::size_t{0};
    }
    const std::size_t taken = pieces[piece].copy(bytes, size, offset);
    offset += taken;
    if (offset == pieces[piece].size()) {
      ++piece;
      offset = 0;
    }
    return taken;
  };
}

// A source of the text typed at once.
inline ByteSource typed_source(std::string text) { return pieces_source({std::move(text)}); }

// Consumes and returns every byte the reader has left.
inline std::string rest_of(ByteReader& bytes) {
  std::string rest;
  for (int byte = bytes.take(); byte != ByteReader::kEnd; byte = bytes.take()) {
    rest.push_back(static_cast<char>(byte));
  }
  return rest;
}

}  // namespace coincidenze
