// A thread that starts without the exception machinery. std::thread reports a refused start
// (no memory for the stack, a process limit reached) by throwing, and throwing needs memory of
// its own for the exception; at the edge of the address space there may be none, and the run
// would end in std::terminate. Where the POSIX thread interface is there (glibc, MinGW-w64's
// winpthreads) a refusal is a return value; elsewhere std::thread's exceptions are caught.
// On Linux the thread also starts on a processor other than its caller's (helper_thread.cpp).
// With memory_advice.cpp, the place in the simulation that asks what the system offers.
#pragma once

#if __has_include(<pthread.h>)
#include <pthread.h>
#define COINCIDENZE_POSIX_THREADS 1
#else
#include <exception>
#include <thread>
#endif

#if defined(__linux__) && defined(COINCIDENZE_POSIX_THREADS)
#include <sched.h>
#define COINCIDENZE_THREAD_PLACEMENT 1
#endif

namespace coincidenze {

class HelperThread {
 public:
  HelperThread() = default;
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  ~HelperThread() { join(); }

  // Runs (*work)() on a new thread; false, nothing started, when the system refuses. This object
  // and *work must stay until join() has returned.
  template <typename Work>
  bool start(Work* work) {
#if defined(COINCIDENZE_POSIX_THREADS)
    work_ = work;
    invoke_ = [](void* erased) { (*static_cast<Work*>(erased))(); };
    started_ = start_posix_thread();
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
  bool start_posix_thread();
  static void* run(void* self);

  pthread_t thread_{};
  void* work_ = nullptr;
  void (*invoke_)(void*) = nullptr;
#if defined(COINCIDENZE_THREAD_PLACEMENT)
  bool placed_ = false;  // the thread starts away from its caller, and then gets back
  cpu_set_t allowed_{};  // every processor the caller may use
#endif
#else
  std::thread thread_;
#endif
  bool started_ = false;
};

}  // namespace coincidenze
