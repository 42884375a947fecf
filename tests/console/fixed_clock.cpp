// A stand-in for the C library's time(), preloaded into the program (LD_PRELOAD) so that runs
// compared with each other read the same clock, and so draw from the same seed.
#include <ctime>

extern "C" std::time_t time(std::time_t* seconds) {
  constexpr std::time_t kFixedSeconds = 1'765'843'200;  // 2025-12-16 00:00:00 UTC
  if (seconds != nullptr) {
    *seconds = kFixedSeconds;
  }
  return kFixedSeconds;
}
