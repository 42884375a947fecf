#include "simulation/tallies/touched_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace coincidenze {
namespace {

struct TouchedCase {
  std::string name;
  std::size_t unit;                   // elements a place covers
  std::size_t most;                   // places cleared one by one, at most
  std::vector<std::uint32_t> places;  // in the order they are noted, repeats allowed
  bool grew;                          // overflow() after the notes, as a grown table does
  bool whole;                         // the clear is expected to zero the whole table
};

// A table of 8 places, every element 7, noted and cleared twice over (the list must start empty
// again after a clear): the listed places become 0 and the others keep their 7, until the list
// passes its cap, when all become 0. The entries have room for most + 2 exactly, as the tallies
// give them, so that a note past the end would show under the sanitizers.
TEST(TouchedList, ClearsTheListedPlacesAloneUntilTheListPassesItsCap) {
  const std::vector<TouchedCase> cases = {
      {"a few places", 1, 3, {5, 2}, false, false},
      {"a place listed twice", 1, 3, {5, 2, 5}, false, false},
      {"buckets of eight elements", 8, 3, {0, 3, 6}, false, false},
      {"one past the cap", 1, 3, {1, 2, 3, 4}, false, true},
      {"far past the cap", 8, 2, {7, 1, 0, 2, 6, 5, 4}, false, true},
      {"no room at all", 1, 0, {4}, false, true},
      {"nothing listed", 1, 3, {}, false, false},
      {"a grown table", 8, 3, {1}, true, true},
  };
  constexpr std::size_t kPlaces = 8;
  for (const TouchedCase& c : cases) {
    std::vector<std::uint16_t> table(kPlaces * c.unit);
    std::vector<std::uint32_t> entries(c.most + 2);
    TouchedList list{.most = c.most};
    for (int round = 0; round < 2; ++round) {
      std::fill(table.begin(), table.end(), std::uint16_t{7});
      for (const std::uint32_t place : c.places) {
        list.note(entries.data(), place);
      }
      if (c.grew) {
        list.overflow();
      }
      clear_touched(table.data(), table.size(), c.unit, entries.data(), list,
                    [](std::uint32_t place) { return place; });
      EXPECT_EQ(list.listed, 0U) << c.name;
      for (std::size_t element = 0; element < table.size(); ++element) {
        const std::uint32_t place = static_cast<std::uint32_t>(element / c.unit);
        const bool listed = std::find(c.places.begin(), c.places.end(), place) != c.places.end();
        EXPECT_EQ(table[element], c.whole || listed ? 0 : 7)
            << c.name << ", round " << round << ", element " << element;
      }
    }
  }
}

}  // namespace
}  // namespace coincidenze
