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
// number. The second thread leaves as soon as it is done, which must not fail the first's last
// meeting.
TEST(PairBarrier, HoldsEachThreadUntilTheOtherHasComeAsOften) {
  constexpr int kRounds = 2000;
  PairBarrier barrier;
  int written[2] = {0, 0};  // plain ints: the barrier alone orders them
  int other_round_seen[2] = {0, 0};
  int failed_meetings[2] = {0, 0};
  const auto side = [&](int me) {
    for (int round = 1; round <= kRounds; ++round) {
      if (me == 1 && round == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      written[me] = round;
      failed_meetings[me] += barrier.arrive_and_wait(2 * round) ? 0 : 1;
      other_round_seen[me] += written[1 - me] != round ? 1 : 0;
      failed_meetings[me] += barrier.arrive_and_wait(2 * round + 1) ? 0 : 1;
    }
    if (me == 1) {
      barrier.leave();
    }
  };
  std::thread other(side, 1);
  side(0);
  other.join();
  EXPECT_EQ(other_round_seen[0], 0);
  EXPECT_EQ(other_round_seen[1], 0);
  EXPECT_EQ(failed_meetings[0], 0);
  EXPECT_EQ(failed_meetings[1], 0);
}

// A thread that leaves the pair, before or while the other waits, lets the other go with false,
// and so do two threads that come to different steps, each of them, and every meeting after.
TEST(PairBarrier, LetsBothGoWhenOneLeavesOrTheStepsDiffer) {
  for (const bool leave_first : {true, false}) {
    PairBarrier barrier;
    std::thread leaver([&] {
      if (!leave_first) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      barrier.leave();
    });
    if (leave_first) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(barrier.arrive_and_wait(1)) << "left first " << leave_first;
    leaver.join();
    EXPECT_FALSE(barrier.arrive_and_wait(2)) << "left first " << leave_first;
  }
  PairBarrier barrier;
  bool other_met = true;
  bool other_met_later = true;
  std::thread other([&] {
    other_met = barrier.arrive_and_wait(4);
    other_met_later = barrier.arrive_and_wait(5);
  });
  EXPECT_FALSE(barrier.arrive_and_wait(3));
  EXPECT_FALSE(barrier.arrive_and_wait(5));
  other.join();
  EXPECT_FALSE(other_met);
  EXPECT_FALSE(other_met_later);
}

}  // namespace
}  // namespace coincidenze
