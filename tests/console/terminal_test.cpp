// Runs the real program on a pseudo-terminal and checks what a person at the keyboard sees.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Generous, so that a slow sanitizer build still passes; only a fault makes a test wait this long.
constexpr milliseconds kPatience{20000};

class Terminal {
 public:
  Terminal() {
    child_ = ::forkpty(&screen_fd_, nullptr, nullptr, nullptr);
    if (child_ == 0) {
      ::execl(COINCIDENZE_PROGRAM, COINCIDENZE_PROGRAM, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Terminal() {
    if (child_ > 0 && !exited_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    ::close(screen_fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Reads what the program shows until `text` is on the screen; false if it does not appear
  // within `patience`.
  bool wait_for(std::string_view text, milliseconds patience = kPatience) {
    const auto deadline = Clock::now() + patience;
    while (screen_.find(text, seen_) == std::string::npos) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      pollfd readable{screen_fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
        return false;
      }
      char chunk[4096];
      const ssize_t got = ::read(screen_fd_, chunk, sizeof chunk);
      if (got <= 0) {
        return false;
      }
      screen_.append(chunk, static_cast<std::size_t>(got));
    }
    seen_ = screen_.find(text, seen_) + text.size();
    return true;
  }

  void type(std::string_view keys) {
    ASSERT_EQ(::write(screen_fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // The exit status once the program has ended, or nothing while it still runs after `within`.
  std::optional<int> exit_status(milliseconds within) {
    const auto deadline = Clock::now() + within;
    do {
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(milliseconds(10));
    } while (Clock::now() < deadline);
    return std::nullopt;
  }

  bool still_waiting() { return !exit_status(milliseconds(300)).has_value(); }

 private:
  int screen_fd_ = -1;
  pid_t child_ = -1;
  bool exited_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

TEST(Terminal, ShowsEachPromptBeforeWaitingAndWaitsForACharacterAtTheEnd) {
  Terminal terminal;
  ASSERT_TRUE(terminal.wait_for("se ne ottengano almeno Z uguali."));
  ASSERT_TRUE(terminal.wait_for("Digitare il numero di prove: "));
  EXPECT_TRUE(terminal.still_waiting());
  terminal.type("100\r");
  ASSERT_TRUE(terminal.wait_for("Digitare il numero N: "));
  EXPECT_TRUE(terminal.still_waiting());
  terminal.type("365\r");
  ASSERT_TRUE(terminal.wait_for("Digitare il numero K: "));
  terminal.type("23\r");
  ASSERT_TRUE(terminal.wait_for("Digitare il numero Z: "));
  terminal.type("2\r");
  ASSERT_TRUE(terminal.wait_for(" Sto calcolando....... "));
  ASSERT_TRUE(terminal.wait_for("uguali, e': "));
  ASSERT_TRUE(terminal.wait_for(" / 100 = "));
  ASSERT_TRUE(terminal.wait_for("Inserire un numero e digitare invio per terminare..."));
  terminal.type("\r");  // Enter alone is white space: the program keeps waiting
  EXPECT_TRUE(terminal.still_waiting());
  terminal.type("7\r");
  EXPECT_EQ(terminal.exit_status(kPatience), 0);
}

TEST(Terminal, ShowsTheNoticeWhileTheTrialsRun) {
  Terminal terminal;
  ASSERT_TRUE(terminal.wait_for("Digitare il numero di prove: "));
  // Hours of trials on any machine: the notice must be on the screen while they run, long
  // before any result; the test ends the program.
  terminal.type("2147483647 2 1000 600\r");
  ASSERT_TRUE(terminal.wait_for(" Sto calcolando....... "));
  EXPECT_TRUE(terminal.still_waiting());
  EXPECT_FALSE(terminal.wait_for("uguali, e': ", milliseconds(300)));
}

}  // namespace
