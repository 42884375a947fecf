// A meeting point for exactly two threads that work in lockstep: each waits there until the
// other has come too. The waiting thread spins, yielding its processor between looks, instead of
// sleeping: the passes it separates last milliseconds, and a processor that sleeps may take
// longer than that to wake on a virtual machine.
//
// Each thread names the step it has reached. Two threads that meet at different steps, or a
// thread that leaves while the other waits, break the pair: the meeting and every later one then
// return false on both threads, at once, instead of waiting for ever.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace coincidenze {

class PairBarrier {
 public:
  // Returns true once both threads have called it as often as this one has, each at `step`.
  // Everything a thread wrote before its call is visible to the other after the other's call
  // returns. Returns false once the pair is broken: the two came at different steps, or the
  // other thread left before coming.
  bool arrive_and_wait(std::uint32_t step) {
    const std::uint32_t round = round_.load(std::memory_order_acquire);
    if (left_.load(std::memory_order_acquire) || mismatched_.load(std::memory_order_acquire)) {
      return false;
    }
    // Empty, or the step of the thread that came first (shifted), with the low bit set.
    std::uint64_t first = 0;
    if (!arrived_.compare_exchange_strong(first, (std::uint64_t{step} << 1) | 1,
                                          std::memory_order_acq_rel, std::memory_order_acquire)) {
      arrived_.store(0, std::memory_order_relaxed);
      const bool same = first >> 1 == step;
      if (!same) {
        mismatched_.store(true, std::memory_order_release);
      }
      round_.store(round + 1, std::memory_order_release);
      return same;
    }
    while (round_.load(std::memory_order_acquire) == round) {
      // The other thread may leave right after passing this meeting: the round tells.
      if (left_.load(std::memory_order_acquire) &&
          round_.load(std::memory_order_acquire) == round) {
        return false;
      }
      std::this_thread::yield();
    }
    return !mismatched_.load(std::memory_order_acquire);
  }

  // The calling thread is done with the pair: a meeting it has not come to returns false for the
  // other thread, now or later.
  void leave() { left_.store(true, std::memory_order_release); }

 private:
  std::atomic<std::uint64_t> arrived_{0};
  std::atomic<std::uint32_t> round_{0};
  std::atomic<bool> mismatched_{false};
  std::atomic<bool> left_{false};
};

}  // namespace coincidenze
