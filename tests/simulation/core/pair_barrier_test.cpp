#include "simulation/core/pair_barrier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace coincidenze {
namespace {

// Two threads write their round's number, meet, read the other's and meet again before the next
// write, so that every read must find the same round. A barrier that lets a thread through
// before the other has come (the other thread is slow to start its first round on purpose), or
// that is not ready for the next round once both have passed, leaves a read with another round's
// number.
TEST(PairBarrier, HoldsEachThreadUntilTheOtherHasComeAsOften) {
  constexpr int kRounds = 2000;
  PairBarrier barrier;
  int written[2] = {0, 0};  // plain ints: the barrier alone orders them
  int other_round_seen[2] = {0, 0};
  const auto side = [&](int me) {
    for (int round = 1; round <= kRounds; ++round) {
      if (me == 1 && round == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      written[me] = round;
      barrier.arrive_and_wait();
      other_round_seen[me] += written[1 - me] != round ? 1 : 0;
      barrier.arrive_and_wait();
    }
  };
  std::thread other(side, 1);
  side(0);
  other.join();
  EXPECT_EQ(other_round_seen[0], 0);
  EXPECT_EQ(other_round_seen[1], 0);
}

}  // namespace
}  // namespace coincidenze
