// A station folder of its own for each test, a fixed clock for the ageing,
// and a front end that records console lines and message boxes.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/console_capture.h"
#include "core/database/ale_database.h"

// Gives each database test a temporary folder, points the station's database path into it and puts
// g_test_now in place of the clock. TearDown undoes all three. Tests handle raw file images
// through ReadFile and WriteFile, and check operator output through front_, which keeps console
// lines and message box texts. A derived SetUp must call DatabaseTest::SetUp before LoadFresh,
// which deletes and loads whatever file the current path names.
class RecordingFrontEnd : public ConsoleCapture {
 public:
  void MessageBox(const char* text, const char* /*caption*/) override { boxes.push_back(text); }
  std::vector<std::string> boxes;

  bool Printed(const std::string& part) {
    for (const auto& l : Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

inline uint32_t g_test_now = 1700000000;
inline uint32_t TestNow() { return g_test_now; }

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/ale_db_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SetAleDatabasePath(Path());
    // A test may move this global clock; without the reset its value would carry into the next
    // test.
    g_test_now = 1700000000;
    SetDatabaseTimeSource(TestNow);
  }
  void TearDown() override {
    SetDatabaseTimeSource(nullptr);
    SetAleDatabasePath("ALE.DAT");
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& suffix = "") const { return dir_ + "/ALE.DAT" + suffix; }

  static std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  // A fresh station: no file, defaults, loaded.
  void LoadFresh() {
    std::filesystem::remove(Path());
    LoadAleDatabase();
  }

  RecordingFrontEnd front_;
  std::string dir_;
};
