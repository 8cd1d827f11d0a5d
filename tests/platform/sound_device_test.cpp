// The sound device layer: buffers come back in order with one notice each,
// capture fills across buffers, stop/reset/close hand everything back, the
// file back end reads and writes WAV at the real rate, and the simulated
// back end speaks the simulator's frame protocol.
#include "platform/sound_device.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound_sim_protocol.h"
#include "platform/wav_file.h"

namespace {

using platform::WaveHeader;

// Collects done-notices from the callback thread.
struct Notices {
  std::mutex m;
  std::vector<WaveHeader*> headers;
  size_t Count() {
    std::lock_guard<std::mutex> l(m);
    return headers.size();
  }
  std::vector<WaveHeader*> Take() {
    std::lock_guard<std::mutex> l(m);
    return headers;
  }
};

void OnIn(platform::WaveIn*, platform::WaveMessage msg, void* inst, WaveHeader* h) {
  EXPECT_EQ(msg, platform::WaveMessage::kInData);
  auto* n = static_cast<Notices*>(inst);
  std::lock_guard<std::mutex> l(n->m);
  n->headers.push_back(h);
}

void OnOut(platform::WaveOut*, platform::WaveMessage msg, void* inst, WaveHeader* h) {
  EXPECT_EQ(msg, platform::WaveMessage::kOutDone);
  auto* n = static_cast<Notices*>(inst);
  std::lock_guard<std::mutex> l(n->m);
  n->headers.push_back(h);
}

struct Buffer {
  std::vector<int16_t> samples;
  WaveHeader h;
  explicit Buffer(size_t n) : samples(n) {
    h.data = reinterpret_cast<char*>(samples.data());
    h.buffer_length = static_cast<uint32_t>(n * 2);
  }
};

bool WaitFor(const std::function<bool()>& cond, double seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class ManualDevice : public ::testing::Test {
 protected:
  void SetUp() override { platform::manual_sound::Install(); }
  void TearDown() override { platform::manual_sound::Uninstall(); }
};

TEST_F(ManualDevice, CaptureFillsBuffersInOrderAcrossBoundaries) {
  Notices n;
  platform::WaveIn* in = nullptr;
  ASSERT_EQ(platform::WaveInOpen(&in, -1, {}, OnIn, &n), platform::kWaveOk);
  Buffer a(100), b(100), c(100);
  for (Buffer* x : {&a, &b, &c}) {
    ASSERT_EQ(platform::WaveInPrepareHeader(in, &x->h), 0);
    ASSERT_EQ(platform::WaveInAddBuffer(in, &x->h), 0);
  }
  std::vector<int16_t> s(250);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i);
  EXPECT_EQ(platform::manual_sound::Capture(s.data(), 10), 0u) << "not started yet";
  ASSERT_EQ(platform::WaveInStart(in), 0);
  EXPECT_EQ(platform::manual_sound::Capture(s.data(), 250), 250u);
  EXPECT_EQ(n.Take(), (std::vector<WaveHeader*>{&a.h, &b.h}));
  EXPECT_EQ(a.samples[99], 99);
  EXPECT_EQ(b.samples[0], 100);
  EXPECT_EQ(c.samples[49], 249);
  EXPECT_TRUE(a.h.flags & platform::kWhdrDone);
  EXPECT_FALSE(a.h.flags & platform::kWhdrInQueue);
  // Stop hands back the partly filled buffer with what it holds.
  ASSERT_EQ(platform::WaveInStop(in), 0);
  ASSERT_EQ(n.Count(), 3u);
  EXPECT_EQ(c.h.bytes_recorded, 100u);
  // Capture with no buffer queued is lost, not an error.
  ASSERT_EQ(platform::WaveInStart(in), 0);
  EXPECT_EQ(platform::manual_sound::Capture(s.data(), 10), 0u);
  EXPECT_EQ(platform::WaveInClose(in), 0);
  EXPECT_FALSE(platform::manual_sound::IsInputOpen());
}

TEST_F(ManualDevice, PlaybackInOrderSilenceWhenEmptyResetHandsBackAll) {
  Notices n;
  platform::WaveOut* out = nullptr;
  platform::manual_sound::SetDeviceCount(4);
  ASSERT_EQ(platform::WaveOutOpen(&out, 3, {}, OnOut, &n), platform::kWaveOk);
  Buffer a(4), b(6), c(8);
  for (size_t i = 0; i < 4; ++i) a.samples[i] = static_cast<int16_t>(1 + i);
  for (size_t i = 0; i < 6; ++i) b.samples[i] = static_cast<int16_t>(11 + i);
  EXPECT_EQ(platform::WaveOutWrite(out, &a.h), platform::kWaveUnprepared);
  for (Buffer* x : {&a, &b, &c}) ASSERT_EQ(platform::WaveOutPrepareHeader(out, &x->h), 0);
  ASSERT_EQ(platform::WaveOutWrite(out, &a.h), 0);
  ASSERT_EQ(platform::WaveOutWrite(out, &b.h), 0);
  EXPECT_EQ(platform::WaveOutUnprepareHeader(out, &a.h), 33) << "queued buffer";
  int16_t played[12];
  EXPECT_EQ(platform::manual_sound::Play(played, 12), 10u);
  const int16_t want[12] = {1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 0, 0};
  EXPECT_EQ(std::memcmp(played, want, sizeof want), 0);
  EXPECT_EQ(n.Take(), (std::vector<WaveHeader*>{&a.h, &b.h}));
  // Paused: silence, nothing consumed.
  ASSERT_EQ(platform::WaveOutWrite(out, &c.h), 0);
  ASSERT_EQ(platform::WaveOutPause(out), 0);
  EXPECT_EQ(platform::manual_sound::Play(played, 12), 0u);
  EXPECT_EQ(platform::manual_sound::QueuedOutputBuffers(), 1u);
  ASSERT_EQ(platform::WaveOutReset(out), 0);
  EXPECT_EQ(n.Count(), 3u);
  EXPECT_EQ(platform::manual_sound::QueuedOutputBuffers(), 0u);
  // Keying reaches the back end.
  platform::WaveOutSetKeyed(out, true);
  EXPECT_TRUE(platform::manual_sound::IsKeyed());
  EXPECT_EQ(platform::WaveOutClose(out), 0);
  EXPECT_FALSE(platform::manual_sound::IsKeyed());
}

TEST_F(ManualDevice, CloseHandsBackQueuedBuffersAndOpenResultsAreReported) {
  Notices n;
  platform::WaveIn* in = nullptr;
  ASSERT_EQ(platform::WaveInOpen(&in, -1, {}, OnIn, &n), 0);
  platform::WaveIn* second = nullptr;
  EXPECT_EQ(platform::WaveInOpen(&second, -1, {}, OnIn, &n), platform::kWaveAllocated);
  Buffer a(10), b(10);
  for (Buffer* x : {&a, &b}) {
    platform::WaveInPrepareHeader(in, &x->h);
    platform::WaveInAddBuffer(in, &x->h);
  }
  platform::WaveInClose(in);
  EXPECT_EQ(n.Take(), (std::vector<WaveHeader*>{&a.h, &b.h}));

  platform::manual_sound::SetOpenResult(false, platform::kWaveBadDeviceId);
  platform::WaveOut* out = nullptr;
  EXPECT_EQ(platform::WaveOutOpen(&out, 5, {}, OnOut, &n), platform::kWaveBadDeviceId);
  EXPECT_EQ(out, nullptr);
  platform::WaveFormat stereo;
  stereo.channels = 2;
  EXPECT_EQ(platform::WaveInOpen(&in, -1, stereo, OnIn, &n), platform::kWaveBadFormat);
}

// ---------------------------------------------------------------------------

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

std::string TempPath(const std::string& leaf) {
  return (std::filesystem::temp_directory_path() /
          ("ale_sound_" + std::to_string(getpid()) + "_" + leaf))
      .string();
}

// An 8 kHz file comes in as 48 kHz at the real rate: the same tone, the
// same level, then silence; playback goes to the output file.
TEST(FileBackEnd, CapturesResampledFileThenSilenceAndWritesPlayback) {
  const std::string in_path = TempPath("in.wav"), out_path = TempPath("out.wav");
  {
    platform::WavWriter w;
    ASSERT_TRUE(w.Open(in_path, 8000));
    std::vector<float> tone(2000);  // 250 ms of 1 kHz
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * M_PI * 1000 * i / 8000.0);
    w.WriteFloat(tone.data(), tone.size());
  }
  ScopedEnv env("ALE_AUDIO", "file:" + in_path + "," + out_path);
  Notices ni, no;
  platform::WaveIn* in = nullptr;
  platform::WaveOut* out = nullptr;
  ASSERT_EQ(platform::WaveInOpen(&in, 7, {}, OnIn, &ni), 0);
  ASSERT_EQ(platform::WaveOutOpen(&out, 7, {}, OnOut, &no), 0);
  std::vector<std::unique_ptr<Buffer>> bufs;
  for (int i = 0; i < 20; ++i) {  // 20 x 1260 samples = 525 ms
    bufs.push_back(std::make_unique<Buffer>(1260));
    platform::WaveInPrepareHeader(in, &bufs.back()->h);
    platform::WaveInAddBuffer(in, &bufs.back()->h);
  }
  Buffer play(4800);
  for (size_t i = 0; i < play.samples.size(); ++i) play.samples[i] = static_cast<int16_t>(i % 100);
  platform::WaveOutPrepareHeader(out, &play.h);
  platform::WaveOutWrite(out, &play.h);
  platform::WaveInStart(in);
  ASSERT_TRUE(WaitFor([&] { return ni.Count() == 20 && no.Count() == 1; }));
  platform::WaveInClose(in);
  platform::WaveOutClose(out);

