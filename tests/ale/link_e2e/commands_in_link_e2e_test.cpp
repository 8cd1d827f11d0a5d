// Commands given inside or around a link do what they say, on the air.
// ale-station processes on their own tools/hfchannel per trial (+20 dB AWGN,
// TWA 120 s), as an operator on a busy link gives them, from the console or
// a KORAL client on AAA:
// - an AMD for CCC given while BBB's in-link AMD is heard reaches CCC only;
// - CLEAR given while BBB's in-link AMD is on the air ends in CLEARED at
//   both ends, with no LINKED again after it;
// - DISCONNECT a few seconds after the client's own AMD: the AMD arrives,
//   then the link ends in CLEARED at both ends;
// - AMD and CLEAR in the same second: delivered, cleared, no FAILED;
// - CLEAR, or DISCONNECT after CALLTI, while the call is being placed: the
//   call is abandoned before it goes on the air or the link it made is
//   cleared, no link is left standing at either end, no FAILED, no frame
//   to "@?@";
// - a console CALL after the client's CALLTW asks for an answer and links,
//   and KILL then says what it ended.
// The trials run at once, each on a socket and station folders of its own:
// about two minutes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/koral_client.h"
#include "tests/fixtures/station_processes.h"

namespace {

using namespace e2e;

enum Scenario { kAmdForThird, kClearWhilePeerAmd, kDisconnectAfterAmd, kAmdAndClear, kClearDuringCall,
                kDisconnectDuringCall, kCallAfterCalltw };

struct Row {
  Scenario scenario;
  int offset;  // s between the two commands the trial is about
  const char* name;
};

const Row kRows[] = {
    {kAmdForThird, 2, "AMD CCC while BBB's AMD is heard"},
    {kClearWhilePeerAmd, 1, "CLEAR while BBB's AMD is on the air"},
    {kClearWhilePeerAmd, 4, "CLEAR while BBB's AMD is on the air"},
    {kDisconnectAfterAmd, 3, "DISCONNECT after the client's AMD"},
    {kAmdAndClear, 0, "AMD and CLEAR together"},
    {kClearDuringCall, 0, "CLEAR with the CALL"},
    {kClearDuringCall, 3, "CLEAR while the CALL is placed"},
    {kDisconnectDuringCall, 5, "DISCONNECT after CALLTI"},
    {kCallAfterCalltw, 0, "CALL after CALLTW, then KILL"},
};

struct Trial : ChannelTrial {
  Row row{};
  KoralClient client;  // on AAA
  std::vector<std::string> problems;
  std::string Name() const { return std::string(row.name) + " +" + std::to_string(row.offset) + " s"; }
  Station& A() { return stations[0]; }
  Station& B() { return stations[1]; }
  void Problem(const std::string& what) { problems.push_back(what); }
  void Expect(bool ok, const std::string& what) {
    if (!ok) Problem(what);
  }
  bool Link() {
    A().process.Send("CALL BBB");
    const bool up = WaitFor(B(), "[LINKED  ][AAA ", 40) && WaitFor(A(), "[LINKED  ][BBB ", 10);
    Expect(up, "AAA and BBB never linked");
    return up;
  }
  static void Sleep(int s) { std::this_thread::sleep_for(std::chrono::seconds(s)); }

  // A clear given during a call or link ended in its line at AAA and left
  // no link standing at either end.
  void ExpectNoLinkLeft() {
    auto ended = [this] { return Count(A(), "[CALL ABANDONED][BBB ") + Count(A(), "[CLEARED ][BBB ") > 0; };
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!ended() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Expect(ended(), "AAA shows neither CALL ABANDONED nor CLEARED for BBB");
    Sleep(10);
    if (Count(A(), "[LINKED  ][BBB ") > 0) Expect(Count(A(), "[CLEARED ][BBB ") > 0, "AAA's link left standing");
    if (Count(B(), "[LINKED  ][AAA ") > 0) Expect(Count(B(), "[CLEARED ][AAA ") > 0, "BBB's link left standing");
  }

