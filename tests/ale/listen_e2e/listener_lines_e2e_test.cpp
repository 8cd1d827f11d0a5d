// A third station listening to a link between two others on one simulated
// channel (tools/hfchannel, +20 dB AWGN, noise after every frame): AAA
// calls BBB, they link, and BBB clears. CCC, with listen calls on, shows
// the clear's line as the frame ends: about when AAA, the station cleared,
// shows it (AAA at the word after the frame's last, CCC a word later, 0.4 s
// after AAA when measured), never when the next frame comes on the air.
// Real time, about 20 s.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "tests/fixtures/station_processes.h"

namespace {

using namespace e2e;

class ListenerLinesEndToEnd : public StationsOnChannel {
 protected:
  void BeforeStart(Station& s) override {
    if (s.name != "CCC") return;
    SetAleDatabasePath(s.dir + "/ALE.DAT");
    LoadAleDatabase();
    GetConfig()->listen_calls = 1;
    EXPECT_TRUE(SaveAleDatabase());
    SetAleDatabasePath("ALE.DAT");
  }
};

// When the station's console first holds the text `count` times; polled
// every 20 ms, so the time is that close. Clock::time_point{} when it did
// not within `seconds`.
Clock::time_point SeenAt(const Station& s, const std::string& text, int seconds, int count = 1) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (Count(s, text) >= count) return Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST_F(ListenerLinesEndToEnd, ALinkClearIsShownAsItEnds) {
  stations_.reserve(3);
  Station& a = AddStation("AAA", {});
  Station& b = AddStation("BBB", {});
  Station& c = AddStation("CCC", {});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(CallLinks(a, "CALL BBB", {{&a, "[LINKED  ][BBB "}, {&b, "[LINKED  ][AAA "}}, 40));
  std::this_thread::sleep_for(std::chrono::seconds(2));

  b.process.Send("CLEAR AAA");
  const Clock::time_point cleared = SeenAt(a, "[CLEARED ][BBB ", 30);
  ASSERT_NE(cleared, Clock::time_point{});
  const Clock::time_point shown = SeenAt(c, "[TWS][BBB ", 15);
  ASSERT_NE(shown, Clock::time_point{}) << "CCC did not show BBB's clear within 15 s of its end";
  // A bound with room for a loaded machine; a line held for the next frame
  // comes tens of seconds late or not at all.
  EXPECT_LT(Seconds(shown - cleared), 3.0);

  for (auto* s : {&a, &b, &c}) Shut(*s);
}

}  // namespace
