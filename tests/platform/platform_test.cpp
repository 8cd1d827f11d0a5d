#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/periodic_tick.h"
#include "platform/shell.h"
#include "platform/station_folder.h"
#include "platform/thread.h"

namespace {

TEST(StoppableThread, StopJoinsTheBodyBeforeReturning) {
  platform::StoppableThread t;
  std::atomic<int> passes{0};
  std::atomic<bool> finished{false};
  ASSERT_TRUE(t.Start([&] {
    while (t.running()) {
      ++passes;
      platform::SleepMs(1);
    }
    platform::SleepMs(20);  // still working after the flag is cleared
    finished = true;
  }));
  EXPECT_FALSE(t.Start([] {}));  // already running
  while (passes == 0) platform::SleepMs(1);
  t.Stop();
  EXPECT_TRUE(finished);  // Stop waited for the body
  EXPECT_FALSE(t.joinable());
  t.Stop();  // a second stop is harmless
  EXPECT_TRUE(t.Start([] {}));  // and the thread can be started again
}

TEST(CriticalSection, IsReentrantOnOneThreadAndExcludesOthers) {
  platform::CriticalSection cs;
  platform::CriticalSectionGuard outer(cs);
  {
    platform::CriticalSectionGuard inner(cs);  // same thread: no deadlock
  }
  bool other_got_it = true;
  std::thread([&] { other_got_it = cs.TryEnter(); if (other_got_it) cs.Leave(); }).join();
  EXPECT_FALSE(other_got_it);
}

TEST(PeriodicTick, RunsUntilStoppedAndNotAfter) {
  platform::PeriodicTick tick;
  std::atomic<int> n{0};
  ASSERT_TRUE(tick.Start(1, [&] { ++n; }));
  EXPECT_FALSE(tick.Start(1, [] {}));
  while (n < 5) platform::SleepMs(1);
  tick.Stop();
  const int at_stop = n;
  platform::SleepMs(10);
  EXPECT_EQ(n, at_stop);
  EXPECT_EQ(tick.ticks(), static_cast<uint64_t>(at_stop));
  EXPECT_FALSE(tick.Start(0, [] {}));
}

TEST(StationFolder, MakeProgramPathJoinsFolderAndName) {
  EXPECT_STREQ(MakeProgramPath("/srv/station", "stations.kml"), "/srv/station/stations.kml");
  std::string longname(2000, 'a');
  EXPECT_EQ(std::string(MakeProgramPath("/x", longname.c_str())).size(), 1023u);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(platform::StationFolder(), cwd);
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ale_shell_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
  }
  std::string dir;
};

TEST_F(ShellTest, RunsTheScriptInItsFolder) {
  Write("linkup.bat", "pwd > where.txt\nexit 3\n");
  EXPECT_EQ(platform::ShellRunScriptAndWait("linkup.bat", dir.c_str()), 3);
  std::string where;
  std::getline(std::ifstream(dir + "/where.txt"), where);
  char real[4096];
  ASSERT_NE(realpath(dir.c_str(), real), nullptr);
  EXPECT_EQ(where, real);
}

TEST_F(ShellTest, NameIsAFileNeverCommandText) {
  // A name with shell syntax must not run anything.
  EXPECT_EQ(platform::ShellRunScriptAndWait("x; touch pwned", dir.c_str()), -1);
  EXPECT_EQ(platform::ShellRunScript("missing.bat", dir.c_str()), 0);
  EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
  Write("-n", "touch ran\n");  // a leading '-' is a file name, not an option
  EXPECT_EQ(platform::ShellRunScriptAndWait("-n", dir.c_str()), 0);
  EXPECT_EQ(access((dir + "/ran").c_str(), F_OK), 0);
}

TEST_F(ShellTest, BackgroundRunReturnsAtOnce) {
  Write("linkdown.bat", "touch done\n");
  EXPECT_EQ(platform::ShellRunScript("linkdown.bat", dir.c_str()), 1);
  for (int i = 0; i < 5000 && access((dir + "/done").c_str(), F_OK) != 0; ++i)
    platform::SleepMs(1);
  EXPECT_EQ(access((dir + "/done").c_str(), F_OK), 0);
}

}  // namespace
