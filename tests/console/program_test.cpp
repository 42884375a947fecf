// Runs the real program through pipes, as a script or another program would.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/sorting_oracle.h"

namespace {

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when the program did not exit normally
};

std::string read_all(int descriptor) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t got; (got = ::read(descriptor, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(descriptor);
  return bytes;
}

struct Launch {
  std::string typed;                  // written to standard input, which is then closed
  rlim_t address_space_limit = 0;     // when non-zero, caps the child's virtual memory
  const char* output_file = nullptr;  // when set, standard output goes there instead of a pipe
  rlim_t stack_limit = 0;             // when non-zero, the stack size (and so each thread's)
  const char* preload = nullptr;      // a library preloaded into the program (LD_PRELOAD)
  unsigned seconds_allowed = 0;       // when non-zero, the program is killed after this long
  // When set, the program that runs, as the unprivileged user 65534 with room for one process
  // of that user: itself, and no thread besides.
  const char* alone_as_nobody = nullptr;
};

constexpr uid_t kNobody = 65534;

// Becomes the user 65534 in every group and id, limited to one process of that user. The limit
// is set after the change of user, so that it cannot stop the program's own exec.
bool become_nobody_alone() {
  const rlimit one_process{1, 1};
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0 &&
         ::setrlimit(RLIMIT_NPROC, &one_process) == 0;
}

// The command that runs the program: COINCIDENZE_TEST_WRAPPER (for example a valgrind command
// line, split at blanks) followed by the program itself, or COINCIDENZE_TEST_PROGRAM in its place
// (the Windows program under Wine).
std::vector<std::string> program_command() {
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("COINCIDENZE_TEST_WRAPPER")) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;) {
      words.push_back(word);
    }
  }
  const char* program = std::getenv("COINCIDENZE_TEST_PROGRAM");
  words.emplace_back(program != nullptr ? program : COINCIDENZE_PROGRAM);
  return words;
}

// Whether the program under test writes text lines with CR LF (COINCIDENZE_TEST_CRLF set).
bool crlf_lines() { return std::getenv("COINCIDENZE_TEST_CRLF") != nullptr; }

// The bytes a text shows up as on the program's platform.
std::string as_written(const std::string& text) {
  if (!crlf_lines()) {
    return text;
  }
  std::string bytes;
  for (const char byte : text) {
    if (byte == '\n') {
      bytes += '\r';
    }
    bytes += byte;
  }
  return bytes;
}

bool wrapped() { return program_command().size() > 1; }

