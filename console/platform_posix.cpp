// The platform functions on Linux and other POSIX systems.
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>

#include "console/platform.h"

namespace coincidenze {
namespace {

// One write may take only part of the bytes, so the loop drops what was taken and offers the rest.
bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    // A signal that came before any byte was written; nothing was taken, so the same bytes are
    // offered again.
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::size_t read_input_bytes(char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, bytes, size);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    // Only an interrupted read is repeated; any other error looks like the end of input to the
    // caller.
    if (errno != EINTR) {
      return 0;
    }
  }
}

bool write_output_bytes(std::string_view bytes) { return write_all(STDOUT_FILENO, bytes); }

bool write_error_bytes(std::string_view bytes) { return write_all(STDERR_FILENO, bytes); }

bool output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

unsigned usable_processors() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Fails, for one, when the kernel's mask is larger than cpu_set_t; the count below then stands
  // in.
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
#endif
  const unsigned all = std::thread::hardware_concurrency();
  // hardware_concurrency gives 0 when it cannot tell, which would break the promise of at least 1.
  return all > 0 ? all : 1;
}

std::int64_t calendar_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// A terminal shows nothing but the program's output.
RunProgress* run_progress() { return nullptr; }

}  // namespace coincidenze
