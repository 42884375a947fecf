#include "simulation/core/start_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace coincidenze {
namespace {

// Waiters that are already waiting when the signal is given, and one that comes after it: each
// must see what was written before the signal. A wait that returned early would read the value
// from before (the signal comes a while after every waiter has started, so that it would).
TEST(StartSignal, HoldsEveryWaiterUntilItIsGivenAndShowsWhatCameBefore) {
  StartSignal go;
  int written = 1;  // a plain int: the signal alone orders it
  std::atomic<int> started{0};
  std::vector<int> seen(4, 0);
  std::vector<std::thread> waiters;
  for (std::size_t waiter = 0; waiter < 3; ++waiter) {
    waiters.emplace_back([&, waiter] {
      ++started;
      go.wait();
      seen[waiter] = written;
    });
  }
  while (started < 3) {
    std::this_thread::yield();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  written = 2;
  go.give();
  std::thread late([&] {
    go.wait();
    seen[3] = written;
  });
  late.join();
  for (std::thread& waiter : waiters) {
    waiter.join();
  }
  EXPECT_EQ(seen, std::vector<int>(4, 2));
}

}  // namespace
}  // namespace coincidenze
