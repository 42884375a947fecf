// A stand-in for the C library's time(), preloaded into the program (LD_PRELOAD) so that runs
// compared with each other read the same clock, and so draw from the same seed: the second in
// COINCIDENZE_FIXED_SECONDS when it is set (the page's tests give the second of a shared run's
// address), else 2025-12-16 00:00:00 UTC.
#include <cstdlib>
#include <ctime>

extern "C" std::time_t time(std::time_t* seconds) {
  std::time_t fixed = 1'765'843'200;  // 2025-12-16 00:00:00 UTC
  if (const char* given = std::getenv("COINCIDENZE_FIXED_SECONDS")) {
    fixed = static_cast<std::time_t>(std::strtoll(given, nullptr, 10));
  }
  if (seconds != nullptr) {
    *seconds = fixed;
  }
  return fixed;
}
