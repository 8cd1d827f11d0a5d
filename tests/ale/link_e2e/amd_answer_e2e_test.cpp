// An AMD answered inside the link a few seconds after one arrived goes out.
// Two ale-station processes per trial on their own tools/hfchannel (+20 dB
// AWGN): AAA calls BBB, sends AMD BBB PING, and BBB answers PONG 1, 3 or 5 s
// after PING was shown there, from its console (AMD AAA PONG) or from a
// KORAL client (AMD:PONG, which is then told SENT AMD). AAA must show PONG.
// The six trials run at once, each on a simulator socket and station
// folders of its own: about a minute.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/koral_client.h"
#include "tests/fixtures/station_processes.h"

namespace {

using namespace e2e;

struct Trial : ChannelTrial {
  int delay = 0;
  bool koral = false;
  KoralClient client;  // on BBB
  std::string Name() const { return std::string(koral ? "KORAL" : "console") + " +" + std::to_string(delay) + " s"; }
};

class AmdAnswerEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& t : trials_) t->Stop();
    for (auto& t : trials_) {
      if (!HasFailure()) {
        std::filesystem::remove_all(t->dir);
        continue;
      }
      t->PrintConsoles(t->Name());
      if (t->koral) std::printf("---- BBB's KORAL client got ----\n%s\n", t->client.Got().c_str());
    }
  }

  void StartTrial(int delay, bool koral, int seed) {
    trials_.push_back(std::make_unique<Trial>());
    Trial& t = *trials_.back();
    t.delay = delay;
    t.koral = koral;
    ASSERT_TRUE(t.StartChannel("/tmp/ale_amd_e2e_XXXXXX",
                               {"--snr", "20", "--channel", "awgn", "--seed", std::to_string(seed)}));
    t.stations.reserve(2);
    const int port = koral ? FreePort() : 0;
    t.AddStation("AAA", {"AAA", "BBB"}, {"SET INACTIVITY 120"});
    t.AddStation("BBB", {"AAA", "BBB"}, {"SET INACTIVITY 120"},
                 koral ? std::vector<std::string>{"-P" + std::to_string(port)} : std::vector<std::string>{});
    if (koral) {
      EXPECT_TRUE(t.client.Connect(port, 10));
    }
  }

  std::vector<std::unique_ptr<Trial>> trials_;
};

TEST_F(AmdAnswerEndToEnd, AnAmdAnsweredOneToFiveSecondsAfterOneArrivedGoesOut) {
  int seed = 30;
  for (const bool koral : {false, true})
    for (const int delay : {1, 3, 5}) StartTrial(delay, koral, seed++);
  std::this_thread::sleep_for(std::chrono::seconds(3));

  for (auto& t : trials_) t->stations[0].process.Send("CALL BBB");
  for (auto& t : trials_) {
    ASSERT_TRUE(WaitFor(t->stations[1], "[LINKED  ][AAA ", 40)) << t->Name();
    ASSERT_TRUE(WaitFor(t->stations[0], "[LINKED  ][BBB ", 10)) << t->Name();
  }
  for (auto& t : trials_) t->stations[0].process.Send("AMD BBB PING");

  // BBB answers each trial's PING after its delay.
  std::vector<Clock::time_point> heard(trials_.size());
  std::vector<bool> answered(trials_.size(), false);
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    bool all = true;
    for (size_t i = 0; i < trials_.size(); ++i) {
      Trial& t = *trials_[i];
      if (answered[i]) continue;
      all = false;
      const bool ping = t.koral ? t.client.Got().find("PING") != std::string::npos : Count(t.stations[1], "PING") > 0;
      if (!ping) continue;
      if (heard[i] == Clock::time_point{}) heard[i] = Clock::now();
      if (Clock::now() - heard[i] < std::chrono::seconds(t.delay)) continue;
      if (t.koral) {
        t.client.Send("AMD:PONG");
      } else {
        t.stations[1].process.Send("AMD AAA PONG");
      }
      answered[i] = true;
    }
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (size_t i = 0; i < trials_.size(); ++i) {
    Trial& t = *trials_[i];
    ASSERT_TRUE(answered[i]) << t.Name() << ": PING never arrived";
  }
  for (auto& t : trials_) {
    const bool pong = WaitFor(t->stations[0], "PONG", 40);
    std::printf("%-13s: PONG %s\n", t->Name().c_str(), pong ? "arrived" : "NEVER ARRIVED");
    EXPECT_TRUE(pong) << t->Name();
    if (t->koral) {
      const auto end = Clock::now() + std::chrono::seconds(10);
      while (t->client.Got().find("SENT AMD") == std::string::npos && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_NE(t->client.Got().find("SENT AMD"), std::string::npos) << t->Name();
    }
  }
}

}  // namespace
