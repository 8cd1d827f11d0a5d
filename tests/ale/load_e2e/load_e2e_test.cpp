// Two ale-station processes on tools/hfchannel at +20 dB AWGN while the
// machine is busy: spinning processes (two for every three cores), started
// and stopped by the test. Twenty individual calls in a row, each cleared before the next: every
// call must link at both ends on its first attempt (nothing here is retried;
// at this SNR a lost call is a fault of the station, not of the channel).
// Takes about four minutes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/station_processes.h"

namespace {

using namespace e2e;

// One busy process per core for the lifetime of the object.
class Spinners {
 public:
  explicit Spinners(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~Spinners() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  size_t Count() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

std::string LinkedLine(const std::string& station) {
  char text[40];
  std::snprintf(text, sizeof text, "[LINKED  ][%-15s]", station.c_str());
  return text;
}

class LinkUnderLoadEndToEnd : public StationsOnChannel {
 protected:
  void SetUp() override {
    const char* channel = std::getenv("ALE_LOAD_CHANNEL");
    StartChannel("/tmp/ale_load_e2e_XXXXXX",
                 {"--snr", "20", "--channel", channel ? channel : "awgn", "--seed", "8"});
  }
};

TEST_F(LinkUnderLoadEndToEnd, TwentyCallsLinkFirstTimeOnABusyMachine) {
  names_ = {"AAA", "BBB"};
  stations_.reserve(2);
  Station& a = AddStation("AAA", {});
  Station& b = AddStation("BBB", {});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // Two busy processes for every three cores: a load of 10 on 15 cores, the
  // upper end of what a machine doing other work shows.
  const unsigned cores = std::thread::hardware_concurrency();
  std::optional<Spinners> load;
  load.emplace(cores >= 6 ? cores * 2 / 3 : 4);
  std::printf("load: %zu spinning processes\n", load->Count());

  constexpr int kCalls = 20;
  int linked = 0;
  for (int i = 0; i < kCalls; ++i) {
    const int a_before = Count(a, LinkedLine("BBB"));
    const int b_before = Count(b, LinkedLine("AAA"));
    const int a_cleared = Count(a, "[CLEARED ][BBB ");
    const int b_cleared = Count(b, "[CLEARED ][AAA ");
    const auto start = Clock::now();
    a.process.Send("CALL BBB");
    const bool a_linked = WaitFor(a, LinkedLine("BBB"), 40, a_before + 1);
    const bool b_linked = a_linked && WaitFor(b, LinkedLine("AAA"), 10, b_before + 1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("call %2d: %s in %.1f s\n", i + 1, a_linked && b_linked ? "linked" : "NOT LINKED", seconds);
    EXPECT_TRUE(a_linked && b_linked) << "call " << i + 1;
    if (a_linked && b_linked) {
      ++linked;
      a.process.Send("CLEAR BBB");
      EXPECT_TRUE(WaitFor(a, "[CLEARED ][BBB ", 20, a_cleared + 1)) << "call " << i + 1;
      EXPECT_TRUE(WaitFor(b, "[CLEARED ][AAA ", 10, b_cleared + 1)) << "call " << i + 1;
    } else {
      // Both sides drop what they were doing before the next call.
      for (Station* s : {&a, &b}) s->process.Send("KILL");
      std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::printf("linked on the first attempt: %d of %d calls\n", linked, kCalls);
  // The load is for the calls; the shutdown's own time limit is not reckoned
  // for a machine this busy.
  load.reset();
  for (auto* s : {&a, &b}) Shut(*s);
}

}  // namespace