[[noreturn]] void exec_program(const Launch& launch) {
  if (launch.address_space_limit != 0) {
    const rlimit limit{launch.address_space_limit, launch.address_space_limit};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  if (launch.stack_limit != 0) {
    const rlimit limit{launch.stack_limit, launch.stack_limit};
    ::setrlimit(RLIMIT_STACK, &limit);
  }
  if (launch.output_file != nullptr) {
    const int file = ::open(launch.output_file, O_WRONLY);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
  }
  if (launch.preload != nullptr) {
    ::setenv("LD_PRELOAD", launch.preload, 1);
  }
  if (launch.seconds_allowed != 0) {
    ::alarm(launch.seconds_allowed);  // survives the exec; its signal ends the program
  }
  if (launch.alone_as_nobody != nullptr) {
    if (!become_nobody_alone()) {
      ::_exit(126);
    }
    ::execl(launch.alone_as_nobody, launch.alone_as_nobody, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::vector<std::string> words = program_command();
  std::vector<char*> arguments;
  for (const std::string& word : words) {
    arguments.push_back(const_cast<char*>(word.c_str()));
  }
  arguments.push_back(nullptr);
  ::execvp(arguments[0], arguments.data());
  ::_exit(127);
}

ProgramRun run_program(const Launch& launch) {
  int to_child[2];
  int from_child[2];
  int errors_from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0 || ::pipe(errors_from_child) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(to_child[0], STDIN_FILENO);
    ::dup2(from_child[1], STDOUT_FILENO);
    ::dup2(errors_from_child[1], STDERR_FILENO);
    for (const int descriptor : {to_child[0], to_child[1], from_child[0], from_child[1],
                                 errors_from_child[0], errors_from_child[1]}) {
      ::close(descriptor);
    }
    exec_program(launch);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  ::close(errors_from_child[1]);
  // The inputs are small enough for the pipe, so writing them all first cannot block. A child
  // that ended before reading (an exec the kernel refused) has closed the only reader: the write
  // then fails with EPIPE, rather than a SIGPIPE ending the test, and its status tells the rest.
  const auto pipe_signal = ::signal(SIGPIPE, SIG_IGN);
  const ssize_t written = ::write(to_child[1], launch.typed.data(), launch.typed.size());
  const int write_error = errno;
  ::signal(SIGPIPE, pipe_signal);
  if (!(written < 0 && write_error == EPIPE)) {
    EXPECT_EQ(written, static_cast<ssize_t>(launch.typed.size()));
  }
  ::close(to_child[1]);
  ProgramRun run;
  run.out = read_all(from_child[0]);
  run.err = read_all(errors_from_child[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return run;
}

ProgramRun run_program(const std::string& typed) { return run_program(Launch{.typed = typed}); }

// Under a wrapper such as valgrind, or with AddressSanitizer's shadow memory, a cap on the
// address space would stop the tool rather than the program.
bool can_limit_address_space() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#endif
#endif
  return !wrapped();
}

const std::string kSession =
    "Programma per il calcolo della frequenza per cui\n"
    "in un insieme di N elementi, estraendone K con rimessa,\n"
    "se ne ottengano almeno Z uguali.\n\n\n"
    "coincidenze, simulazione Monte Carlo delle coincidenze, 2026\n"
    "Per informazioni e segnalazioni: il file README.md del progetto\n"
    "\n\n"
    "Digitare il numero di prove: Digitare il numero N: Digitare il numero K: "
    "Digitare il numero Z: "
    "\n\n Sto calcolando....... \n\n\n"
    "La frequenza per cui in un insieme di ";
const std::string kClosingPrompt = "\n\nInserire un numero e digitare invio per terminare...";

TEST(Program, PrintsSeedIndependentRunsByteForByte) {
  struct Case {
    std::string typed;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"5\n365\n23\n1\n0\n",
       "365 elementi, estraendone 23 con rimessa se ne ottengano almeno 1 uguali, e': 5 / 5 = 1"},
      {"1\n365\n0\n2\n0\n",
       "365 elementi, estraendone 0 con rimessa se ne ottengano almeno 2 uguali, e': 0 / 1 = 0"},
      {"4 365 3 4 0",
       "365 elementi, estraendone 3 con rimessa se ne ottengano almeno 4 uguali, e': 0 / 4 = 0"},
      {"-5 365 23 2 0",
       "365 elementi, estraendone 23 con rimessa se ne ottengano almeno 2 uguali, e': 0 / -5 = 0"},
      {"",
       "0 elementi, estraendone 0 con rimessa se ne ottengano almeno 0 uguali, e': 0 / 10000000 = "
       "0"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = run_program(c.typed);
    EXPECT_EQ(run.out, as_written(kSession + c.result + "\n" + kClosingPrompt)) << c.typed;
    EXPECT_EQ(run.err, "") << c.typed;
    EXPECT_EQ(run.status, 0) << c.typed;
  }
}

TEST(Program, AnswersAllFourPromptsFromOneLine) {
  const ProgramRun run = run_program("1000 365 23 2\n0\n");
  const std::string head = as_written(
      kSession + "365 elementi, estraendone 23 con rimessa se ne ottengano almeno 2 uguali, e': ");
  ASSERT_EQ(run.out.substr(0, head.size()), head);
  const std::string tail = run.out.substr(head.size());
  // The hit count depends on the clock; the shape of the line does not.
  EXPECT_NE(tail.find(" / 1000 = 0."), std::string::npos) << tail;
  const std::string closing = as_written(kClosingPrompt);
  EXPECT_EQ(tail.substr(tail.size() - closing.size()), closing);
  EXPECT_EQ(run.status, 0);
}

TEST(Program, EndsWithStatus3WhenTheSampleCannotBeAllocated) {
  if (!can_limit_address_space()) {
    GTEST_SKIP() << "the address space cannot be capped here";
  }
  // 400 million entries need 1.6 GB; the child may have 256 MiB.
  const ProgramRun run = run_program(Launch{"1 365 400000000 2\n0\n", rlim_t{256} << 20});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "\r\nAbnormal program termination\r\n");
  // The notice was collected before the allocation failed, and leaves before the program ends.
  const std::string before_result = kSession.substr(0, kSession.find("La frequenza"));
  EXPECT_EQ(run.out, before_result);
}

TEST(Program, EndsNormallyWhenTheEngineIsRefusedMemoryOrThreads) {
  if (!can_limit_address_space()) {
    GTEST_SKIP() << "the address space cannot be capped here";
  }
  struct Case {
    std::string typed;
    rlim_t address_space_kib;
    rlim_t stack_kib;
    std::string result;
  };
  const std::vector<Case> cases = {
      // The 32 MB sample fits under 90 MB, a 64 MB tally beside it does not. Some value comes
      // up three times within about 100,000 draws, so the one trial hits.
      {"1 16000000 8000000 3\n0\n", 90000, 0, "e': 1 / 1 = 1\n"},
      // Each thread would take a 600 MB stack under a 400 MB cap: no helper thread can start.
      // 150 draws among 365 values all but surely hold a pair (the miss chance is 1e-13).
      {"200000 365 150 2\n0\n", 400000, 600000, "e': 200000 / 200000 = 1\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = run_program(Launch{.typed = c.typed,
                                              .address_space_limit = c.address_space_kib << 10,
                                              .stack_limit = c.stack_kib << 10});
    EXPECT_EQ(run.status, 0) << c.typed << run.err;
    EXPECT_NE(run.out.find(c.result), std::string::npos) << c.typed << run.out;
  }
}

TEST(Program, NeedsNoMemoryInProportionToN) {
  if (!can_limit_address_space()) {
    GTEST_SKIP() << "the address space cannot be capped here";
  }
  // A tally indexed by value would take 400 MB or 8 GiB here; the child may have 256 MiB.
  for (const std::string typed : {"3000 100000000 1000 2\n0\n", "3000 2147483647 1000 2\n0\n"}) {
    const ProgramRun run = run_program(Launch{typed, rlim_t{256} << 20});
    EXPECT_EQ(run.status, 0) << typed;
    EXPECT_NE(run.out.find(" / 3000 = "), std::string::npos) << typed;
  }
}

TEST(Program, ReportsOutputThatCannotBeWritten) {
  // A full disk used to lose the result and still end with status 0.
  const ProgramRun run = run_program(Launch{.typed = "5 365 23 2 0", .output_file = "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, as_written("coincidenze: impossibile scrivere sull'output standard\n"));
}

// Input in the forms each kind of platform may send, and output to a file. On a CR LF platform
// carriage returns are dropped and 0x1A ends the input; elsewhere CR is a blank and 0x1A an
// ordinary byte, which no number accepts.
TEST(TextStreams, ReadLineEndsAndEndOfTextAsThePlatformDoes) {
  struct Case {
    std::string typed;
    std::string result_crlf;   // the result line after "di " on a CR LF platform
    std::string result_plain;  // and elsewhere
  };
  const std::string zero_shape = "0 elementi, estraendone 0 con rimessa se ne ottengano almeno 0 ";
  const std::vector<Case> cases = {
      {"3\r\n365\r\n0\r\n2\r\n0\r\n",
       "365 elementi, estraendone 0 con rimessa se ne ottengano almeno 2 uguali, e': 0 / 3 = 0",
       "365 elementi, estraendone 0 con rimessa se ne ottengano almeno 2 uguali, e': 0 / 3 = 0"},
      // A CR alone: dropped, it joins the digits around it; elsewhere it separates them.
      {"5\r365\r23\r1\r0\r", zero_shape + "uguali, e': 0 / 53652310 = 0",
       "365 elementi, estraendone 23 con rimessa se ne ottengano almeno 1 uguali, e': 5 / 5 = 1"},
      // 0x1A in the middle of a number ends it and the input.
      {"2\x1A"
       "5 365 23 2 0",
       zero_shape + "uguali, e': 0 / 2 = 0", zero_shape + "uguali, e': 0 / 2 = 0"},
      // 0x1A before any number: the input ended, so the trials keep their 10000000; elsewhere
      // it is a malformed number, which gives 0 trials.
      {"\x1A"
       "5 365 0 2 0",
       zero_shape + "uguali, e': 0 / 10000000 = 0", zero_shape + "uguali, e': 0 / 0 = nan"},
      // 0x1A between numbers.
      {"4 365\x1A 3 2 0",
       "365 elementi, estraendone 0 con rimessa se ne ottengano almeno 0 uguali, e': 0 / 4 = 0",
       "365 elementi, estraendone 0 con rimessa se ne ottengano almeno 0 uguali, e': 0 / 4 = 0"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = run_program(c.typed);
    const std::string result = crlf_lines() ? c.result_crlf : c.result_plain;
    EXPECT_EQ(run.out, as_written(kSession + result + "\n" + kClosingPrompt)) << c.typed;
    EXPECT_EQ(run.status, 0) << c.typed;
  }
}

TEST(TextStreams, WritesTheSameBytesToAFile) {
  char path[] = "/tmp/coincidenze-output-XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  ::close(file);
  const ProgramRun run = run_program(Launch{.typed = "5 365 23 1 0", .output_file = path});
  const int written = ::open(path, O_RDONLY);
  const std::string bytes = read_all(written);
  ::unlink(path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(bytes, as_written(kSession +
                              "365 elementi, estraendone 23 con rimessa se ne ottengano almeno 1 "
                              "uguali, e': 5 / 5 = 1\n" +
                              kClosingPrompt));
}

// The program at the edge of its memory or threads. Every run must end either normally with the
// count that an unrestricted run from the same clock prints, or with status 3, the message and
// nothing after the notice; never in an abort, and never after minutes of work. The clock is
// fixed so that the counts can be compared.
class EdgeOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    // A preloaded library must not come before a sanitizer's runtime, and under a wrapper the
    // limits would fall on the wrapper.
    if (!can_limit_address_space()) {
      GTEST_SKIP() << "under a sanitizer or a wrapper, neither a cap nor a preloaded clock works";
    }
  }

  // The result line of an unrestricted run, from "e': " to the line feed.
  static std::string result_of(const ProgramRun& run) {
    const std::size_t start = run.out.find("e': ");
    return start == std::string::npos ? ""
                                      : run.out.substr(start, run.out.find('\n', start) - start);
  }

  static std::string expected_result(const std::string& typed) {
    const ProgramRun run = run_program(Launch{.typed = typed, .preload = COINCIDENZE_FIXED_CLOCK});
    EXPECT_EQ(run.status, 0) << typed;
    return result_of(run);
  }

  // Whether the run ended as it may at any limit: status 0 and the expected line, or status 3
  // with the message and no result line.
  static ::testing::AssertionResult ended_as_allowed(const ProgramRun& run,
                                                     const std::string& expected) {
    const std::string before_result = kSession.substr(0, kSession.find("La frequenza"));
    if (run.status == 0 && result_of(run) == expected) {
      return ::testing::AssertionSuccess();
    }
    if (run.status == 3 && run.err == "\r\nAbnormal program termination\r\n" &&
        run.out == before_result) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "status " << run.status << ", standard error '"
                                         << run.err << "', result '" << result_of(run) << "'";
  }

  static ProgramRun run_capped(const std::string& typed, rlim_t kib, unsigned seconds = 0) {
    return run_program(Launch{.typed = typed,
                              .address_space_limit = kib << 10,
                              .preload = COINCIDENZE_FIXED_CLOCK,
                              .seconds_allowed = seconds});
  }
};

// The smallest cap (in KiB, to 4 KiB) in [low, high] at which `passes` holds, where it holds at
// high and at every cap above the one found. Stops at the first failure of the test.
template <typename Passes>
rlim_t least_cap(rlim_t low, rlim_t high, Passes passes) {
  while (high - low > 4 && !::testing::Test::HasFailure()) {
    const rlim_t middle = low + (high - low) / 2;
    (passes(middle) ? high : low) = middle;
  }
  return high;
}

TEST_F(EdgeOfMemory, EndsWithStatus0Or3AtEveryCapJustAboveTheLoadersFloor) {
  // Just above the least address space the dynamic loader can work in, every allocation and
  // thread of the run may be refused; the C++ library's nothrow new then needed an exception
  // that could not be allocated, and every run aborted.
  const std::vector<std::string> shapes = {"1000 365 23 2\n0\n",            // one small sample
                                           "200000 365 23 2\n0\n",          // and threads
                                           "3000 2147483647 1000 2\n0\n"};  // and a tally
  std::vector<std::string> expected;
  for (const std::string& typed : shapes) {
    expected.push_back(expected_result(typed));
  }
  // The program never began when the loader failed (status 127), or when the exec failed after
  // the old image was gone, where the kernel kills the process (no status) before it writes a
  // byte.
  const auto starts = [&](rlim_t kib) {
    const ProgramRun run = run_capped(shapes[0], kib);
    return run.status != 127 && !(run.status == -1 && run.out.empty());
  };
  constexpr rlim_t kLow = 1024;
  constexpr rlim_t kHigh = 256 << 10;
  ASSERT_FALSE(starts(kLow));
  ASSERT_TRUE(starts(kHigh));
  const rlim_t floor = least_cap(kLow, kHigh, starts);
  bool completed = false;
  for (rlim_t kib = floor; kib < floor + 512; kib += 8) {
    for (std::size_t shape = 0; shape < shapes.size(); ++shape) {
      const ProgramRun run = run_capped(shapes[shape], kib);
      EXPECT_TRUE(ended_as_allowed(run, expected[shape]))
          << shapes[shape] << " at " << kib << " KiB";
      completed = completed || run.status == 0;
    }
  }
  // Else the sweep stopped short of where the program gets through, and tested little.
  EXPECT_TRUE(completed) << "no run completed within 512 KiB of the floor, " << floor << " KiB";
}

TEST_F(EdgeOfMemory, FindsAPairAmongTwoBillionValuesWithLittleBeyondTheSample) {
  // The sample takes 4 GiB; just above the cap where it fits, nothing else of the engine's does,
  // and sorting all 2^30 entries took minutes where about 58,000 draws settle the trial.
  const std::string typed = "1 2147483647 1073741823 2\n0\n";
  const std::string expected = expected_result(typed);
  const rlim_t sample_kib = rlim_t{4} << 20;
  // Each run may take a minute, a hang guard rather than a timing: the slow way took three.
  constexpr unsigned kPatience = 60;
  const auto completes = [&](rlim_t kib) {
    const ProgramRun run = run_capped(typed, kib, kPatience);
    EXPECT_TRUE(ended_as_allowed(run, expected)) << kib << " KiB (-1: killed after a minute)";
    return run.status == 0;
  };
  ASSERT_FALSE(completes(sample_kib));
  ASSERT_TRUE(completes(sample_kib + (64 << 10)));
  const rlim_t least = least_cap(sample_kib, sample_kib + (64 << 10), completes);
  ASSERT_FALSE(HasFailure());
  const ProgramRun run = run_capped(typed, least + 1024, kPatience);
  EXPECT_EQ(run.status, 0) << "killed after a minute (-1) or refused, at " << least + 1024
                           << " KiB";
  EXPECT_EQ(result_of(run), expected);
}

// One trial of 1,572,864 draws: on two processors or more its draws are shared by a pair of
// threads, each gathering them in its half of the sample buffer, split at a large page (524,288
// and 1,048,576 entries). Z runs from where the trial's reach prefix fits neither half, through
// where each side's half of it fits both (Z = 1,048,608 on), to where the prefix alone fits the
// smaller one (Z = 1,310,752 on), and with two values a trial that hits and one that does not.
// Where the prefix fit one room alone, one thread settled the trial and the other waited for ever:
// each run must print the sorting loop's count from the same clock within a minute (a hang guard,
// not a timing).
TEST_F(EdgeOfMemory, AnswersALongTrialSharedByTwoThreadsAsTheSortingLoopDoes) {
  constexpr std::uint32_t kClockSeed = 1'765'843'200;  // fixed_clock.cpp's time, low 32 bits
  constexpr std::int32_t kDraws = 1'572'864;
  const std::vector<coincidenze::RunShape> shapes = {{1, 2147483647, kDraws, 1'048'000},
                                                     {1, 2147483647, kDraws, 1'048'607},
                                                     {1, 2147483647, kDraws, 1'048'608},
                                                     {1, 2147483647, kDraws, 1'250'000},
                                                     {1, 2147483647, kDraws, 1'310'751},
                                                     {1, 2147483647, kDraws, 1'310'752},
                                                     {1, 2147483647, kDraws, kDraws},
                                                     {1, 2, kDraws, 786'500},
                                                     {1, 2, kDraws, 786'900}};
  for (const coincidenze::RunShape& shape : shapes) {
    const std::string typed = "1 " + std::to_string(shape.n) + " " + std::to_string(shape.k) + " " +
                              std::to_string(shape.z) + "\n0\n";
    const ProgramRun run = run_program(
        Launch{.typed = typed, .preload = COINCIDENZE_FIXED_CLOCK, .seconds_allowed = 60});
    EXPECT_EQ(run.status, 0) << typed << " (-1: killed after a minute)";
    const std::int32_t hits = coincidenze::hits_by_sorting(kClockSeed, shape);
    EXPECT_EQ(result_of(run), "e': " + std::to_string(hits) + " / 1 = " + std::to_string(hits))
        << typed;
  }
}

TEST_F(EdgeOfMemory, CountsExactlyWhenTheProcessLimitRefusesEveryThread) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can run the program as the unprivileged user 65534";
  }
  // First, that the limit does refuse a thread: else the runs below would test nothing.
  const pid_t probe = ::fork();
  if (probe == 0) {
    pthread_t thread;
    const int started = become_nobody_alone()
                            ? ::pthread_create(
                                  &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr)
                            : -1;
    ::_exit(started == EAGAIN ? 0 : 1);
  }
  int probe_status = 0;
  ::waitpid(probe, &probe_status, 0);
  ASSERT_TRUE(WIFEXITED(probe_status) && WEXITSTATUS(probe_status) == 0)
      << "user 65534 limited to one process can still start a thread";

  // The program and the clock where user 65534 may read them, whatever the build folder allows.
  char folder[] = "/tmp/coincidenze-alone-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path program = std::filesystem::path(folder) / "coincidenze";
  const std::filesystem::path clock = std::filesystem::path(folder) / "fixed_clock.so";
  std::filesystem::copy_file(program_command().back(), program);
  std::filesystem::copy_file(COINCIDENZE_FIXED_CLOCK, clock);
  for (const char* path : {static_cast<const char*>(folder), program.c_str(), clock.c_str()}) {
    ::chmod(path, 0755);
  }

  // Shapes the engine would spread over threads: vector or tally kernels, and replayed trials.
  for (const std::string typed :
       {"200000 365 23 2\n0\n", "3000 1000000 2000 2\n0\n", "2 2147483647 8000000 3\n0\n"}) {
    const ProgramRun run = run_program(
        Launch{.typed = typed, .preload = clock.c_str(), .alone_as_nobody = program.c_str()});
    EXPECT_EQ(run.status, 0) << typed << run.err;
    EXPECT_EQ(result_of(run), expected_result(typed)) << typed;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
