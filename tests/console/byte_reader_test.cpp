#include "console/byte_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/typed_input.h"

namespace coincidenze {
namespace {

TEST(ByteReader, ReadsEveryByteOnceAcrossReadsAndBlocks) {
  std::string long_piece;
  for (int byte = 0; byte < 10'000; ++byte) {
    long_piece.push_back(static_cast<char>(byte % 251));  // every byte value, 0xFF among them
  }
  struct Case {
    std::vector<std::string> pieces;
    std::string read;
  };
  const std::vector<Case> cases = {
      {{"12", "3", "\xFF\n"}, "123\xFF\n"},
      {{long_piece, "tail"}, long_piece + "tail"},  // more than one block in a single read
      {{}, ""},
  };
  for (const Case& c : cases) {
    ByteReader bytes(pieces_source(c.pieces));
    EXPECT_EQ(rest_of(bytes), c.read);
    EXPECT_EQ(bytes.peek(), ByteReader::kEnd);
  }
}

TEST(ByteReader, PeeksWithoutConsumingAndSkipsToTheNextByte) {
  ByteReader bytes(pieces_source({"a", "b"}));
  EXPECT_EQ(bytes.peek(), 'a');
  EXPECT_EQ(bytes.peek(), 'a');
  EXPECT_EQ(bytes.skip_to_next(), 'b');  // across the two reads
  EXPECT_EQ(bytes.take(), 'b');
  EXPECT_EQ(bytes.skip_to_next(), ByteReader::kEnd);
  EXPECT_EQ(bytes.take(), ByteReader::kEnd);
}

TEST(ByteReader, AsksTheSourceNoMoreOnceItHasEnded) {
  // A terminal's end of input is one empty read; asking again would wait for more typing.
  int reads = 0;
  ByteSource pieces = pieces_source({"1", "", "2"});
  ByteReader bytes([&](char* out, std::size_t size) {
    ++reads;
    return pieces(out, size);
  });
  EXPECT_EQ(rest_of(bytes), "1");
  EXPECT_EQ(bytes.peek(), ByteReader::kEnd);
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace coincidenze
