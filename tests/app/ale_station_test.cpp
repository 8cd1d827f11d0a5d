// ale-station end to end: started in an empty station folder it must come up,
// print its banner, and on end of input or a stop signal run the shutdown
// order and exit with 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/database/ale_database.h"

namespace {

class StationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ale_station_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::system(("rm -rf " + dir_).c_str());
  }

  // Starts the station in the folder; stdin from stdin_fd.
  void Launch(int stdin_fd, const char* flag = nullptr) {
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(stdin_fd, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      execl(ALE_STATION_EXE, "ale-station", flag, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // Exit status, or -1 if it did not end within a generous limit.
  int WaitForExit() {
    for (int i = 0; i < 600; ++i) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }
  std::string Output() {
    std::ifstream f(dir_ + "/stdout.txt");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }

  // The configuration word at offset off of the saved ALE.DAT.
  uint32_t ConfigWord(size_t off) {
    std::ifstream f(dir_ + "/ALE.DAT", std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offsetof(AleDatabase, config) + off));
    uint32_t v = 0;
    f.read(reinterpret_cast<char*>(&v), sizeof v);
    return f ? v : 0xFFFFFFFFu;
  }

  std::string dir_;
  pid_t pid_ = -1;
};

TEST_F(StationTest, EndOfInputRunsTheShutdownAndExitsZero) {
  // The port flag changes the settings in memory only; finding it in ALE.DAT
  // afterwards shows that the shutdown order ran as far as the save.
  const uint32_t port = 40000 + static_cast<uint32_t>(getpid()) % 20000;
  const std::string flag = "-P" + std::to_string(port);
  int null_fd = open("/dev/null", O_RDONLY);
  Launch(null_fd, flag.c_str());
  close(null_fd);
  ASSERT_EQ(WaitForExit(), 0);
  const std::string out = Output();
  EXPECT_NE(out.find("[Begin display of current OWN Address Book listing]"), std::string::npos)
      << out;
  EXPECT_NE(out.find("ADD OWN"), std::string::npos) << out;  // no own address yet
  EXPECT_EQ(ConfigWord(offsetof(ConfigBlock, api_port)) & 0xFFFF,
            ((port & 0xFF) << 8) | (port >> 8));
  EXPECT_EQ(ConfigWord(offsetof(ConfigBlock, api_enabled)), 1u);
}

// -P is kept in ALE.DAT: the next start listens on that port without it,
// and each start says so.
TEST_F(StationTest, APortKeptInAleDatIsListenedOnAtTheNextStartAndSaid) {
  const uint32_t port = 40000 + static_cast<uint32_t>(getpid() + 7) % 20000;
  const std::string says = "][TCP/IP INTERFACE LISTENING ON 127.0.0.1 PORT " + std::to_string(port) + "]\n";
  const std::string flag = "-P" + std::to_string(port);
  for (const char* given : {flag.c_str(), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(given ? given : "no -P");
    int null_fd = open("/dev/null", O_RDONLY);
    Launch(null_fd, given);
    close(null_fd);
    ASSERT_EQ(WaitForExit(), 0);
    const std::string out = Output();
    EXPECT_NE(out.find(says), std::string::npos) << out;
  }
}

TEST_F(StationTest, StopSignalRunsTheShutdownAndExitsZero) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  Launch(pipe_fds[0]);
  close(pipe_fds[0]);
  // Wait until it has come up (the banner is printed after start-up).
  for (int i = 0; i < 600 && Output().find("Begin display") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(), 0);
  close(pipe_fds[1]);
  EXPECT_TRUE(Exists("ALE.DAT"));
}

}  // namespace
