// The four numbers the user typed, as the dialogue read them: nothing here is validated.
#pragma once

#include <cstdint>

namespace coincidenze {

struct RunShape {
  std::int32_t trials;
  std::int32_t n;
  std::int32_t k;
  std::int32_t z;
};

}  // namespace coincidenze
