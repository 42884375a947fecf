// How the result line prints its numbers.
#pragma once

#include <cstdint>
#include <string>

namespace coincidenze {

// Plain decimal, with a leading '-' when negative.
std::string format_integer(std::int32_t value);

// General notation with 6 significant digits, as printf's "%g" in the C locale: fixed notation
// from 1e-4 up to below 1e6, exponent notation otherwise ("1e-05"), trailing zeros removed.
// Always a full stop as decimal point; a zero prints as "0" whatever its sign, and a NaN as "nan".
std::string format_ratio(double ratio);

}  // namespace coincidenze
