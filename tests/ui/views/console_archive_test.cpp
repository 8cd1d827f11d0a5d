// Saved console texts: the length prefix forms of the archive, a round trip,
// and files that are not saved console texts.
#include "ui/views/console_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class ConsoleArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ale_archive_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) { return (dir_ / name).string(); }
  std::string Bytes(const char* name) {
    std::ifstream f(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  fs::path dir_;
};

TEST_F(ConsoleArchive, LengthPrefixFormsAndRoundTrip) {
  struct Case {
    size_t length;
    std::string prefix;
  } cases[] = {
      {0, std::string("\x00", 1)},
      {254, "\xFE"},
      {255, std::string("\xFF\xFF\x00", 3)},
      {0xFFFD, "\xFF\xFD\xFF"},
      {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
      {100000, std::string("\xFF\xFF\xFF\xA0\x86\x01\x00", 7)},
  };
  for (const Case& c : cases) {
    std::string text(c.length, 'a');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(WriteConsoleArchive(Path("c.txt"), text));
    const std::string bytes = Bytes("c.txt");
    EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix) << c.length;
    EXPECT_EQ(bytes.size(), c.prefix.size() + c.length);
    std::string back = "old", error;
    ASSERT_TRUE(ReadConsoleArchive(Path("c.txt"), &back, &error)) << error;
    EXPECT_EQ(back, text);
  }
}

TEST_F(ConsoleArchive, FilesThatAreNotSavedTextsAreRefusedAndChangeNothing) {
  const std::string files[] = {
      "",                                   // empty
      "\x05" "abc",                         // shorter than its length
      "\x02" "abc",                         // bytes after the text
      std::string("\xFF\xFE\xFF\x02", 4),   // a wide-character text
      "\xFF\x01",                           // cut inside the length
      "plain text, not an archive\n",
  };
  for (const std::string& f : files) {
    std::ofstream(Path("bad"), std::ios::binary) << f;
    std::string text = "kept", error;
    EXPECT_FALSE(ReadConsoleArchive(Path("bad"), &text, &error)) << f;
    EXPECT_EQ(text, "kept");
    EXPECT_NE(error.find("not a saved console text"), std::string::npos) << error;
  }
  std::string text = "kept", error;
  EXPECT_FALSE(ReadConsoleArchive(Path("missing"), &text, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WriteConsoleArchive((dir_ / "no" / "such" / "dir").string(), "x"));
}

// A link planted at the temporary name beside the saved file once took the
// text wherever it pointed: it is replaced, never followed.
TEST_F(ConsoleArchive, ASaveNeverWritesThroughALinkAtTheTemporaryName) {
  std::ofstream(Path("victim")) << "keep";
  fs::create_symlink(Path("victim"), Path("c.txt.tmp"));
  ASSERT_TRUE(WriteConsoleArchive(Path("c.txt"), "text"));
  EXPECT_EQ(Bytes("victim"), "keep");
  std::string back, error;
  ASSERT_TRUE(ReadConsoleArchive(Path("c.txt"), &back, &error)) << error;
  EXPECT_EQ(back, "text");
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("c.txt.tmp"))));
}

}  // namespace
