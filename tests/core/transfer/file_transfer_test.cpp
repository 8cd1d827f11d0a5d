#include "core/transfer/file_transfer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ale/data_message_queues.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/event_queue.h"

namespace fs = std::filesystem;

namespace {

std::string Hex(const std::vector<uint8_t>& b) {
  std::string s;
  char t[4];
  for (size_t i = 0; i < b.size(); ++i) {
    std::snprintf(t, sizeof t, "%s%02X", i ? " " : "", b[i]);
    s += t;
  }
  return s;
}

class FileTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAleDatabase();
    SetDefaultConfig();
    old_ = fs::current_path();
    // The station folder sits inside the test's own, so that a name that
    // climbs out of it lands where the test can look, never in /tmp.
    char tmpl[] = "/tmp/ale_ftp_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    dir_ = root_ / "station";
    fs::create_directories(dir_);
    fs::current_path(dir_);
    fs::create_directories("download");
    TakeConsoleText();
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  void SetKeys(uint8_t seed) {
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 8; ++i) GetConfig()->transfer_keys[k][i] = uint8_t(seed + 17 * k + i);
  }
  fs::path old_, root_, dir_;
};

TEST_F(FileTransfer, PayloadOfATenByteFile) {
  const std::string text = "0123456789";
  const auto p = BuildFileTransferPayload("A.TXT", std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(Hex(p), "00 41 2E 54 58 54 00 30 31 32 33 34 35 36 37 38 39 A3 95");
  EXPECT_TRUE(BuildFileTransferPayload("B", std::vector<uint8_t>(kMaxTransferPayload, 1)).empty());
}

TEST_F(FileTransfer, ReceivedFilesAreSavedInTheDownloadFolderOnly) {
  struct Case {
    const char* name;
    const char* saved;  // nullptr: refused
  };
  const Case cases[] = {{"A.TXT", "download/A.TXT"},
                        {"../../etc/x", "download/x"},
                        {"/etc/passwd", "download/passwd"},
                        {"C:\\TEMP\\Y.BIN", "download/Y.BIN"},
                        {"..", nullptr},
                        {"dir/", nullptr}};
  for (const Case& c : cases) {
    const auto p = BuildFileTransferPayload(c.name, {'h', 'i'});
    TakeConsoleText();
    OnFileTransferMessage(p.data(), int(p.size()));
    const std::string console = TakeConsoleText();
    if (c.saved) {
      std::ifstream f(c.saved);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "hi") << c.name;
      EXPECT_NE(console.find(std::string("[SAVED] ") + c.saved), std::string::npos) << console;
    } else {
      EXPECT_NE(console.find("FTP File open failure"), std::string::npos) << c.name << console;
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "x"));
  EXPECT_FALSE(fs::exists(root_ / "etc"));
}

int g_pipe_reader = -1;

// A new station has no download folder: the first received file makes it.
// A download that is a link or no folder, and a link or a pipe under the
// received name, are refused with a line and a FAIL reply; nothing is
// written outside the station folder and the delivering thread never
// waits on a pipe.
TEST_F(FileTransfer, TheDownloadFolderIsMadeAndNeverLeadsElsewhere) {
  const fs::path outside = dir_.string() + "-outside";
  fs::create_directories(outside);
  struct Row {
    const char* what;
    void (*setup)(const fs::path& outside);
    const char* says;  // nullptr: saved
  } rows[] = {
      {"no download folder yet", [](const fs::path&) { fs::remove_all("download"); }, nullptr},
      {"download a link to a folder elsewhere",
       [](const fs::path& out) {
         fs::remove_all("download");
         fs::create_directory_symlink(out, "download");
       },
       "FTP download is a symbolic link, not a folder of the station"},
      {"download a plain file",
       [](const fs::path&) {
         fs::remove_all("download");
         std::ofstream("download") << "x";
       },
       "FTP download is not a folder"},
      {"the received name a link to a file elsewhere",
       [](const fs::path& out) { fs::create_symlink(out / "A.TXT", "download/A.TXT"); },
       "FTP download/A.TXT is a symbolic link"},
      // A reader holds the pipe open, so a writer that takes it does not
      // block the test but is seen writing into it.
      {"the received name a named pipe",
       [](const fs::path&) {
         ASSERT_EQ(mkfifo("download/A.TXT", 0600), 0);
         g_pipe_reader = open("download/A.TXT", O_RDONLY | O_NONBLOCK);
       },
       "FTP download/A.TXT is not a regular file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all("download");
    fs::create_directories("download");
    std::ofstream(outside / "A.TXT") << "keep";
    row.setup(outside);
    const auto p = BuildFileTransferPayload("A.TXT", {'h', 'i'});
    TakeConsoleText();
    OnFileTransferMessage(p.data(), int(p.size()));
    const std::string console = TakeConsoleText();
    std::ifstream kept(outside / "A.TXT");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    if (row.says == nullptr) {
      std::ifstream f("download/A.TXT");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "hi");
      EXPECT_NE(console.find("[SAVED] download/A.TXT"), std::string::npos) << console;
    } else {
      EXPECT_NE(console.find(row.says), std::string::npos) << console;
      EXPECT_NE(console.find("FTP File open failure"), std::string::npos) << console;
    }
    fs::remove_all("download");
    if (g_pipe_reader >= 0) close(g_pipe_reader);
    g_pipe_reader = -1;
  }
  fs::remove_all(outside);
}

