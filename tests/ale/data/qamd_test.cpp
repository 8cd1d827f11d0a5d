// QAMD codes: decoded texts with their separators, the dictionaries, and
// the words of a section.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ale/frame_builders.h"
#include "ale/qamd_codec.h"
#include "core/display/display.h"
#include "fixtures/returns_at_once.h"

namespace {

std::string Decode(const std::vector<uint8_t>& codes) {
  static char out[kQamdDecodedMax];
  return DecodeQamdText(codes.data(), out, static_cast<int>(codes.size()));
}

class Qamd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qamd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    LoadDictionaries();
  }
  std::filesystem::path dir_, old_;
};

TEST_F(Qamd, CodeStringsDecodeWithTheirSeparators) {
  {
    std::ofstream d1("dict1.txt");
    d1 << "FIRST LINE\r\nSECOND\n";
  }
  LoadDictionaries();
  const std::pair<std::vector<uint8_t>, std::string> cases[] = {
      {{2, 24, 21}, "A THE SOUTH"},
      {{24, 46}, "THE."},                 // no blank before a full stop
      {{'X', 24}, "X THE"},               // a letter then a word
      {{'A', 'B', 'C'}, "ABC"},           // characters run together
      {{100}, "{1.100}"},                 // empty dictionary line
      {{0, 96}, "FIRST LINE"},            // dictionary 1, line 0
      {{0, 97}, "SECOND"},
      {{1, 96}, "{2.96}"},                // dictionary 2 not loaded
      {{24 + 128, 21 + 128}, "THE SOUTH"},  // the parser's stored form
      {{}, ""},
  };
  for (const auto& [codes, text] : cases) EXPECT_EQ(Decode(codes), text);
}

TEST_F(Qamd, DictionaryFilesLoadTheirFirst32LinesOf79Characters) {
  {
    std::ofstream d2("dict2.txt");
    d2 << std::string(100, 'L') << "\n";
    for (int i = 1; i < 40; ++i) d2 << "LINE" << i << "\n";
  }
  LoadDictionaries();
  EXPECT_EQ(std::string(GetQamdDictionaryLine(2, 0)), std::string(79, 'L'));
  EXPECT_EQ(std::string(GetQamdDictionaryLine(2, 1)), std::string(21, 'L'));
  EXPECT_EQ(std::string(GetQamdDictionaryLine(2, 2)), "LINE1");
  EXPECT_EQ(std::string(GetQamdDictionaryLine(2, 31)), "LINE30");
  EXPECT_EQ(std::string(GetQamdDictionaryLine(1, 0)), "");  // no dict1.txt
  EXPECT_EQ(std::string(GetQamdDictionaryLine(2, 32)), "");
}

// A named pipe planted as dict1.txt once held the start-up for ever (and
// the station then ignored SIGTERM). A table that is no regular file is
// refused at once with a line; a link to a regular one is read.
TEST_F(Qamd, ADictionaryThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo("dict1.txt", 0644), 0);
  std::filesystem::create_directory("dict2.txt");
  TakeConsoleText();
  EXPECT_TRUE(ReturnsAtOnce(LoadDictionaries, "dict1.txt"));
  const std::string console = TakeConsoleText();
  EXPECT_NE(console.find("* dict1.txt IS NOT A REGULAR FILE: NOT READ\n"), std::string::npos) << console;
  EXPECT_NE(console.find("* dict2.txt IS NOT A REGULAR FILE: NOT READ\n"), std::string::npos) << console;
  EXPECT_EQ(std::string(GetQamdDictionaryLine(1, 0)), "");
  std::filesystem::remove("dict1.txt");
  std::ofstream("words.txt") << "LINKED\n";
  std::filesystem::create_symlink("words.txt", "dict1.txt");
  LoadDictionaries();
  EXPECT_EQ(std::string(GetQamdDictionaryLine(1, 0)), "LINKED");
}

TEST_F(Qamd, SectionWords) {
  auto p = [](uint32_t pre, int a, int b, int c) { return MakeWord(pre, a, b, c); };
  const std::pair<std::vector<uint8_t>, std::vector<uint32_t>> cases[] = {
      {{11, 12, 13, 14, 15, 16},
       {p(kPreambleCmd, 0, 11, 12), p(kPreambleData, 13, 14, 15), p(kPreambleRep, 16, 32, 32)}},
      {{11}, {p(kPreambleCmd, 0, 11, 32)}},
      {{200, 201}, {p(kPreambleCmd, 0, 200 & 127, 201 & 127)}},
  };
  for (const auto& [codes, words] : cases) {
    uint32_t out[kMaxSectionWords];
    const int n = BuildQamdWordList(codes.data(), static_cast<int>(codes.size()), out);
    std::vector<uint32_t> got;
    for (int i = 0; i < n; ++i) got.push_back(out[i] & 0xFFFFFF);
    EXPECT_EQ(got, words);
  }
  // Nothing to say, or more than a section holds: no words.
  uint32_t out[kMaxSectionWords];
  const std::vector<uint8_t> many(91, 40);
  EXPECT_EQ(BuildQamdWordList(many.data(), 0, out), 0);
  EXPECT_EQ(BuildQamdWordList(many.data(), 91, out), 0);
}

}  // namespace
