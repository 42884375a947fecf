#include "simulation/core/helper_thread.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

namespace coincidenze {
namespace {

#if defined(__linux__)
TEST(HelperThread, RunsItsWorkFreeToUseEveryProcessorItsCallerMay) {
  // The thread starts away from its caller's processor; a thread left barred from it would
  // never share that processor again, however idle it was.
  cpu_set_t callers;
  ASSERT_EQ(::sched_getaffinity(0, sizeof callers, &callers), 0);
  for (int round = 0; round < 20; ++round) {
    struct Work {
      cpu_set_t seen{};
      bool read = false;
      void operator()() { read = ::sched_getaffinity(0, sizeof seen, &seen) == 0; }
    } work;
    HelperThread thread;
    ASSERT_TRUE(thread.start(&work));
    thread.join();
    ASSERT_TRUE(work.read);
    EXPECT_TRUE(CPU_EQUAL(&work.seen, &callers)) << "round " << round;
  }
}
#endif

}  // namespace
}  // namespace coincidenze
