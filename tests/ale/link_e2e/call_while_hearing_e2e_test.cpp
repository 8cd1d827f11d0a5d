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

struct Trial {
  int offset = 0;
  std::string dir;
  Child channel;
  std::vector<Station> stations;  // AAA, BBB, CCC
};

class CallWhileHearingEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& t : trials_) {
      for (auto& s : t->stations) s.process.Kill();
      t->channel.Stop();
    }
    for (auto& t : trials_) {
      if (!HasFailure()) {
        std::filesystem::remove_all(t->dir);
        continue;
      }
      if (HasOutcome(t->stations[0])) continue;
      std::printf("==== offset %d s (%s) ====\n", t->offset, t->dir.c_str());
      for (const auto& s : t->stations) std::printf("---- %s ----\n%s", s.name.c_str(), s.Console().c_str());
    }
  }

  Trial& StartTrial(int offset) {
    trials_.push_back(std::make_unique<Trial>());
    Trial& t = *trials_.back();
    t.offset = offset;
    std::string folder = "/tmp/ale_hear_e2e_XXXXXX";
    EXPECT_NE(mkdtemp(folder.data()), nullptr);
    t.dir = folder;
    const std::string socket = t.dir + "/channel.sock";
    EXPECT_TRUE(t.channel.Start(t.dir,
                                {HFCHANNEL_EXE, "--socket", socket, "--snr", "20", "--channel", "awgn", "--seed",
                                 std::to_string(8 + offset)},
                                ""));
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t.stations.reserve(3);
    for (const char* name : {"AAA", "BBB", "CCC"}) {
      t.stations.emplace_back();
      Station& s = t.stations.back();
      s.name = name;
      s.dir = t.dir + "/" + name;
      std::filesystem::create_directories(s.dir);
      EXPECT_TRUE(s.process.Start(s.dir, {ALE_STATION_EXE}, "sim:" + socket));
      SetUpStation(s, name, {"AAA", "BBB", "CCC", "DDD"}, {});
    }
    return t;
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
