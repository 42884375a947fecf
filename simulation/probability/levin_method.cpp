#include "simulation/probability/levin_method.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "simulation/probability/binomial_terms.h"

namespace coincidenze {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Terms of an intermediate distribution below this share of its largest are dropped.
constexpr double kDroppedShare = 0x1p-100;
// The most the dropped terms may change P(W = K), relative to it.
constexpr double kMostDroppedEffect = 1e-14;
// The cut Poisson's mean is computed at most this many times, c + 1 terms each.
constexpr int kMostMeanSearches = 100;
// Below this P, 1 - Q would keep fewer than about 11 digits.
constexpr double kLeastComplement = 0.01;

// The Poisson(lambda) probabilities of 0 .. c, each by Loader's form at the largest and by their
// ratios from there.
std::vector<double> poisson_terms(double lambda, std::int64_t most) {
  std::vector<double> terms(static_cast<std::size_t>(most) + 1, 0.0);
  const std::int64_t start = std::min(most, static_cast<std::int64_t>(lambda));
  terms[static_cast<std::size_t>(start)] = poisson_term(start, lambda);
  for (std::int64_t j = start; j > 0; --j) {
    terms[static_cast<std::size_t>(j - 1)] =
        terms[static_cast<std::size_t>(j)] * static_cast<double>(j) / lambda;
  }
  for (std::int64_t j = start; j < most; ++j) {
    terms[static_cast<std::size_t>(j + 1)] =
        terms[static_cast<std::size_t>(j)] * lambda / static_cast<double>(j + 1);
  }
  return terms;
}

double cut_mean(const std::vector<double>& terms) {
  double sum = 0;
  double weighted = 0;
  for (std::size_t j = 0; j < terms.size(); ++j) {
    sum += terms[j];
    weighted += static_cast<double>(j) * terms[j];
  }
  return weighted / sum;
}

// A distribution on the integers first, first + 1, ...
struct Spread {
  std::int64_t first = 0;
  std::vector<double> terms;
};

class Convolver {
 public:
  Convolver(std::int64_t n, std::int64_t k, std::int64_t most, double budget)
      : n_(n), k_(k), most_(most), budget_(budget) {}

  // The sum of `a` (a sum of m counts) and `b`, kept on what a sum of `m_out` counts may hold and
  // still reach K with the rest, and without its negligible ends.
  bool convolve(const Spread& a, const Spread& b, std::int64_t m_out, Spread& out) {
    const std::int64_t low =
        std::max({a.first + b.first, k_ - (n_ - m_out) * most_, std::int64_t{0}});
    const std::int64_t high =
        std::min({a.first + b.first + static_cast<std::int64_t>(a.terms.size()) +
                      static_cast<std::int64_t>(b.terms.size()) - 2,
                  k_, m_out * most_});
    if (high < low) {
      return false;
    }
    std::vector<double> sum(static_cast<std::size_t>(high - low) + 1, 0.0);
    for (std::size_t i = 0; i < a.terms.size(); ++i) {
      const std::int64_t at = a.first + static_cast<std::int64_t>(i);
      // b's first and last indices whose sum with `at` lies within [low, high]
      const std::int64_t from = std::max<std::int64_t>(0, low - at - b.first);
      const std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(b.terms.size()) - 1,
                                                     high - at - b.first);
      if (to < from) {
        continue;
      }
      steps_ += static_cast<double>(to - from + 1);
      const double weight = a.terms[i];
      double* target = sum.data() + (at + b.first + from - low);
      const double* source = b.terms.data() + from;
      for (std::int64_t j = 0; j <= to - from; ++j) {
        target[j] += weight * source[j];
      }
    }
    if (steps_ > budget_) {
      return false;
    }
    // The ends below kDroppedShare of the largest term go, and their mass counts against the
    // result, N / m_out times.
    const double largest = *std::max_element(sum.begin(), sum.end());
    std::size_t begin = 0;
    std::size_t end = sum.size();
    double dropped = 0;
    while (begin < end && sum[begin] < kDroppedShare * largest) {
      dropped += sum[begin++];
    }
    while (end > begin && sum[end - 1] < kDroppedShare * largest) {
      dropped += sum[--end];
    }
    dropped_effect_ += dropped * static_cast<double>(n_) / static_cast<double>(m_out);
    out.first = low + static_cast<std::int64_t>(begin);
    out.terms.assign(sum.begin() + static_cast<std::ptrdiff_t>(begin),
                     sum.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
  }

  double dropped_effect() const { return dropped_effect_; }

 private:
  std::int64_t n_;
  std::int64_t k_;
  std::int64_t most_;
  double budget_;
  double steps_ = 0;
  double dropped_effect_ = 0;
};

}  // namespace

double probability_by_levin(std::int64_t n, std::int64_t k, std::int64_t z, double budget) {
  const std::int64_t most = z - 1;
  const double share = static_cast<double>(k) / static_cast<double>(n);
  if (share >= static_cast<double>(most)) {
    return kNaN;
  }
  // The cut Poisson's mean rises with lambda from 0 towards c: halve the bracket until it gives
  // K / N. It is at least K / N, which it exceeds before the cut. Any lambda gives the exact
  // value, but the closer W's mean is to K, the fewer digits the convolutions lose (4e-12 against
  // 3e-11 relative for N = 9000, K = 10^4, Z = 9 with lambda to a thousandth).
  if (static_cast<double>(most + 1) * kMostMeanSearches > budget) {
    return kNaN;
  }
  double low = share;
  double high = 2 * share;
  int searches = 0;
  for (; searches < kMostMeanSearches && cut_mean(poisson_terms(high, most)) < share; ++searches) {
    high *= 2;
  }
  for (; searches < kMostMeanSearches && high - low > 1e-15 * high; ++searches) {
    const double middle = (low + high) / 2;
    (cut_mean(poisson_terms(middle, most)) < share ? low : high) = middle;
  }
  const double lambda = (low + high) / 2;
  std::vector<double> terms = poisson_terms(lambda, most);
  double below = 0;  // F
  for (const double term : terms) {
    below += term;
  }
  Spread one{0, terms};
  for (double& term : one.terms) {
    term /= below;
  }

  Convolver convolver(n, k, most, budget);
  Spread sum = one;
  std::int64_t counts = 1;
  int bit = 62;
  while (bit >= 0 && ((n >> bit) & 1) == 0) {
    --bit;
  }
  for (--bit; bit >= 0; --bit) {
    Spread next;
    if (!convolver.convolve(sum, sum, 2 * counts, next)) {
      return kNaN;
    }
    sum = std::move(next);
    counts *= 2;
    if ((n >> bit) & 1) {
      if (!convolver.convolve(sum, one, counts + 1, next)) {
        return kNaN;
      }
      sum = std::move(next);
      counts += 1;
    }
  }
  const std::int64_t at = k - sum.first;
  if (at < 0 || at >= static_cast<std::int64_t>(sum.terms.size())) {
    return kNaN;
  }
  const double reached = sum.terms[static_cast<std::size_t>(at)];
  if (!(reached > 0) || convolver.dropped_effect() > kMostDroppedEffect * reached) {
    return kNaN;
  }
  // log(K! / (s^K e^-s)) = log(K! / (K^K e^-K)) + K log(K / s) + s - K.
  const double total = static_cast<double>(n) * lambda;
  const double log_scale = log_factorial_over_power(k) +
                           poisson_deviance(static_cast<double>(k), total) +
                           static_cast<double>(n) * std::log(below);
  const double none = std::exp(log_scale) * reached;
  const double p = 1 - none;
  return p >= kLeastComplement ? p : kNaN;
}

}  // namespace coincidenze
