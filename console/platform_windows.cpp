// The platform functions on Windows: standard handles read and written as raw bytes (the text
// stream conventions are applied by the program itself), the console told by its mode.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <bit>

#include "console/platform.h"

namespace coincidenze {
namespace {

bool write_all(DWORD which, std::string_view bytes) {
  const HANDLE handle = ::GetStdHandle(which);
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::size_t read_input_bytes(char* bytes, std::size_t size) {
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
  if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), bytes, wanted, &got, nullptr)) {
    return 0;  // also a pipe whose writer has closed it
  }
  return got;
}

bool write_output_bytes(std::string_view bytes) { return write_all(STD_OUTPUT_HANDLE, bytes); }

bool write_error_bytes(std::string_view bytes) { return write_all(STD_ERROR_HANDLE, bytes); }

bool output_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

unsigned usable_processors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
  }
  return 1;
}

std::int64_t calendar_seconds() {
  // FILETIME counts 100-nanosecond ticks since 1601-01-01 UTC, 11644473600 s before 1970.
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kSeconds1601To1970 = 11'644'473'600;
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  const std::int64_t ticks =
      static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
  return ticks / kTicksPerSecond - kSeconds1601To1970;
}

// A terminal shows nothing but the program's output.
RunProgress* run_progress() { return nullptr; }

}  // namespace coincidenze