  std::vector<int16_t> got;
  for (auto& b : bufs) got.insert(got.end(), b->samples.begin(), b->samples.end());
  // 1 kHz at 48 kHz: compare with the ideal tone at the best-fitting phase
  // over the middle of the file.
  double best = 1e9;
  for (int lag = 0; lag < 96; ++lag) {
    double err = 0;
    for (size_t i = 2400; i < 9600; ++i) {
      const double want = 0.5 * 32767 * std::sin(2 * M_PI * 1000 * (double(i) - lag) / 48000.0);
      err = std::max(err, std::fabs(got[i] - want));
    }
    best = std::min(best, err);
  }
  EXPECT_LT(best, 100.0) << "resampled tone differs";
  for (size_t i = 12500; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "silence after the end, at " << i;

  platform::WavReader r;
  ASSERT_TRUE(r.Open(out_path)) << r.error();
  EXPECT_EQ(r.sample_rate(), 48000u);
  EXPECT_GE(r.frames(), 4800u);
  std::vector<float> back(100);
  ASSERT_EQ(r.Read(back.data(), 100), 100u);
  EXPECT_NEAR(back[57] * 32768, 57, 0.5);
  std::filesystem::remove(in_path);
  std::filesystem::remove(out_path);
}

TEST(FileBackEnd, MissingCaptureFileFailsTheOpen) {
  ScopedEnv env("ALE_AUDIO", "file:/nonexistent/none.wav");
  Notices n;
  platform::WaveIn* in = nullptr;
  EXPECT_EQ(platform::WaveInOpen(&in, -1, {}, OnIn, &n), platform::kWaveNoDriver);
  ScopedEnv bad("ALE_AUDIO", "speakers");
  EXPECT_EQ(platform::WaveInOpen(&in, -1, {}, OnIn, &n), platform::kWaveNoDriver);
}

// A fake simulator: sends one frame of heard samples and expects a frame of
// the same length back, and sees the key frames.
TEST(SimBackEnd, AnswersEachHeardFrameWithPlaybackAndSendsKeying) {
  const std::string path = TempPath("sim.sock");
  ::unlink(path.c_str());
  const int ls = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(ls, 1), 0);

