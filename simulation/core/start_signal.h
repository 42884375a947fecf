// A signal that one thread gives once and other threads wait for. The waiters spin, yielding
// their processor between looks, instead of sleeping: the signal comes within microseconds of
// their start, and a processor that sleeps may take milliseconds to wake on a virtual machine
// (measured: 2.3 ms, where the whole count took 2.5).
#pragma once

#include <atomic>
#include <thread>

namespace coincidenze {

class StartSignal {
 public:
  // Everything written before give() is visible to a waiter once its wait() returns.
  void give() { given_.store(true, std::memory_order_release); }

  void wait() const {
    while (!given_.load(std::memory_order_acquire)) {
      std::this_thread::yield();
    }
  }

 private:
  std::atomic<bool> given_{false};
};

}  // namespace coincidenze
