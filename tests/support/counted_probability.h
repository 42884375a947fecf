// The chance of a coincidence by counting sequences in 128-bit integers: the reference that the
// probability room's floating-point recurrences are held against, exact where N^K < 2^127.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace coincidenze {

__extension__ using Count = unsigned __int128;

class SequenceCounter {
 public:
  SequenceCounter(std::int64_t n, int k, int z) : n_(n), k_(k), most_(z - 1) {
    pascal_.resize(static_cast<std::size_t>(k) + 1);
    for (std::size_t d = 0; d < pascal_.size(); ++d) {
      pascal_[d].assign(d + 1, 1);
      for (std::size_t j = 1; j < d; ++j) {
        pascal_[d][j] = pascal_[d - 1][j - 1] + pascal_[d - 1][j];
      }
    }
  }

  // The sequences of K draws from N values in which no value comes Z times or more: over every
  // way of writing K as a sum of parts of at most Z - 1 (m_j parts equal to j, M parts in all),
  // C(N, M) ways to pick the values, M! / prod m_j! to give them their parts, and
  // K! / prod (j!)^m_j to place the draws.
  Count without_coincidence() {
    total_ = 0;
    parts_.assign(static_cast<std::size_t>(most_ < k_ ? most_ : k_) + 1, 0);
    spread(k_, static_cast<int>(parts_.size()) - 1);
    return total_;
  }

 private:
  Count choose(int a, int b) const {
    return pascal_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
  }

  // Gives the draws left to parts of at most `largest`.
  void spread(int left, int largest) {
    if (left == 0) {
      total_ += count_for_parts();
      return;
    }
    if (largest == 0) {
      return;
    }
    for (int copies = left / largest; copies >= 0; --copies) {
      parts_[static_cast<std::size_t>(largest)] = copies;
      spread(left - copies * largest, largest - 1);
    }
    parts_[static_cast<std::size_t>(largest)] = 0;
  }

  Count count_for_parts() const {
    int values_used = 0;
    for (const int copies : parts_) {
      values_used += copies;
    }
    Count values = 1;  // C(N, M), a factor at a time, each step exact
    for (int i = 0; i < values_used; ++i) {
      values = values * static_cast<Count>(n_ - i) / static_cast<Count>(i + 1);
    }
    Count assignments = 1;
    Count placements = 1;
    int values_left = values_used;
    int draws_left = k_;
    for (std::size_t part = 1; part < parts_.size(); ++part) {
      for (int copy = 0; copy < parts_[part]; ++copy) {
        placements *= choose(draws_left, static_cast<int>(part));
        draws_left -= static_cast<int>(part);
      }
      assignments *= choose(values_left, parts_[part]);
      values_left -= parts_[part];
    }
    return values * assignments * placements;
  }

  std::int64_t n_;
  int k_;
  int most_;
  std::vector<std::vector<Count>> pascal_;
  std::vector<int> parts_;
  Count total_ = 0;
};

// (N^K - sequences without a coincidence) / N^K, both counts exact; the one rounding is the
// division's, in long double. NaN where N^K does not fit below 2^125.
inline long double counted_probability(std::int64_t n, int k, int z) {
  Count all = 1;
  for (int i = 0; i < k; ++i) {
    if (all > (Count{1} << 125) / static_cast<Count>(n)) {
      return std::numeric_limits<long double>::quiet_NaN();
    }
    all *= static_cast<Count>(n);
  }
  const Count with = all - SequenceCounter(n, k, z).without_coincidence();
  return static_cast<long double>(with) / static_cast<long double>(all);
}

}  // namespace coincidenze
