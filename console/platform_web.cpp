// The platform functions in a web page. The program runs in a Web Worker that web/page.js starts,
// and its standard streams are messages between the worker and the page:
//   worker -> page  {read: size}             the program waits for up to `size` bytes of input
//                   {stream: 1 or 2, bytes}  bytes written to standard output or error
//                   {clock: second}          the program read the clock: the second it seeds from
//                   {progress: done, trials} trials counted so far, at the end of each chunk of
//                                            the engine's (never on the program's streams)
//   page -> worker  {bytes}                  the answer to a read: 1 to `size` bytes, or none at
//                                            the end of the input
// A read waits for the page's answer through Asyncify, which sets the program's stack aside while
// the worker awaits the message, and puts it back when the answer has come. The clock is the
// worker's Date, which is the system's clock, as the page's is, unless the page started the worker
// with a fixed second (coincidenzeClockSecond, set before the program's script: a shared run's
// address gives it), so that the run repeats the one shared.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "console/platform.h"
#include "simulation/engine/hit_engine.h"

// Asks the page for input and waits for its answer; the bytes are copied to bytes[0 ..].
// Addresses may lie above 2 GiB, hence ">>> 0".
EM_ASYNC_JS(int, page_read_bytes, (char* bytes, int size), {
  const answer = await new Promise(function(resolve) {
    self.onmessage = function(event) {
      self.onmessage = null;
      resolve(event.data.bytes);
    };
    postMessage({read : size});
  });
  HEAPU8.set(answer, bytes >>> 0);
  return answer.length;
});

EM_JS(void, page_write_bytes, (int stream, const char* bytes, int size), {
  const start = bytes >>> 0;
  postMessage({stream : stream, bytes : HEAPU8.slice(start, start + size)});
});

EM_JS(double, page_clock_milliseconds, (), {
  return typeof self.coincidenzeClockSecond == 'number' ? self.coincidenzeClockSecond * 1000
                                                        : Date.now();
});

EM_JS(void, page_clock_read, (double second), { postMessage({clock : second}); });

EM_JS(void, page_progress, (double done, double trials),
      { postMessage({progress : done, trials : trials}); });

namespace coincidenze {
namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;
// Bytes in one message at most: the program's own texts are far shorter.
constexpr std::size_t kMostBytesAtOnce = std::size_t{1} << 20;

void report_progress(std::uint64_t done, std::uint64_t trials) {
  page_progress(static_cast<double>(done), static_cast<double>(trials));
}

bool write_stream(int stream, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t chunk = bytes.size() < kMostBytesAtOnce ? bytes.size() : kMostBytesAtOnce;
    page_write_bytes(stream, bytes.data(), static_cast<int>(chunk));
    bytes.remove_prefix(chunk);
  }
  return true;
}

}  // namespace

std::size_t read_input_bytes(char* bytes, std::size_t size) {
  const std::size_t asked = size < kMostBytesAtOnce ? size : kMostBytesAtOnce;
  return static_cast<std::size_t>(page_read_bytes(bytes, static_cast<int>(asked)));
}

bool write_output_bytes(std::string_view bytes) { return write_stream(kStandardOutput, bytes); }

bool write_error_bytes(std::string_view bytes) { return write_stream(kStandardError, bytes); }

// The page shows each piece of output as it comes, as a terminal does: the notice is on the
// screen while the trials run.
bool output_is_terminal() { return true; }

// WebAssembly threads need a SharedArrayBuffer, which a page opened from a file never has: this
// build counts on the worker's one thread.
unsigned usable_processors() { return 1; }

std::int64_t calendar_seconds() {
  constexpr double kMillisecondsPerSecond = 1000;
  const auto second = static_cast<std::int64_t>(page_clock_milliseconds() / kMillisecondsPerSecond);
  page_clock_read(static_cast<double>(second));
  return second;
}

// The page draws a progress bar from the engine's reports. The worker has one thread, so the
// reports come in order.
RunProgress* run_progress() {
  static RunProgress progress;
  progress.reached = report_progress;
  return &progress;
}

}  // namespace coincidenze
