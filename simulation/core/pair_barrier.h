// A meeting point for exactly two threads that work in lockstep: each waits there until the
// other has come too. The waiting thread spins, yielding its processor between looks, instead of
// sleeping: the passes it separates last milliseconds, and a processor that sleeps may take
// longer than that to wake on a virtual machine.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace coincidenze {

class PairBarrier {
 public:
  // Returns once both threads have called it as often as this one has. Everything a thread
  // wrote before its call is visible to the other after the other's call returns.
  void arrive_and_wait() {
    const std::uint32_t round = round_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) == 1) {
      arrived_.store(0, std::memory_order_relaxed);
      round_.store(round + 1, std::memory_order_release);
      return;
    }
    while (round_.load(std::memory_order_acquire) == round) {
      std::this_thread::yield();
    }
  }

 private:
  std::atomic<std::uint32_t> arrived_{0};
  std::atomic<std::uint32_t> round_{0};
};

}  // namespace coincidenze
