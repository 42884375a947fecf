#include "console/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "console/exact_decimal.h"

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

// What printf's "%.6g" writes in the C locale, as the C++ library writes it.
std::string printf_general(double value) {
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.begin(), text.end(), value, std::chars_format::general, 6);
  return {text.begin(), result.ptr};
}

void expect_as_printf(double value) {
  ASSERT_EQ(format_ratio(value), printf_general(value))
      << std::hexfloat << value << std::defaultfloat << " " << value;
}

// Every ratio of up to 400 trials; ratios of random longer runs; every power of 2, whose
// expansions end in a 5 and so give exact ties at some digit; doubles just either side of the
// ties at the sixth digit; and random bit patterns across the whole exponent range.
TEST(FormatRatio, WritesWhatPrintfWritesForEveryKindOfDouble) {
  for (int trials = 1; trials <= 400; ++trials) {
    for (int hits = 0; hits <= trials; ++hits) {
      expect_as_printf(double(hits) / trials);
    }
  }
  std::mt19937_64 numbers(11);
  for (int count = 0; count < 100'000; ++count) {
    const auto trials = static_cast<std::int32_t>(numbers() % 2147483647 + 1);
    const auto hits = static_cast<std::int32_t>(numbers() % (std::uint64_t(trials) + 1));
    expect_as_printf(double(hits) / trials);
  }
  for (int power = -1074; power <= 1023; ++power) {
    expect_as_printf(std::ldexp(1.0, power));
    expect_as_printf(-std::ldexp(3.0, power - 1));
  }
  for (int count = 0; count < 20'000; ++count) {
    const double tie = (double(numbers() % 900'000 + 100'000) + 0.5) *
                       std::pow(10.0, double(int(numbers() % 40) - 25));
    expect_as_printf(tie);
    expect_as_printf(std::nextafter(tie, 0.0));
    expect_as_printf(std::nextafter(tie, 1e300));
  }
  for (int count = 0; count < 200'000; ++count) {
    const auto value = std::bit_cast<double>(numbers());
    if (std::isfinite(value)) {
      expect_as_printf(value);
    }
  }
  for (const double edge :
       {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    expect_as_printf(edge);
  }
}

// The digits end at the last nonzero one; the exponent places the point before the first.
TEST(ExactDecimal, EveryDigitOfTheDouble) {
  const std::vector<std::pair<double, ExactDecimal>> cases = {
      {0.0, {"", 0}},
      {1.0, {"1", 1}},
      {0.5, {"5", 0}},
      {1024.0, {"1024", 4}},
      {0.1, {"1000000000000000055511151231257827021181583404541015625", 0}},
      {0x1p-20, {"95367431640625", -6}},
      {0x1p64, {"18446744073709551616", 20}},
      {2147483647.0, {"2147483647", 10}},
  };
  for (const auto& [value, exact] : cases) {
    const ExactDecimal got = exact_decimal(value);
    EXPECT_EQ(got.digits, exact.digits) << value;
    EXPECT_EQ(got.exponent, exact.exponent) << value;
  }
  // The smallest subnormal, 2^-1074, has 751 significant digits, the first at 10^-324.
  const ExactDecimal least = exact_decimal(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(least.digits.size(), 751U);
  EXPECT_EQ(least.digits.substr(0, 6), "494065");
  EXPECT_EQ(least.exponent, -323);
}

}  // namespace
}  // namespace coincidenze