TEST_F(FileTransfer, DamagedPayloadsAreRefused) {
  auto p = BuildFileTransferPayload("A.TXT", {'1', '2', '3'});
  p[8] ^= 1;
  OnFileTransferMessage(p.data(), int(p.size()));
  EXPECT_NE(TakeConsoleText().find("FTP CRC failure"), std::string::npos);
  EXPECT_FALSE(fs::exists("download/A.TXT"));
  // Short, without a NUL, or nothing after the name: no read past the end.
  const std::vector<std::vector<uint8_t>> junk = {{0}, {0, 'A'}, {0, 'A', 'B', 'C', 'D'}, {0, 'A', 0}};
  for (const auto& j : junk) OnFileTransferMessage(j.data(), int(j.size()));
  EXPECT_TRUE(fs::is_empty("download"));
}

TEST_F(FileTransfer, EncipheredPayloadArrivesTheSame) {
  GetConfig()->secure_ftp = 1;
  SetKeys(3);
  auto p = BuildFileTransferPayload("S.BIN", {1, 2, 3, 4, 5, 250});
  const auto plain = p;
  EncryptTransferPayload(p.data() + 1, p.size() - 1);
  EXPECT_NE(p, plain);
  EXPECT_EQ(p[0], 0);  // the PID stays in clear
  OnFileTransferMessage(p.data(), int(p.size()));
  std::ifstream f("download/S.BIN", std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {}), std::vector<uint8_t>({1, 2, 3, 4, 5, 250}));
  // Another key at the receiver: a CRC failure, nothing saved.
  auto q = BuildFileTransferPayload("T.BIN", {9, 9});
  EncryptTransferPayload(q.data() + 1, q.size() - 1);
  SetKeys(4);
  TakeConsoleText();
  OnFileTransferMessage(q.data(), int(q.size()));
  EXPECT_NE(TakeConsoleText().find("FTP CRC failure"), std::string::npos);
  EXPECT_FALSE(fs::exists("download/T.BIN"));
  GetConfig()->secure_ftp = 0;
}

TEST_F(FileTransfer, ZeroKeysWithSecureTransferAreRefused) {
  GetConfig()->secure_ftp = 1;
  std::memset(GetConfig()->transfer_keys, 0, sizeof GetConfig()->transfer_keys);
  std::ofstream("F.TXT") << "x";
  std::vector<uint8_t> path = {'F', '.', 'T', 'X', 'T', 0};
  EventRecord* r = NewEventRecord(path.size());
  std::memcpy(r->data, path.data(), path.size());
  r->length = uint32_t(path.size());
  r->count = 0;
  SendFile(r);
  FreeEventRecord(r);
  EXPECT_NE(TakeConsoleText().find("transfer keys are not set"), std::string::npos);
  GetConfig()->secure_ftp = 0;
  // An unknown destination is refused with a line.
  SetTransferDestination("NOBODY");
  EXPECT_EQ(QueueFileTransfer(), 0);
  EXPECT_NE(TakeConsoleText().find("not a known station"), std::string::npos);
}

}  // namespace
