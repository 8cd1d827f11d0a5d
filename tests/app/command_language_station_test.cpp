// ale-station driven by a script on standard input: started in an empty
// station folder it prints the command language's texts exactly, runs the
// whole script (posted channel edits included) before it shuts down, and
// writes a database dump with --dump.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/display/reports.h"
#include "station_process.h"

namespace {

class ScriptedStation : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ale_script_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the station in the folder with the script as standard input;
  // returns its exit status (-1 when it did not end in time).
  int Run(const std::string& script, const char* arg1 = nullptr, const char* arg2 = nullptr) {
    const std::string in = dir_ + "/stdin.txt";
    std::ofstream(in) << script;
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      const int in_fd = open("stdin.txt", O_RDONLY);
      const int out_fd = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err_fd = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in_fd, STDIN_FILENO);
      dup2(out_fd, STDOUT_FILENO);
      dup2(err_fd, STDERR_FILENO);
      execl(ALE_STATION_EXE, "ale-station", arg1, arg2, static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 600; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  std::string Read(const std::string& name) {
    std::ifstream f(dir_ + "/" + name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  std::string dir_;
};

TEST_F(ScriptedStation, PrintsTheCommandLanguageTexts) {
  ASSERT_EQ(Run("OPTIONS\nS\nmyaddress\nADD OTHER K1 5\nNET NONE\n"), 0);
  const std::string out = Read("stdout.txt");
  // An error text without a line end is ended before the next line's text.
  // The report reads top-down as printed (the report's own test checks its
  // pieces).
  const std::string expected = PrintedOf(ShowOptions) +
                               "AMBIGUOUS COMMAND -S-\n* MY ADDRESS NOT SET\n"
                               "NOT ENOUGH PARAMETERS\n* UNKNOWN NET ADDRESS NONE\n";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
}

TEST_F(ScriptedStation, RunsTheScriptToItsEndAndDumpsTheStation) {
  const std::string script =
      "ADD OWN HOME\n"
      "ADD OTHER K1ABC\n"
      "ADD NET NET1 HOME K1ABC\n"
      "DTM\n"
      "ADD OWN NOTME\n"
      "+++\n"
      "ADD CHANNEL 7102000\n"
      "ADD CHANNEL 3596000 LSB\n";
  ASSERT_EQ(Run(script), 0);
  const std::string out = Read("stdout.txt");
  EXPECT_NE(out.find("[MMI CHANGE: TEXT ENTRY ENDED]"), std::string::npos) << out;

  ASSERT_EQ(Run("", "--dump", "station.qrg"), 0);
  const std::string dump = Read("station.qrg");
  EXPECT_NE(dump.find("RESET OWN\nADD OWN HOME\n#"), std::string::npos) << dump;
  EXPECT_NE(dump.find("ADD NET NET1 HOME K1ABC \n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("RESET CHANNELS\n"
                      "ADD CHANNEL 7102000 USB 7102000 USB 1 3 HOME 0 0 0 0 0 0\n"
                      "ADD CHANNEL 3596000 LSB 3596000 LSB 1 3 HOME 0 0 0 0 0 0\n"
                      "SCANGROUP 1 "),
            std::string::npos)
      << dump;

  // The dump read back into a new station gives the same dump.
  std::filesystem::remove(dir_ + "/ALE.DAT");
  ASSERT_EQ(Run(dump), 0);
  ASSERT_EQ(Run("", "--dump", "again.qrg"), 0);
  EXPECT_EQ(Read("again.qrg"), dump);

  EXPECT_EQ(Run("", "--dump", "no/such/folder.qrg"), 1);
}

// A folder without ALE.DAT has no database: the dump says so and fails
// rather than writing the defaults as if they were the station, and makes
// no ALE.DAT either.
TEST_F(ScriptedStation, ADumpWithoutADatabaseFailsAndWritesNothing) {
  EXPECT_EQ(Run("", "--dump", "station.qrg"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/station.qrg"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ALE.DAT"));
}

// --dump ALE.DAT once wrote the text dump over the database it dumped.
// Neither ALE.DAT nor its backup is ever the dump, by whatever name.
TEST_F(ScriptedStation, TheDumpNeverReplacesTheDatabaseOrItsBackup) {
  ASSERT_EQ(Run("ADD OWN HOME\nSAVE DATABASE\n"), 0);
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/ALE.DAT.bak"));
  const std::string database = Read("ALE.DAT"), backup = Read("ALE.DAT.bak");
  std::filesystem::create_symlink("ALE.DAT", dir_ + "/link.qrg");
  std::filesystem::create_hard_link(dir_ + "/ALE.DAT.bak", dir_ + "/hard.qrg");
  const std::string names[] = {"ALE.DAT", "./ALE.DAT", dir_ + "/ALE.DAT", "ALE.DAT.bak",
                               "../" + std::filesystem::path(dir_).filename().string() + "/ALE.DAT.bak",
                               "link.qrg", "hard.qrg"};
  for (const std::string& name : names) {
    EXPECT_EQ(Run("", "--dump", name.c_str()), 1) << name;
    EXPECT_NE(Read("stderr.txt").find(" is the station's database or its backup: the dump is not written over it"),
              std::string::npos)
        << name << ": " << Read("stderr.txt");
    EXPECT_EQ(Read("ALE.DAT"), database) << name;
    EXPECT_EQ(Read("ALE.DAT.bak"), backup) << name;
  }
  // No backup yet: the name is still refused, so none is made from a dump.
  std::filesystem::remove(dir_ + "/ALE.DAT.bak");
  std::filesystem::remove(dir_ + "/hard.qrg");
  EXPECT_EQ(Run("", "--dump", "ALE.DAT.bak"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ALE.DAT.bak"));
  EXPECT_EQ(Run("", "--dump", "station.qrg"), 0);
}

}  // namespace
