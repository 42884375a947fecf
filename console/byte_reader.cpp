/*
 * Replaces a fully consumed block; a fetch of zero bytes ends the input.
 */
#include "console/byte_reader.h"

namespace coincidenze {

bool ByteReader::refill() {
  if (!ended_) {
    end_ = source_(block_.data(), block_.size());
    next_ = 0;
    ended_ = end_ == 0;
  }
  return !ended_;
}

}  // namespace coincidenze
