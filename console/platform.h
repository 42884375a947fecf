// Everything the program asks of the operating system, behind a handful of functions: one file
// implements them per platform (platform_posix.cpp, platform_windows.cpp). Nothing else in the
// console asks which platform it is on; in the simulation, only the large-page hint
// (memory_advice.cpp) and the helper threads' start and placement (helper_thread.cpp) ask the
// system, and the processor's features (processor_features.cpp) and the AVX-512 code
// (vector_target.h) ask the compiler for what it can reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace coincidenze {

struct RunProgress;

// Whether the platform's text streams end lines with carriage return and line feed: every line
// feed written then goes out as CR LF, carriage returns are dropped from the input, and a byte
// 0x1A ends it.
#if defined(_WIN32)
inline constexpr bool kTextLinesEndWithCrLf = true;
#else
inline constexpr bool kTextLinesEndWithCrLf = false;
#endif

// Reads up to `size` bytes of standard input as they are, waiting for at least one; 0 at the end
// of the input or on an error.
std::size_t read_input_bytes(char* bytes, std::size_t size);

// Writes all the bytes, as they are, to standard output or to standard error; false when they
// could not all be written.
bool write_output_bytes(std::string_view bytes);
bool write_error_bytes(std::string_view bytes);

// Whether standard output is a terminal (a console), rather than a pipe or a file.
bool output_is_terminal();

// The processors this process may run on, which an affinity mask can make fewer than the
// machine has; at least 1.
unsigned usable_processors();

// The calendar clock: whole seconds since 1970-01-01 00:00:00 UTC.
std::int64_t calendar_seconds();

// Where the engine reports how many trials it has counted, on a platform that shows it beside
// the program's own output (the page's progress bar); null where nobody follows the count, and
// the engine then skips the reports.
RunProgress* run_progress();

}  // namespace coincidenze
