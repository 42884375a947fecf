// A thread that starts without the exception machinery. std::thread reports a refused start
// (no memory for the stack, a process limit reached) by throwing, and throwing needs memory of
// its own for the exception; at the edge of the address space there may be none, and the run
// would end in std::terminate. Where the POSIX thread interface is there (glibc, MinGW-w64's
// winpthreads) a refusal is a return value; elsewhere std::thread's exceptions are caught.
// With memory_advice.cpp, the place in the simulation that asks what the system offers.
#pragma once

#if __has_include(<pthread.h>)
#include <pthread.h>
#define COINCIDENZE_POSIX_THREADS 1
#else
#include <exception>
#include <thread>
#endif

namespace coincidenze {

class HelperThread {
 public:
  HelperThread() = default;
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  ~HelperThread() { join(); }

  // Runs (*work)() on a new thread; false, nothing started, when the system refuses. *work must
  // stay until join() has returned.
  template <typename Work>
  bool start(Work* work) {
#if defined(COINCIDENZE_POSIX_THREADS)
    started_ = ::pthread_create(&thread_, nullptr, &run<Work>, work) == 0;
#else
    try {
      thread_ = std::thread([work] { (*work)(); });
      started_ = true;
    } catch (const std::exception&) {
      started_ = false;
    }
#endif
    return started_;
  }

  // Waits for the thread to end; nothing when it did not start.
  void join() {
    if (started_) {
#if defined(COINCIDENZE_POSIX_THREADS)
      ::pthread_join(thread_, nullptr);
#else
      thread_.join();
#endif
      started_ = false;
    }
  }

 private:
#if defined(COINCIDENZE_POSIX_THREADS)
  template <typename Work>
  static void* run(void* work) {
    (*static_cast<Work*>(work))();
    return nullptr;
  }
  pthread_t thread_{};
#else
  std::thread thread_;
#endif
  bool started_ = false;
};

}  // namespace coincidenze
