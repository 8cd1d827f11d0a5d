// Daily log names, banner, the start-day rule, blocks and the session tail.
#include "core/display/daily_logs.h"

#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/station_clock.h"
#include "capture.h"

namespace fs = std::filesystem;

namespace {

StationClock g_now;
StationClock Now() { return g_now; }

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DailyLogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAleDatabase();
    dir_ = fs::temp_directory_path() /
           ("ale_logs_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    g_now = StationClock{0, 30, 59, 23, 31, 1, 2026};
    SetUtcTimeSource(Now);
    TakeConsoleText();
    TakeDataText();
  }
  void TearDown() override {
    CloseSessionLogs();
    SetUtcTimeSource(nullptr);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  CallOrderCapture out_;
};

TEST_F(DailyLogsTest, NamesBannerAndTheStartDayAfterMidnight) {
  SetLogToDisk(1);
  OpenSessionLogs(dir_.string());
  const std::string banner = "\nSTARTED Jan-31-2026 23:59 Greenich Mean Time\n\n";
  EXPECT_EQ(MainLogPath(), (dir_ / "owlog" / "20260131.ow").string());
  EXPECT_EQ(DataLogPath(), (dir_ / "dalog" / "20260131.da").string());
  EXPECT_EQ(Read(dir_ / "owlog" / "20260131.ow"), banner);
  EXPECT_EQ(Read(dir_ / "dalog" / "20260131.da"), banner);

  g_now = StationClock{0, 5, 0, 0, 1, 2, 2026};  // past midnight UTC
  DisplayPrintf("first\n");
  DisplayPrintf("second\n");
  DisplayPrintAux("data\n");
  ClearConsole();
  DisplayPrintf("third\n");
  ClearConsoleAll();
  EXPECT_FALSE(fs::exists(dir_ / "owlog" / "20260201.ow"));
  // Each block newest first, blocks in the order cleared.
  EXPECT_EQ(Read(dir_ / "owlog" / "20260131.ow"), banner + "second\nfirst\nthird\n");
  EXPECT_EQ(Read(dir_ / "dalog" / "20260131.da"), banner + "data\n");
}

TEST_F(DailyLogsTest, LogToDiskOffCreatesEmptyFilesAndWritesNothing) {
  SetLogToDisk(0);
  OpenSessionLogs(dir_.string());
  DisplayPrintf("not logged\n");
  ClearConsoleAll();
  FlushSessionLogs();
  EXPECT_TRUE(fs::exists(dir_ / "owlog" / "20260131.ow"));
  EXPECT_EQ(Read(dir_ / "owlog" / "20260131.ow"), "");
  EXPECT_EQ(Read(dir_ / "dalog" / "20260131.da"), "");
}

TEST_F(DailyLogsTest, TheSessionTailReachesTheLogAtShutdown) {
  SetLogToDisk(1);
  OpenSessionLogs(dir_.string());
  DisplayPrintf("last words\n");
  DisplayPrintAux("last data\n");
  CloseSessionLogs();
  EXPECT_NE(Read(dir_ / "owlog" / "20260131.ow").find("last words\n"), std::string::npos);
  EXPECT_NE(Read(dir_ / "dalog" / "20260131.da").find("last data\n"), std::string::npos);
  EXPECT_EQ(GetConsoleText(), "");
  CloseSessionLogs();  // nothing written twice
  EXPECT_EQ(Read(dir_ / "owlog" / "20260131.ow").find("last words\n"),
            Read(dir_ / "owlog" / "20260131.ow").rfind("last words\n"));
}

// A client flooding the console once filled the disk through the log until
// SAVE DATABASE failed. While free space is below the reserve kept for
// ALE.DAT (here set above what any disk has) the logs take nothing, one
// line says so, and the log marks the gap once there is room again.
TEST_F(DailyLogsTest, TheLogsKeepTheDiskReserveOfAleDat) {
  SetLogToDisk(1);
  SetLogsWrittenAsPrinted(true);
  OpenSessionLogs(dir_.string());
  const std::string banner = "\nSTARTED Jan-31-2026 23:59 Greenich Mean Time\n\n";
  const uint64_t reserve = DiskReserveBytes();
  SetDiskReserveBytes(UINT64_MAX / 2);
  out_.Take();
  for (int i = 0; i < 1000; ++i) {
    LogPrintedText(false, "flood line\n");
    LogPrintedText(true, "flood data\n");
  }
  const std::string said = out_.Take();
  SetDiskReserveBytes(reserve);
  EXPECT_EQ(Read(dir_ / "owlog" / "20260131.ow"), banner);
  EXPECT_EQ(Read(dir_ / "dalog" / "20260131.da"), banner);
  const std::string line =
      " NOT WRITTEN FOR NOW: FREE DISK SPACE IS BELOW THE RESERVE KEPT FOR ALE.DAT\n";
  EXPECT_EQ(said, "* LOG " + (dir_ / "owlog" / "20260131.ow").string() + line + "* LOG " +
                      (dir_ / "dalog" / "20260131.da").string() + line);
  LogPrintedText(false, "room again\n");
  EXPECT_EQ(Read(dir_ / "owlog" / "20260131.ow"),
            banner + "* LOG TEXT LEFT OUT HERE: FREE DISK SPACE WAS BELOW THE RESERVE KEPT FOR ALE.DAT\nroom again\n");
  SetLogsWrittenAsPrinted(false);
}

// A link planted in the station folder under a log's name or its folder's
// once took the log (fopen "a") wherever it pointed. The log stays closed
// with a line, and nothing outside the folder is touched.
TEST_F(DailyLogsTest, ALogIsNeverWrittenThroughALink) {
  SetLogToDisk(1);
  const fs::path outside = dir_ / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "victim") << "keep";
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> plant;
    const char* line;
  } rows[] = {
      {"owlog a link to a folder elsewhere",
       [&](const fs::path& st) { fs::create_directory_symlink(outside, st / "owlog"); },
       "* CANNOT CREATE LOG FOLDER "},
      {"the day's log a link to a file elsewhere",
       [&](const fs::path& st) {
         fs::create_directories(st / "owlog");
         fs::create_symlink(outside / "victim", st / "owlog" / "20260131.ow");
       },
       "* CANNOT OPEN LOG FILE "},
      {"the day's log a dangling link",
       [&](const fs::path& st) {
         fs::create_directories(st / "owlog");
         fs::create_symlink(outside / "new", st / "owlog" / "20260131.ow");
       },
       "* CANNOT OPEN LOG FILE "},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path station = dir_ / ("st" + std::to_string(n++));
    fs::create_directories(station);
    row.plant(station);
    out_.Take();
    OpenSessionLogs(station.string());
    DisplayPrintf("logged\n");
    ClearConsoleAll();
    CloseSessionLogs();
    const std::string text = out_.Take();
    EXPECT_NE(text.find(row.line + (station / "owlog").string()), std::string::npos) << text;
    EXPECT_NE(text.find("(A SYMBOLIC LINK)"), std::string::npos) << text;
    // The other log is kept as ever.
    EXPECT_NE(Read(station / "dalog" / "20260131.da").find("STARTED"), std::string::npos);
    EXPECT_EQ(Read(outside / "victim"), "keep");
    EXPECT_FALSE(fs::exists(outside / "new"));
    EXPECT_FALSE(fs::exists(outside / "20260131.ow"));
  }
}

TEST_F(DailyLogsTest, AFolderThatCannotBeMadeIsReported) {
  SetLogToDisk(1);
  fs::path blocker = dir_ / "station";
  std::ofstream(blocker) << "a file where the station folder should be";
  OpenSessionLogs(blocker.string());
  EXPECT_EQ(MainLogPath(), "");
  std::string text = out_.Take();
  EXPECT_NE(text.find("* CANNOT CREATE LOG FOLDER " + (blocker / "owlog").string()),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("* CANNOT CREATE LOG FOLDER " + (blocker / "dalog").string()),
            std::string::npos);
  DisplayPrintf("x\n");
  ClearConsole();  // nothing to write to; no harm
}

}  // namespace
