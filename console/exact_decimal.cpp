#include "console/exact_decimal.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace coincidenze {
namespace {

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1023;
constexpr int kLeastExponent = 1 - kExponentBias - kMantissaBits;  // of a subnormal's last bit
constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << kMantissaBits) - 1;

// An unsigned integer in base 10^9, its least significant limb first.
using Limbs = std::vector<std::uint32_t>;
constexpr std::uint32_t kLimbBase = 1'000'000'000;
constexpr int kLimbDigits = 9;

// Each limb times a factor below 2^32 plus a carry below 2^32 stays below 10^9 * 2^32 + 2^32
// < 2^64.
void multiply(Limbs& number, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : number) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimbBase);
    carry = product / kLimbBase;
  }
  for (; carry > 0; carry /= kLimbBase) {
    number.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
  }
}

// number times base^power, by the largest powers of base that fit a factor.
void multiply_by_power(Limbs& number, std::uint32_t base, int power, std::uint32_t largest_power,
                       int largest_exponent) {
  for (; power >= largest_exponent; power -= largest_exponent) {
    multiply(number, largest_power);
  }
  std::uint32_t rest = 1;
  for (; power > 0; --power) {
    rest *= base;
  }
  multiply(number, rest);
}

std::string decimal_digits(const Limbs& number) {
  std::string digits = std::to_string(number.back());
  for (auto limb = number.rbegin() + 1; limb != number.rend(); ++limb) {
    const std::string part = std::to_string(*limb);
    digits.append(kLimbDigits - part.size(), '0');
    digits += part;
  }
  return digits;
}

}  // namespace

ExactDecimal exact_decimal(double magnitude) {
  // The double's bits; memcpy keeps the console apart from the simulation's helpers, and
  // compilers turn it into one move.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const auto biased = static_cast<int>(bits >> kMantissaBits);
  std::uint64_t mantissa = bits & kMantissaMask;
  int exponent = kLeastExponent;  // a subnormal's
  if (biased > 0) {
    mantissa |= std::uint64_t{1} << kMantissaBits;
    exponent = biased - kExponentBias - kMantissaBits;
  }
  if (mantissa == 0) {
    return {};
  }
  Limbs number = {static_cast<std::uint32_t>(mantissa % kLimbBase),
                  static_cast<std::uint32_t>(mantissa / kLimbBase % kLimbBase),
                  static_cast<std::uint32_t>(mantissa / kLimbBase / kLimbBase)};
  // m 2^e = m 5^-e / 10^-e for e < 0: the digits of m 5^-e, the point -e places from their end.
  int point_from_end = 0;
  if (exponent >= 0) {
    multiply_by_power(number, 2, exponent, std::uint32_t{1} << 31, 31);
  } else {
    multiply_by_power(number, 5, -exponent, 1'220'703'125, 13);  // 5^13 < 2^31
    point_from_end = -exponent;
  }
  while (number.back() == 0) {
    number.pop_back();
  }
  ExactDecimal exact{decimal_digits(number), 0};
  exact.exponent = static_cast<int>(exact.digits.size()) - point_from_end;
  exact.digits.erase(exact.digits.find_last_not_of('0') + 1);
  return exact;
}

}  // namespace coincidenze