  ScopedEnv env("ALE_AUDIO", "sim:" + path);
  Notices ni, no;
  platform::WaveIn* in = nullptr;
  platform::WaveOut* out = nullptr;
  ASSERT_EQ(platform::WaveInOpen(&in, -1, {}, OnIn, &ni), 0);
  ASSERT_EQ(platform::WaveOutOpen(&out, -1, {}, OnOut, &no), 0);
  const int fd = ::accept(ls, nullptr, nullptr);
  ASSERT_GE(fd, 0);
  Buffer cap(480), play(300);
  for (size_t i = 0; i < 300; ++i) play.samples[i] = static_cast<int16_t>(1000 + i);
  platform::WaveInPrepareHeader(in, &cap.h);
  platform::WaveInAddBuffer(in, &cap.h);
  platform::WaveInStart(in);
  platform::WaveOutPrepareHeader(out, &play.h);
  platform::WaveOutWrite(out, &play.h);
  platform::WaveOutSetKeyed(out, true);

  auto read_all = [&](void* p, size_t n) {
    char* c = static_cast<char*>(p);
    while (n) {
      const ssize_t r = ::recv(fd, c, n, 0);
      if (r <= 0) return false;
      c += r, n -= static_cast<size_t>(r);
    }
    return true;
  };
  platform::SimFrameHeader h;
  ASSERT_TRUE(read_all(&h, sizeof h));
  EXPECT_EQ(h.type, platform::kSimKey);
  EXPECT_EQ(h.count, 1u);

