// A value's bits read as another type of the same size: std::bit_cast where the C++ library has
// it, else the compiler's own builtin, which is what std::bit_cast calls anyway. The C++ library
// that Debian 12's Emscripten (3.1.6) ships, LLVM 13's, does not have it yet.
#pragma once

#include <bit>

namespace coincidenze {

// Both refuse types of different sizes, or that are not trivially copyable.
template <typename To, typename From>
constexpr To bit_cast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace coincidenze
