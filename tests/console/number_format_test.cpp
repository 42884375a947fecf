#include "console/number_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace coincidenze {
namespace {

TEST(FormatInteger, PlainDecimal) {
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {0, "0"},
      {365, "365"},
      {-5, "-5"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(format_integer(value), text);
  }
}

TEST(FormatRatio, GeneralNotationWithSixSignificantDigits) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.5073, "0.5073"},
      {1.0 / 3.0, "0.333333"},
      {2.0 / 3.0, "0.666667"},  // rounded to nearest
      {1.0, "1"},
      {0.0, "0"},
      {-0.0, "0"},  // -5 trials: 0 / -5
      {0.6, "0.6"},
      {5.0 / 7.0, "0.714286"},
      {0.011, "0.011"},
      {0.0001, "0.0001"},  // the smallest value in fixed notation
      {0.00001, "1e-05"},
      {0.0000001, "1e-07"},
      {1.0 / 2147483647.0, "4.65661e-10"},
      {-1.0 / 3.0, "-0.333333"},
      {-2147483647.0, "-2.14748e+09"},
      {999999.4, "999999"},
      {999999.5, "1e+06"},  // rounds up into exponent notation
      {123456.0, "123456"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& [ratio, text] : cases) {
    EXPECT_EQ(format_ratio(ratio), text) << ratio;
  }
}

}  // namespace
}  // namespace coincidenze