  std::vector<int16_t> heard(480);
  for (size_t i = 0; i < 480; ++i) heard[i] = static_cast<int16_t>(-static_cast<int>(i));
  const platform::SimFrameHeader fh{platform::kSimAudio, 480};
  ASSERT_EQ(::send(fd, &fh, sizeof fh, 0), static_cast<ssize_t>(sizeof fh));
  ASSERT_EQ(::send(fd, heard.data(), 960, 0), 960);
  ASSERT_TRUE(read_all(&h, sizeof h));
  ASSERT_EQ(h.type, platform::kSimAudio);
  ASSERT_EQ(h.count, 480u);
  std::vector<int16_t> back(480);
  ASSERT_TRUE(read_all(back.data(), 960));
  EXPECT_EQ(back[0], 1000);
  EXPECT_EQ(back[299], 1299);
  EXPECT_EQ(back[300], 0);
  ASSERT_TRUE(WaitFor([&] { return ni.Count() == 1 && no.Count() == 1; }));
  EXPECT_EQ(cap.samples[479], -479);

  platform::WaveOutClose(out);
  ASSERT_TRUE(read_all(&h, sizeof h));
  EXPECT_EQ(h.type, platform::kSimKey);
  EXPECT_EQ(h.count, 0u) << "closing the output unkeys";
  platform::WaveInClose(in);
  char c;
  EXPECT_EQ(::recv(fd, &c, 1, 0), 0) << "connection closed with the last device";
  ::close(fd);
  ::close(ls);
  ::unlink(path.c_str());
}

TEST(SimBackEnd, NoSimulatorFailsTheOpen) {
  ScopedEnv env("ALE_AUDIO", "sim:" + TempPath("nobody.sock"));
  Notices n;
  platform::WaveOut* out = nullptr;
  EXPECT_EQ(platform::WaveOutOpen(&out, -1, {}, OnOut, &n), platform::kWaveNoDriver);
}

}  // namespace
