// Voice identification: reading and resampling the recording, its timer.
#include "ale/voice_id.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "core/event_ids.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/timer_service.h"
#include "dsp/sound/sound_card.h"
#include "platform/resampler.h"
#include "platform/wav_file.h"

namespace {

std::atomic<bool> g_due{false};

constexpr double kAirRate = 48000.0;

// The recording at the engine's rate, keyed as the operator's own
// transmission when manual; a line and false when it cannot be read.
bool Play(bool manual) {
  platform::WavReader reader;
  if (!reader.Open("voice_id.wav")) {
    DisplayPrintf("[%s][%s][VOICE ID NOT SENT: voice_id.wav %s]\n", TimeStamp(), ChannelTag(GetCurrentChannel()),
                  reader.error().c_str());
    return false;
  }
  platform::Resampler resampler(reader.sample_rate(), kAirRate);
  const size_t max_in = static_cast<size_t>(reader.sample_rate()) * kVoiceIdMaxSeconds;
  std::vector<float> in(4096), out;
  size_t read_total = 0;
  for (size_t n; read_total < max_in && (n = reader.Read(in.data(), in.size())) > 0; read_total += n) {
    resampler.Push(in.data(), n);
    std::vector<float> piece(resampler.Available());
    piece.resize(resampler.Pull(piece.data(), piece.size()));
    out.insert(out.end(), piece.begin(), piece.end());
  }
  std::vector<int16_t> pcm(out.size());
  for (size_t i = 0; i < out.size(); ++i) pcm[i] = FloatToPcm16(out[i]);
  if (!pcm.empty() && !QueueVoiceSamples(pcm.data(), pcm.size(), manual)) {
    DisplayPrintf("[%s][%s][VOICE ID NOT SENT: the sound output is not taking it]\n", TimeStamp(),
                  ChannelTag(GetCurrentChannel()));
    return false;
  }
  return !pcm.empty();
}

}  // namespace

void SetVoiceIdDue() { g_due = true; }
bool IsVoiceIdDue() { return g_due; }

void PlayVoiceId() {
  if (IsVoiceIdEnabled()) {
    Play(false);
    TimerService::StartOneShot(EV_VOICE_ID_TIMER, 600000);
  }
  g_due = false;
}

void PlayVoiceIdIfDue() {
  if (g_due) PlayVoiceId();
}

// Keyed as Push to Talk is, outside the ALE keying.
void PlayVoiceIdManually() { Play(true); }
