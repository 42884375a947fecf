// r mod N for 31-bit r in double precision, the way the vector kernels take it: a quotient from
// one multiplication by an inverse a hair above 1/N, truncated, then r - N * quotient.
#pragma once

#include <cstdint>

namespace coincidenze {

// 1/N times (1 + 2^-50), rounded; N is 2 .. 2^31. Its two roundings, each within a relative
// 2^-53, leave it between (1 + 2^-51)/N and (1 + 2^-50 + 2^-51)/N. So for r < 2^31 the product
// r * inverse, exact or rounded to the nearest double, lies in [r/N, (1 + 2^-49) r/N): never below
// an exact quotient, and below r/N + 1/N <= floor(r/N) + 1. Its truncation is floor(r/N).
inline double inverse_above(std::uint32_t values) { return 1.0 / values * (1.0 + 0x1p-50); }

}  // namespace coincidenze
