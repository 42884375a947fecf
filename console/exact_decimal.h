// The exact decimal digits of a double, from which the result line's ratio is rounded. Every
// finite double is m 2^e with integers m < 2^53 and -1074 <= e <= 971, so its value is the
// integer m 2^e when e >= 0 and the integer m 5^-e over 10^-e otherwise: a finite string of
// decimal digits either way.
#pragma once

#include <string>

namespace coincidenze {

// value = 0.d1 d2 d3 ... times 10^exponent, d1 not 0; no digits for a zero.
struct ExactDecimal {
  std::string digits;
  int exponent = 0;
};

// Every digit of a finite magnitude >= 0, up to its last nonzero one.
ExactDecimal exact_decimal(double magnitude);

}  // namespace coincidenze
