#include "dsp/sound/audio_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/display/display.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
std::string Text(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return std::string(b.begin() + long(at), b.begin() + long(at + n));
}

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rec-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    AudioRecorder::Enable();
    AudioRecorder::SetFolder((dir.string() + "/").c_str());
    AudioRecorder::SetMaxSeconds(30);
    TakeConsoleText();
  }
  void TearDown() override {
    AudioRecorder::Stop();
    AudioRecorder::Disable();
    fs::remove_all(dir);
  }
  void Feed(int samples) {
    std::vector<int16_t> block(210);
    for (int done = 0; done < samples; done += 210) {
      const int n = std::min(210, samples - done);
      for (int i = 0; i < n; ++i) block[i] = int16_t((done + i) * 7);
      AudioRecorder::Append(block.data(), n);
    }
  }
  fs::path dir;
};

TEST_F(RecorderTest, FileLayoutWithAndWithoutTitle) {
  struct Case {
    const char* title;
    size_t list_bytes;  // LIST chunk with header, 0 for none
  };
  const std::string soft = WavFile::kSoftware;
  const size_t isft = 8 + soft.size() + 1 + ((soft.size() + 1) & 1);
  const Case cases[] = {{"", 0}, {"ABC", 12 + 8 + 4 + isft}, {"ABCD", 12 + 8 + 6 + isft}};
  for (const Case& c : cases) {
    AudioRecorder::Start("F1.wav", c.title);
    Feed(1000);
    AudioRecorder::Stop();
    const auto b = ReadAll(dir / "F1.wav");
    ASSERT_EQ(b.size(), 44 + 2000 + c.list_bytes) << c.title;
    EXPECT_EQ(Text(b, 0, 4), "RIFF");
    EXPECT_EQ(Le32(b, 4), b.size() - 8);
    EXPECT_EQ(Text(b, 8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 24), 8000u);
    EXPECT_EQ(Le32(b, 28), 16000u);
    EXPECT_EQ(Text(b, 36, 4), "data");
    EXPECT_EQ(Le32(b, 40), 2000u);
    EXPECT_EQ(b[44 + 2], 7);  // second sample, little-endian
    if (c.list_bytes) {
      EXPECT_EQ(Text(b, 2044, 4), "LIST");
      EXPECT_EQ(Le32(b, 2048), c.list_bytes - 8);
      EXPECT_EQ(Text(b, 2052, 8), "INFOINAM");
      EXPECT_EQ(Le32(b, 2060), std::string(c.title).size() + 1);
      EXPECT_EQ(Text(b, 2064, std::string(c.title).size()), c.title);
    }
  }
}

TEST_F(RecorderTest, StopsWithinOneBlockOfTheMaximum) {
  AudioRecorder::SetMaxSeconds(1);
  AudioRecorder::Start("F2.wav", "T");
  Feed(20000);
  EXPECT_FALSE(AudioRecorder::IsActive());
  const auto b = ReadAll(dir / "F2.wav");
  const uint32_t samples = Le32(b, 40) / 2;
  EXPECT_GT(samples, 8000u);
  EXPECT_LE(samples, 8000u + 210u);
}

TEST_F(RecorderTest, ReadableBySoxAndPythonWave) {
  AudioRecorder::Start("F3.wav", "CHN 01 RECORDING");
  Feed(4000);
  AudioRecorder::Stop();
  const std::string path = (dir / "F3.wav").string();
  if (std::system("command -v python3 >/dev/null") == 0) {
    const std::string py = "python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                           "sys.exit(0 if (w.getnchannels(),w.getsampwidth(),w.getframerate(),w.getnframes())"
                           "==(1,2,8000,4000) else 1)\" " + path;
    EXPECT_EQ(std::system(py.c_str()), 0);
  }
  if (std::system("command -v sox >/dev/null") != 0) GTEST_SKIP() << "sox not installed";
  const std::string sox = "sox --i -s " + path + " | grep -qx 4000";
  EXPECT_EQ(std::system(sox.c_str()), 0);
}

TEST_F(RecorderTest, BadFolderOrNameGivesALineAndRecordsNothing) {
  AudioRecorder::SetFolder((dir.string() + "/missing/").c_str());
  AudioRecorder::Start("F4.wav", "T");
  EXPECT_FALSE(AudioRecorder::IsActive());
  Feed(500);  // audio goes on
  EXPECT_NE(TakeConsoleText().find("RECORDER: UNABLE TO CREATE"), std::string::npos);
  // The recorder folder sits inside the test's own, so that a name that
  // climbs out of it would land where the test can look.
  fs::create_directories(dir / "recorder");
  AudioRecorder::SetFolder((dir.string() + "/recorder/").c_str());
  AudioRecorder::Start("../F5.wav", "T");
  EXPECT_FALSE(AudioRecorder::IsActive());
  EXPECT_FALSE(fs::exists(dir / "F5.wav"));
}

// A link planted under a recording's name once took the samples wherever
// it pointed: the recording is refused with a line, the file elsewhere kept.
TEST_F(RecorderTest, ARecordingIsNeverWrittenThroughALink) {
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "outside" / "victim") << "keep";
  fs::create_symlink(dir / "outside" / "victim", dir / "F7.wav");
  fs::create_symlink(dir / "outside" / "new", dir / "F8.wav");
  AudioRecorder::SetFolder((dir.string() + "/").c_str());
  for (const char* name : {"F7.wav", "F8.wav"}) {
    AudioRecorder::Start(name, "T");
    EXPECT_FALSE(AudioRecorder::IsActive()) << name;
    Feed(500);
    EXPECT_NE(TakeConsoleText().find(std::string("RECORDER: UNABLE TO CREATE ") + dir.string() + "/" + name +
                                     " (A SYMBOLIC LINK)\n"),
              std::string::npos)
        << name;
  }
  std::ifstream f(dir / "outside" / "victim");
  std::string kept;
  f >> kept;
  EXPECT_EQ(kept, "keep");
  EXPECT_FALSE(fs::exists(dir / "outside" / "new"));
}

TEST_F(RecorderTest, FullDiskEndsTheRecordingWithAWholeHeader) {
  if (!fs::exists("/dev/full")) GTEST_SKIP();
  // A file that cannot take writes behaves as a full disk for the samples.
  WavFile w;
  ASSERT_TRUE(w.OpenForWrite((dir / "F6.wav").c_str(), "T"));
  EXPECT_TRUE(w.WriteSamples(std::vector<int16_t>(100, 1).data(), 100));
  w.Close();
  const auto b = ReadAll(dir / "F6.wav");
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(Le32(b, 40), 200u);

  // Through the recorder: the write fails, the line says so once, the recorder stops.
  AudioRecorder::SetFolder("/dev/");
  AudioRecorder::Start("full", "");
  if (!AudioRecorder::IsActive()) GTEST_SKIP() << "cannot open /dev/full";
  Feed(210 * 200);
  EXPECT_FALSE(AudioRecorder::IsActive());
  const std::string text = TakeConsoleText();
  EXPECT_NE(text.find("RECORDER: WRITE FAILED"), std::string::npos);
}

}  // namespace
