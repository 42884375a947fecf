#include "console/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "console/exact_decimal.h"

namespace coincidenze {
namespace {

constexpr int kRatioSignificantDigits = 6;
// "%g" writes exponent notation below 10^-4 and from 10^precision.
constexpr int kLeastFixedExponent = -4;
constexpr int kLeastExponentDigits = 2;

// The first `significant` digits, rounded half to even as printf rounds an exact tie, padded
// with zeros; the exponent grows when the rounding carries out of the first digit.
ExactDecimal round_to_significant(ExactDecimal exact, std::size_t significant) {
  if (exact.digits.size() <= significant) {
    exact.digits.append(significant - exact.digits.size(), '0');
    return exact;
  }
  // The digits end at the last nonzero one, so a tie is a 5 as the last digit.
  const char next = exact.digits[significant];
  const bool tie = next == '5' && exact.digits.size() == significant + 1;
  exact.digits.resize(significant);
  const bool odd = (exact.digits.back() - '0') % 2 == 1;
  if (next > '5' || (next == '5' && (!tie || odd))) {
    std::size_t place = significant;
    for (; place > 0 && exact.digits[place - 1] == '9'; --place) {
      exact.digits[place - 1] = '0';
    }
    if (place == 0) {
      exact.digits.insert(exact.digits.begin(), '1');
      exact.digits.pop_back();
      exact.exponent += 1;
    } else {
      exact.digits[place - 1] += 1;
    }
  }
  return exact;
}

// The point and the fraction's digits up to its last nonzero one; nothing for a zero fraction.
void append_fraction(std::string& text, const std::string& fraction) {
  const std::size_t end = fraction.find_last_not_of('0') + 1;
  if (end > 0) {
    text += '.';
    text.append(fraction, 0, end);
  }
}

// d1.d2...dP e-XX
std::string exponent_notation(const std::string& digits, int exponent) {
  std::string text = digits.substr(0, 1);
  append_fraction(text, digits.substr(1));
  text += exponent < 0 ? "e-" : "e+";
  const std::string magnitude = std::to_string(std::abs(exponent));
  text.append(magnitude.size() < kLeastExponentDigits ? kLeastExponentDigits - magnitude.size() : 0,
              '0');
  return text + magnitude;
}

// The digits with the point after digit exponent + 1, zeros before them when that is below 0.
std::string fixed_notation(const std::string& digits, int exponent) {
  std::string text;
  if (exponent < 0) {
    text = "0";
    append_fraction(text, std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits);
  } else {
    const auto whole = static_cast<std::size_t>(exponent + 1);
    text = digits.substr(0, whole);
    append_fraction(text, digits.substr(whole));
  }
  return text;
}

}  // namespace

std::string format_integer(std::int32_t value) {
  std::array<char, 16> digits{};
  const auto result = std::to_chars(digits.begin(), digits.end(), value);
  return {digits.begin(), result.ptr};
}

// Rounded from the exact digits rather than by std::to_chars: its floating-point code would bring
// the maths library into the process for its rounding-mode functions.
std::string format_ratio(double ratio) {
  if (std::isnan(ratio)) {
    return "nan";
  }
  if (ratio == 0.0) {
    return "0";  // also for -0.0, which -5 trials give
  }
  std::string text = std::signbit(ratio) ? "-" : "";
  if (std::isinf(ratio)) {
    return text + "inf";
  }
  const ExactDecimal rounded =
      round_to_significant(exact_decimal(std::abs(ratio)), kRatioSignificantDigits);
  const int exponent = rounded.exponent - 1;  // of the first digit
  text += exponent < kLeastFixedExponent || exponent >= kRatioSignificantDigits
              ? exponent_notation(rounded.digits, exponent)
              : fixed_notation(rounded.digits, exponent);
  return text;
}

}  // namespace coincidenze
