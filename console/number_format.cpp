#include "console/number_format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace coincidenze {
namespace {

constexpr int kRatioSignificantDigits = 6;

}  // namespace

std::string format_integer(std::int32_t value) {
  std::array<char, 16> digits{};
  const auto result = std::to_chars(digits.begin(), digits.end(), value);
  return {digits.begin(), result.ptr};
}

std::string format_ratio(double ratio) {
  if (std::isnan(ratio)) {
    return "nan";
  }
  if (ratio == 0.0) {
    return "0";  // also for -0.0, which -5 trials give
  }
  // std::to_chars ignores the locale, so the decimal point is always a full stop.
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.begin(), text.end(), ratio, std::chars_format::general,
                                    kRatioSignificantDigits);
  return {text.begin(), result.ptr};
}

}  // namespace coincidenze
