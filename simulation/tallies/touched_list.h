// The places a trial wrote in a tally's table, listed as it writes them, so that the next trial
// clears those alone, or the whole table once the list has run long. A change here must keep
// clear_touched() exact: every place listed since the last clear is zero after it.
#pragma once

#include <algorithm>
#include <cstddef>

namespace coincidenze {

// How many places a trial has listed, up to a cap. Past `most` places the list stops growing
// and the next clear zeroes the whole table: by then that stream of stores costs about as much
// as clearing place by place, and it costs nothing more a draw. The entries themselves live
// with the tally, in room for most + 2: the list's last entry is overwritten once it is full,
// without a branch, so that a trial's inner loop keeps a straight line of stores. A place
// listed twice is cleared twice, which is harmless.
struct TouchedList {
  std::size_t most = 0;    // places cleared one by one, at most
  std::size_t listed = 0;  // places listed since the last clear; past `most`, the whole table

  bool overflowed() const { return listed > most; }

  // Marks the list as too long: the next clear zeroes the whole table (as after a table grew,
  // when the listed places name the old one).
  void overflow() { listed = most + 1; }

  template <typename Index>
  void note(Index* entries, Index at) {
    entries[listed] = at;
    listed += listed <= most ? 1 : 0;
  }
};

// Zeroes table[unit * place_of(e) .. + unit-1] for each listed entry e, or table[0 .. size-1]
// when the list overflowed, and empties the list.
template <typename Element, typename Index, typename PlaceOf>
void clear_touched(Element* table, std::size_t size, std::size_t unit, const Index* entries,
                   TouchedList& list, PlaceOf place_of) {
  if (list.overflowed()) {
    std::fill_n(table, size, Element{0});
  } else {
    for (std::size_t index = 0; index < list.listed; ++index) {
      std::fill_n(table + unit * place_of(entries[index]), unit, Element{0});
    }
  }
  list.listed = 0;
}

}  // namespace coincidenze
