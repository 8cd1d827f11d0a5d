// A call given while the station hears another station's frame ends in a
// line. Three ale-station processes per trial on their own tools/hfchannel
// (+20 dB AWGN): BBB calls CCC, and AAA is told CALL DDD (a station of its
// address book that is not on the air) 0, 1, ... 12 s after BBB's call, so
// that AAA's call meets BBB's call, CCC's response, BBB's acknowledgement or
// the quiet channel. Every trial must end in AAA's FAILED line for DDD (or a
// refusal line); none may leave no trace. The thirteen trials run at once,
// each on a simulator socket and station folders of its own, so the test
// takes about two minutes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/station_processes.h"

namespace {

using namespace e2e;

constexpr int kOffsets = 13;  // 0 to 12 s

// What AAA may end a call to DDD with.
const char* const kOutcomes[] = {"][FAILED  ][DDD ", "][LINKED  ][DDD ", "* CALL IN PROGRESS",
                                 "* NOT WHILE CONNECTED"};

bool HasOutcome(const Station& s) {
  const std::string text = s.Console();
  for (const char* o : kOutcomes)
    if (text.find(o) != std::string::npos) return true;
  return false;
}

struct Trial : ChannelTrial {
  int offset = 0;
};

class CallWhileHearingEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& t : trials_) t->Stop();
    for (auto& t : trials_) {
      if (!HasFailure()) std::filesystem::remove_all(t->dir);
      else if (!HasOutcome(t->stations[0])) t->PrintConsoles("offset " + std::to_string(t->offset) + " s");
    }
  }

  void StartTrial(int offset) {
    trials_.push_back(std::make_unique<Trial>());
    Trial& t = *trials_.back();
    t.offset = offset;
    ASSERT_TRUE(t.StartChannel("/tmp/ale_hear_e2e_XXXXXX",
                               {"--snr", "20", "--channel", "awgn", "--seed", std::to_string(8 + offset)}));
    t.stations.reserve(3);
    for (const char* name : {"AAA", "BBB", "CCC"}) t.AddStation(name, {"AAA", "BBB", "CCC", "DDD"}, {});
  }

  std::vector<std::unique_ptr<Trial>> trials_;
};

TEST_F(CallWhileHearingEndToEnd, ACallGivenAtAnyPointOfAnotherPairsHandshakeEndsInALine) {
  for (int offset = 0; offset < kOffsets; ++offset) StartTrial(offset);
  std::this_thread::sleep_for(std::chrono::seconds(3));

  const auto t0 = Clock::now();
  for (auto& t : trials_) t->stations[1].process.Send("CALL CCC");
  for (auto& t : trials_) {
    std::this_thread::sleep_until(t0 + std::chrono::seconds(t->offset));
    t->stations[0].process.Send("CALL DDD");
  }
  // An unanswered call runs its attempts out within about a minute.
  const auto deadline = Clock::now() + std::chrono::seconds(100);
  for (auto& t : trials_) {
    const Station& a = t->stations[0];
    while (!HasOutcome(a) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const bool ended = HasOutcome(a);
    const bool bc_linked = Count(t->stations[1], "[LINKED  ][CCC ") > 0;
    std::printf("offset %2d s: AAA's call %s; BBB %s with CCC\n", t->offset, ended ? "ended in a line" : "LEFT NO LINE",
                bc_linked ? "linked" : "not linked");
    EXPECT_TRUE(ended) << "offset " << t->offset << " s";
  }
}

}  // namespace
