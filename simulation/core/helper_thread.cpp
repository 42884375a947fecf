#include "simulation/core/helper_thread.h"

namespace coincidenze {

#if defined(COINCIDENZE_POSIX_THREADS)

namespace {

#if defined(COINCIDENZE_THREAD_PLACEMENT)
// Lets a new thread start only on the processors in `allowed` other than the caller's; false,
// and `attributes` unchanged, when there is no other (or the system will not tell).
//
// Linux may queue a new thread on its creator's processor, where it waits for the creator's
// time slice to end even while another processor idles. In short runs here (10 million trials
// of 3 draws, about 2 ms of counting) that happened in 4 runs out of 12: the helper came up only
// after the caller had counted everything, and the count took 3 ms instead of 2.
bool start_away_from_caller(pthread_attr_t& attributes, cpu_set_t& allowed) {
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return false;
  }
  cpu_set_t away = allowed;
  const int here = ::sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE) {
    return false;
  }
  CPU_CLR(here, &away);
  return CPU_COUNT(&away) > 0 &&
         ::pthread_attr_setaffinity_np(&attributes, sizeof away, &away) == 0;
}
#endif

}  // namespace

bool HelperThread::start_posix_thread() {
#if defined(COINCIDENZE_THREAD_PLACEMENT)
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) == 0) {
    placed_ = start_away_from_caller(attributes, allowed_);
    const bool started = ::pthread_create(&thread_, &attributes, &run, this) == 0;
    ::pthread_attr_destroy(&attributes);
    if (started || !placed_) {
      return started;
    }
    placed_ = false;  // the placement may be what failed: start as any thread would
  }
#endif
  return ::pthread_create(&thread_, nullptr, &run, this) == 0;
}

void* HelperThread::run(void* self) {
  HelperThread& thread = *static_cast<HelperThread*>(self);
#if defined(COINCIDENZE_THREAD_PLACEMENT)
  // Once running, the thread may go wherever the scheduler sends it, its caller's processor too.
  if (thread.placed_) {
    ::sched_setaffinity(0, sizeof thread.allowed_, &thread.allowed_);
  }
#endif
  thread.invoke_(thread.work_);
  return nullptr;
}

#endif

}  // namespace coincidenze
