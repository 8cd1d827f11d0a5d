#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/periodic_tick.h"
#include "platform/regular_file.h"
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

// Files of the station folder: only a regular file reached without any
// link and without leaving the folder opens; a pipe is refused at once (a
// blocking open would wait for a writer for ever), and a file opened to be
// emptied is emptied only once it is known to be regular.
TEST(StationFile, OpensOnlyRegularFilesOfTheFolderWithoutLinks) {
  namespace fs = std::filesystem;
  const fs::path old = fs::current_path();
  char tmpl[] = "/tmp/ale_station_file_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::current_path(tmpl);
  fs::create_directories("sub");
  fs::create_directories("outside");
  std::ofstream("sub/file.txt") << "inside";
  std::ofstream("outside/file.txt") << "outside";
  fs::create_directory_symlink(fs::absolute("outside"), "linked");
  fs::create_symlink(fs::absolute("outside/file.txt"), "sub/link.txt");
  ASSERT_EQ(mkfifo("sub/pipe", 0600), 0);
  // An absolute path is refused even where it names a file of the folder.
  const std::string absolute = fs::absolute("sub/file.txt").string();
  using E = platform::StationFileError;
  struct Row {
    const char* path;
    int flags;
    E why;
  } rows[] = {
      {"sub/file.txt", O_RDONLY, E::kNone},
      {"./sub//file.txt", O_RDONLY, E::kNone},
      {"sub/none.txt", O_RDONLY, E::kNotFound},
      {"../file.txt", O_RDONLY, E::kOutside},
      {"sub/../sub/file.txt", O_RDONLY, E::kOutside},
      {absolute.c_str(), O_RDONLY, E::kOutside},
      {"", O_RDONLY, E::kOutside},
      {"linked/file.txt", O_RDONLY, E::kLink},
      {"sub/link.txt", O_WRONLY | O_CREAT | O_TRUNC, E::kLink},
      {"sub/pipe", O_RDONLY, E::kNotRegular},
      {"sub/pipe", O_WRONLY | O_CREAT | O_TRUNC, E::kNotRegular},
      {"sub", O_RDONLY, E::kNotRegular},
      {"sub/file.txt/x", O_RDONLY, E::kNotRegular},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    E why = E::kOther;
    const int fd = platform::OpenStationFile(row.path, row.flags, &why);
    EXPECT_EQ(why, row.why);
    EXPECT_EQ(fd >= 0, row.why == E::kNone);
    if (fd >= 0) {
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "handed on blocking";
      close(fd);
    }
  }
  std::ifstream kept("outside/file.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside");
  // Made when missing; a link or a file in its place is no folder.
  E why = E::kOther;
  EXPECT_TRUE(platform::MakeStationFolder("made", &why));
  EXPECT_TRUE(fs::is_directory("made"));
  EXPECT_TRUE(platform::MakeStationFolder("made", &why)) << "already there";
  EXPECT_FALSE(platform::MakeStationFolder("linked", &why));
  EXPECT_EQ(why, E::kLink);
  EXPECT_FALSE(platform::MakeStationFolder("sub/file.txt", &why));
  EXPECT_EQ(why, E::kNotRegular);
  fs::current_path(old);
  fs::remove_all(tmpl);
}

}  // namespace