  void Run() {
    const int offset = row.offset;
    switch (row.scenario) {
      case kAmdForThird:
        if (!Link()) return;
        B().process.Send("AMD AAA \"FROM BBB\"");
        Sleep(offset);
        A().process.Send("AMD CCC \"FOR CCC\"");
        Expect(WaitFor(stations[2], "FOR CCC", 40), "CCC never showed FOR CCC");
        Expect(Count(B(), "FOR CCC") == 0, "BBB showed the AMD for CCC");
        return;
      case kClearWhilePeerAmd:
        if (!Link()) return;
        B().process.Send("AMD AAA \"FROM BBB TO BE CLEARED\"");
        Sleep(offset);
        A().process.Send("CLEAR BBB");
        Expect(WaitFor(A(), "[CLEARED ][BBB ", 40), "AAA never showed CLEARED BBB");
        Expect(WaitFor(B(), "[CLEARED ][AAA ", 10), "BBB never showed CLEARED AAA");
        Sleep(5);
        Expect(Count(A(), "[LINKED  ][BBB ") == 1, "AAA showed BBB linked again");
        return;
      case kDisconnectAfterAmd:
        client.Send("CALLTI:BBB");
        if (!WaitFor(B(), "[LINKED  ][AAA ", 40) || !WaitFor(A(), "[LINKED  ][BBB ", 10)) {
          Problem("AAA and BBB never linked");
          return;
        }
        client.Send("AMD:HELLO");
        Sleep(offset);
        client.Send("DISCONNECT");
        Expect(WaitFor(B(), "HELLO", 40), "BBB never showed HELLO");
        Expect(WaitFor(A(), "[CLEARED ][BBB ", 40), "AAA never showed CLEARED BBB");
        Expect(WaitFor(B(), "[CLEARED ][AAA ", 10), "BBB never showed CLEARED AAA");
        Expect(Count(A(), "FAILED") == 0, "AAA showed FAILED");
        return;
      case kAmdAndClear:
        if (!Link()) return;
        A().process.Send("AMD BBB \"LAST WORD\"");
        A().process.Send("CLEAR BBB");
        Expect(WaitFor(B(), "LAST WORD", 40), "BBB never showed LAST WORD");
        Expect(WaitFor(A(), "[CLEARED ][BBB ", 40), "AAA never showed CLEARED BBB");
        Expect(WaitFor(B(), "[CLEARED ][AAA ", 10), "BBB never showed CLEARED AAA");
        Sleep(5);
        Expect(Count(A(), "FAILED") == 0, "AAA showed FAILED");
        return;
      case kClearDuringCall:
        A().process.Send("CALL BBB");
        Sleep(offset);
        A().process.Send("CLEAR BBB");
        ExpectNoLinkLeft();
        Expect(Count(A(), "FAILED") == 0, "AAA showed FAILED");
        return;
      case kDisconnectDuringCall:
        client.Send("CALLTI:BBB");
        Sleep(offset);
        client.Send("DISCONNECT");
        ExpectNoLinkLeft();
        Expect(Count(A(), "FAILED") == 0, "AAA showed FAILED");
        Expect(Count(B(), "@?@") == 0 && Count(A(), "@?@") == 0, "a frame or line named @?@");
        return;
      case kCallAfterCalltw:
        client.Send("CALLTW:BBB");
        Sleep(15);  // the call, which asks for no answer, and back to scanning
        Expect(Link(), "the console CALL after CALLTW did not link");
        A().process.Send("KILL");
        Expect(WaitFor(A(), "[KILLED  ][BBB ", 10), "KILL printed no line naming BBB");
        return;
    }
  }
};

class CommandsInLinkEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& t : trials_) t->Stop();
    for (auto& t : trials_) {
      if (t->problems.empty() && !HasFailure()) {
        std::filesystem::remove_all(t->dir);
        continue;
      }
      if (!t->problems.empty()) t->PrintConsoles(t->Name());
    }
  }

  void StartTrial(const Row& row, int seed) {
    trials_.push_back(std::make_unique<Trial>());
    Trial& t = *trials_.back();
    t.row = row;
    ASSERT_TRUE(t.StartChannel("/tmp/ale_cmd_e2e_XXXXXX",
                               {"--snr", "20", "--channel", "awgn", "--seed", std::to_string(seed)}));
    const bool koral = row.scenario == kDisconnectAfterAmd || row.scenario == kDisconnectDuringCall ||
                       row.scenario == kCallAfterCalltw;
    const int port = koral ? FreePort() : 0;
    const std::vector<std::string> names = {"AAA", "BBB", "CCC"};
    t.stations.reserve(3);
    t.AddStation("AAA", names, {"SET INACTIVITY 120"},
                 koral ? std::vector<std::string>{"-P" + std::to_string(port)} : std::vector<std::string>{});
    t.AddStation("BBB", names, {"SET INACTIVITY 120"});
    if (row.scenario == kAmdForThird) t.AddStation("CCC", names, {"SET INACTIVITY 120"});
    if (koral) {
      EXPECT_TRUE(t.client.Connect(port, 10)) << t.Name();
    }
  }

  std::vector<std::unique_ptr<Trial>> trials_;
};

TEST_F(CommandsInLinkEndToEnd, EveryCommandInOrAroundALinkDoesWhatItSays) {
  int seed = 60;
  for (const Row& row : kRows) StartTrial(row, seed++);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::vector<std::thread> runs;
  for (auto& t : trials_) runs.emplace_back([&t] { t->Run(); });
  for (auto& r : runs) r.join();
  for (auto& t : trials_) {
    std::printf("%-45s: %s\n", t->Name().c_str(), t->problems.empty() ? "as it should" : "WRONG");
    for (const auto& p : t->problems) {
      ADD_FAILURE() << t->Name() << ": " << p;
    }
  }
}

}  // namespace
