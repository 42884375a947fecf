#include "simulation/probability/birthday_product.h"

#include <cmath>

namespace coincidenze {
namespace {

// Below this logarithm of the product, exp of it is under 2^-60, and 1 minus it rounds to 1.
constexpr double kLogOfNegligible = -60 * 0.6931471805599453;

// The logarithm of the product, factor by factor, with Neumaier's compensation: the low parts
// lost by each addition gathered apart.
class LogProduct {
 public:
  explicit LogProduct(std::int64_t n) : values_(static_cast<double>(n)) {}

  // Multiplies by the factors up to (N - k + 1) / N.
  void extend_to(std::int64_t k) {
    for (; factors_ + 1 < k && !negligible(); ++factors_) {
      const double term = std::log1p(-static_cast<double>(factors_ + 1) / values_);
      const double next = sum_ + term;
      lost_ += std::fabs(sum_) >= std::fabs(term) ? (sum_ - next) + term : (term - next) + sum_;
      sum_ = next;
    }
  }

  bool negligible() const { return sum_ + lost_ < kLogOfNegligible; }

  double probability() const { return negligible() ? 1 : -std::expm1(sum_ + lost_); }

 private:
  double values_;
  std::int64_t factors_ = 0;  // the factors taken after the first, N / N
  double sum_ = 0;
  double lost_ = 0;
};

}  // namespace

double two_equal_probability(std::int64_t n, std::int64_t k) {
  if (k > n) {
    return 1;
  }
  LogProduct product(n);
  product.extend_to(k);
  return product.probability();
}

std::vector<double> two_equal_probabilities(std::int64_t n,
                                            const std::vector<std::int64_t>& draws) {
  std::vector<double> probabilities;
  probabilities.reserve(draws.size());
  LogProduct product(n);
  for (const std::int64_t k : draws) {
    if (k > n) {
      probabilities.push_back(1);
      continue;
    }
    product.extend_to(k);
    probabilities.push_back(product.probability());
  }
  return probabilities;
}

}  // namespace coincidenze
