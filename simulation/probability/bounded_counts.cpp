#include "simulation/probability/bounded_counts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "simulation/probability/binomial_terms.h"

namespace coincidenze {
namespace {

// A term below this share of a sum that holds only positive terms no longer changes it.
constexpr double kNegligibleShare = 0x1p-60;
// The recurrence in the draws: ((N + 1)(j + 1) - k) / ((N + 1) j - k) j / (j + 1) <= 9/8 for
// j >= 3 and k <= N + 1.
constexpr double kFallToRatio = 9.0 / 8;
// The recurrence in the draws: a(k, j) < 1 / (j - 1)!, which is below the least double past here.
constexpr double kMostDrawsTerms = 180;
// What one row of the recurrence in the values costs besides its terms: the first binomial term.
constexpr double kRowCost = 20;

std::size_t at(std::int64_t index) { return static_cast<std::size_t>(index); }

}  // namespace

std::vector<double> probabilities_by_draws(std::int64_t n, std::int64_t k_max, std::int64_t z) {
  const double values = static_cast<double>(n);
  const std::int64_t most = z - 1;
  std::vector<double> p(at(k_max) + 1, 0.0);
  for (std::int64_t k = 1; k <= k_max; ++k) {
    double sum = 0;
    // C(k - 1, j - 1) / N^(j - 1), which never grows with j since k <= N + 1.
    double binomial_share = 1;
    for (std::int64_t j = 1; j <= k && binomial_share > 0; ++j) {
      const double fall = static_cast<double>(k - j) / (static_cast<double>(j) * values);
      const double a = binomial_share *
                       ((values + 1) * static_cast<double>(j) - static_cast<double>(k)) /
                       (static_cast<double>(j) * values);
      if (j <= most) {
        sum += a * p[at(k - j)];
      } else {
        sum += a;
        // From j = 3 on, a(k, j + 1) / a(k, j) is at most 9/8 of the fall of the shares, and the
        // falls only shrink: the rest is below a ratio / (1 - ratio).
        const double ratio = kFallToRatio * fall;
        if (ratio < 1 && a * ratio < kNegligibleShare * sum * (1 - ratio)) {
          break;
        }
      }
      binomial_share *= fall;
    }
    // The rounding of a sum near 1 may carry it a unit past.
    p[at(k)] = std::min(sum, 1.0);
  }
  return p;
}

std::vector<double> probabilities_by_values(std::int64_t n, std::int64_t k_max, std::int64_t z) {
  const std::int64_t most = z - 1;
  std::vector<double> previous(at(k_max) + 1);
  std::vector<double> current(at(k_max) + 1);
  // One value: every draw is that value.
  for (std::int64_t d = 0; d <= k_max; ++d) {
    previous[at(d)] = d >= z ? 1 : 0;
  }
  for (std::int64_t m = 2; m <= n; ++m) {
    const double others = static_cast<double>(m - 1);
    // Fewer than z draws hold no value z times.
    for (std::int64_t d = 0; d < std::min(z, k_max + 1); ++d) {
      current[at(d)] = 0;
    }
    for (std::int64_t d = z; d <= k_max; ++d) {
      // The terms j = 0 .. top rise to the binomial's mode and fall after it: start at the
      // largest and take the others by their ratios, B(d, j + 1) / B(d, j) =
      // (d - j) / ((j + 1) (m - 1)), until they underflow.
      const std::int64_t mode = (d + 1) / m;
      const std::int64_t top = std::min(most, d);
      const std::int64_t start = std::min(mode, top);
      const double first = binomial_term(d, start, m);
      double sum = first * previous[at(d - start)];
      double below = first;  // the chance that the m-th value comes at most c times
      double term = first;
      for (std::int64_t j = start - 1; j >= 0; --j) {
        term *= static_cast<double>(j + 1) * others / static_cast<double>(d - j);
        if (term == 0) {
          break;
        }
        sum += term * previous[at(d - j)];
        below += term;
      }
      term = first;
      for (std::int64_t j = start + 1; j <= top && term > 0; ++j) {
        term *= static_cast<double>(d - j + 1) / (static_cast<double>(j) * others);
        sum += term * previous[at(d - j)];
        below += term;
      }
      // The m-th value itself comes z times or more.
      double reached = 0;
      if (z <= d) {
        if (z <= mode) {
          // Then the chance of at most c is below about one half, and its complement keeps its
          // digits.
          reached = 1 - below;
        } else {
          // term is B(d, c), or 0 when the terms underflowed before it; they fall from here.
          // After a term, the ratios only fall, so the rest is below term fall / (1 - fall).
          for (std::int64_t j = z; j <= d && term > 0; ++j) {
            const double fall = static_cast<double>(d - j + 1) / (static_cast<double>(j) * others);
            term *= fall;
            reached += term;
            if (fall < 1 && term * fall < kNegligibleShare * reached * (1 - fall)) {
              break;
            }
          }
        }
      }
      current[at(d)] = std::min(sum + reached, 1.0);
    }
    std::swap(previous, current);
  }
  return previous;
}

double bounded_counts_cost(std::int64_t n, std::int64_t k_max, std::int64_t z) {
  const double draws = static_cast<double>(k_max);
  if (k_max <= n + 1) {
    return draws * std::min(static_cast<double>(z), kMostDrawsTerms);
  }
  return static_cast<double>(n) * draws * (static_cast<double>(std::min(z, k_max)) + kRowCost);
}

bool complement_is_negligible(std::int64_t n, std::int64_t k, std::int64_t z) {
  if (n == 1) {
    return k >= z;
  }
  const double others = static_cast<double>(n - 1);
  const std::int64_t mode = (k + 1) / n;
  const std::int64_t top = std::min(z - 1, k);
  const std::int64_t start = std::min(mode, top);
  const double first = binomial_term(k, start, n);
  double below = first;
  double term = first;
  for (std::int64_t j = start - 1; j >= 0; --j) {
    term *= static_cast<double>(j + 1) * others / static_cast<double>(k - j);
    below += term;
    if (term < kNegligibleShare * below) {
      break;
    }
  }
  term = first;
  for (std::int64_t j = start + 1; j <= top; ++j) {
    term *= static_cast<double>(k - j + 1) / (static_cast<double>(j) * others);
    below += term;
    if (term < kNegligibleShare * below) {
      break;
    }
  }
  constexpr double kLogOfNegligible = -60 * 0.6931471805599453;
  return below == 0 || static_cast<double>(n) * std::log(below) < kLogOfNegligible;
}

}  // namespace coincidenze
