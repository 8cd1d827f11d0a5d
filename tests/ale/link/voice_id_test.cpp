#include "ale/voice_id.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/database/ale_database.h"
#include "core/event_ids.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/timer_service.h"
#include "dsp/sound/sound_card.h"
#include "platform/wav_file.h"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit WAV file of n samples at rate.
void WriteWav(const std::string& path, uint32_t rate, size_t n) {
  std::vector<int16_t> pcm(n);
  for (size_t i = 0; i < n; ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(0.3 * double(i)));
  platform::WavWriter w;
  ASSERT_TRUE(w.Open(path, rate)) << w.error();
  ASSERT_TRUE(w.Write(pcm.data(), n));
  w.Close();
}

class VoiceId : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    char tmpl[] = "/tmp/ale_voice_id_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
    SetDefaultConfig();
    TimerService::ClearAll();
    TakeConsoleText();
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path old_, dir_;
};

TEST_F(VoiceId, PlaysTheRecordingAtTheAirRateAndRestartsItsTimer) {
  WriteWav("voice_id.wav", 8000, 8000);  // one second
  const size_t before = PendingVoiceSamples();
  GetConfig()->voice_id = 0;
  SetVoiceIdDue();
  PlayVoiceIdIfDue();
  EXPECT_EQ(PendingVoiceSamples(), before);  // option off: nothing plays
  EXPECT_FALSE(IsVoiceIdDue());
  EXPECT_FALSE(TimerService::IsRunning(EV_VOICE_ID_TIMER));

  GetConfig()->voice_id = 1;
  PlayVoiceIdIfDue();  // not due
  EXPECT_EQ(PendingVoiceSamples(), before);
  SetVoiceIdDue();
  PlayVoiceIdIfDue();
  // 8000 samples at 8 kHz are about 48000 at the air rate (the resampler
  // holds back its filter's tail).
  EXPECT_NEAR(double(PendingVoiceSamples() - before), 48000.0, 500.0);
  EXPECT_TRUE(TimerService::IsRunning(EV_VOICE_ID_TIMER));
  EXPECT_FALSE(IsVoiceIdDue());
}

TEST_F(VoiceId, AMissingRecordingIsSaidAndSendsNothing) {
  GetConfig()->voice_id = 1;
  const size_t before = PendingVoiceSamples();
  SelectChannel(7);
  PlayVoiceId();
  EXPECT_EQ(PendingVoiceSamples(), before);
  // Tagged with the channel, as the station's other lines are.
  EXPECT_NE(TakeConsoleText().find(std::string("][") + ChannelTag(7) + "][VOICE ID NOT SENT: voice_id.wav"),
            std::string::npos);
}

}  // namespace
