#include "tools/alesig/station_rx.h"

#include <algorithm>
#include <cstring>

#include "ale/dtm_messages.h"
#include "ale/frame_builders.h"
#include "ale/frame_composition.h"
#include "ale/protocol_trace.h"
#include "ale/rx_frame_handler.h"
#include "ale/rx_frame_parser.h"
#include "ale/word_acquisition.h"
#include "ale/word_coding.h"
#include "core/database/ale_database.h"
#include "core/display/display.h"
#include "dsp/tones/tone_detector.h"
#include "dsp/tones/tone_transmitter.h"
#include "tools/alesig/air_path.h"
#include "tools/channel/hf_channel.h"

namespace alesig {

namespace {

std::vector<uint32_t> g_sent_words;
void RecordTxWord(uint32_t w) { g_sent_words.push_back(w); }

RxRun* g_run = nullptr;
const RxHooks* g_hooks = nullptr;
size_t g_position = 0;

void WatchRxEvent(EventId event, int target) {
  if (g_run == nullptr) return;
  RxReport r{event, target, 0, {}, {}, {}};
  if (target == 1 || event == EV_FRAME_FOR_ME || event == EV_RX_THIS_WAS_SOUND || event == EV_RX_THIS_IS_SOUND) {
    r.call_type = GetRxCallType();
    r.caller = GetRxCallerAddress();
    r.matched = GetMatchedName();
    r.heard = GetHeardAddressText();
  }
  g_run->reports.push_back(r);
  if (g_hooks != nullptr && g_hooks->event) g_hooks->event(event, target);
}

}  // namespace

void SetUpStationRx(const std::vector<std::string>& others) {
  ResetAleDatabase();
  ClearChannels();
  ClearOwnAddresses();
  ChannelRecord c{};
  c.number = 1;
  c.used = 1;
  c.permission = 3;
  c.groups = 1;  // scan group 0 only: a scan list of one channel
  c.rx_frequency = 7000000;
  c.tx_frequency = 7000000;
  c.own_address = 0;
  StoreChannelRecord(&c);
  SetCurrentGroup(0);
  SelectChannel(1);
  for (const std::string& name : others) AddOtherAddress(name.c_str(), 0, 2048, 1045);
  InitWordModem(20, 2000);
  InitFrameComposer();
  BuildToneTable();
  BuildAqcBurst(AqcBurstTable);
}

void SetStationOwnAddress(const std::string& name) {
  const OwnAddressRecord* current = GetOwnAddressRecord(0);
  if (current != nullptr && current->used && name == current->name) return;
  ClearOwnAddresses();
  OwnAddressRecord r{};
  strncpy(r.name, name.c_str(), sizeof r.name - 1);
  AddOwnAddress(&r);
}

ComposedFrame ComposeFrame(void (*composer)(), const std::string& to, const std::string& from) {
  g_sent_words.clear();
  SetTxWordObserver(RecordTxWord);
  SetCallAddress(to.c_str());
  SetFrameOwnAddress(from.c_str());
  SetFrameEndTis();
  composer();
  ComposedFrame f{to, from, {}, {}, {}, 0};
  std::vector<uint8_t> symbols;
  while (GetTxSymbolStatus() == kTxSending) symbols.push_back(NextTxSymbol());
  SetTxWordObserver(nullptr);
  for (uint32_t w : g_sent_words) {
    f.words.push_back(w & 0xFFFFFF);
    const uint32_t kind = WordKind(w);
    if (!f.proper.empty() || (kind != kKindScanA && kind != kKindScanB)) f.proper.push_back(w & 0xFFFFFF);
  }
  f.audio = SymbolAudio(symbols);
  f.power = hfsim::MeanPower(f.audio.data(), f.audio.size());
  return f;
}

RxRun ReceiveAudio(const std::vector<int16_t>& pcm, const std::set<uint32_t>& sent, const RxHooks* hooks) {
  // Each run as on a new detector: a sample phase or ring position left by
  // the previous run would make runs depend on each other.
  StartToneDetectorFresh();
  InitToneDetector();  // the voice detector too
  ResetWordSync();        // a run that ended inside a frame leaves it set
  ResetWordAcquisition();
  while (PopModemEvent() != nullptr) {
  }
  RestartRxParser();  // nothing of an earlier run's frames is remembered
  RxRun run;
  g_run = &run;
  g_hooks = hooks;
  SetRxEventObserver(WatchRxEvent);
  for (size_t i = 0; i < pcm.size(); i += ToneDetector::kBlockSamples) {
    g_position = i;
    DetectTones(pcm.data() + i, static_cast<int>(std::min<size_t>(ToneDetector::kBlockSamples, pcm.size() - i)));
    // The worker's share, after each block of the audio thread.
    while (ModemEventRecord* r = PopModemEvent()) {
      if (r->event_id != static_cast<int32_t>(EV_ALE_WORD)) continue;
      const RxWordRecord& w = r->word;
      if (w.mark != kRxMarkSyncLost) {
        if (w.mark == kRxMarkFrameStart) run.frame_starts.push_back(run.words.size());
        run.words.push_back({w.word & 0xFFFFFF, w.bad == 0});
        if (RxParserTakesWord(w) && sent.count(w.word & 0xFFFFFF) == 0) ++run.false_words;
      }
      if (hooks != nullptr && hooks->word) hooks->word(w);
      OnAleWord(&r->word);
    }
    if (hooks != nullptr && hooks->block)
      hooks->block(std::min<size_t>(i + ToneDetector::kBlockSamples, pcm.size()));
  }
  // The audio has ended and nothing more of a message can come: a received
  // line still waiting for its rest is shown, as the station shows it once
  // it has waited its time (the clock here is not the audio's).
  ReleaseHeldDataTexts(0);
  SetRxEventObserver(nullptr);
  g_run = nullptr;
  g_hooks = nullptr;
  run.console = GetConsoleText();
  run.data = GetDataText();
  ClearConsoleAll();  // the handler's console lines pile up otherwise
  return run;
}

size_t ReceivePosition() { return g_position; }

}  // namespace alesig

#include <cmath>
#include <random>

namespace alesig {

StreamAudio MakeStreamAudio(const std::vector<const ComposedFrame*>& frames, const hfsim::ChannelParams& channel,
                            uint64_t seed, double step_at, double step_db) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> gap(800, 12000);
  StreamAudio out;
  std::vector<float> sent;
  double power = 0;
  size_t on_air = 0;
  for (const ComposedFrame* f : frames) {
    sent.resize(sent.size() + static_cast<size_t>(gap(rng)), 0.0f);
    sent.insert(sent.end(), f->audio.begin(), f->audio.end());
    out.ends.push_back(sent.size());
    power += f->power * static_cast<double>(f->audio.size());
    on_air += f->audio.size();
    out.sent.insert(f->words.begin(), f->words.end());
  }
  sent.resize(sent.size() + 12000, 0.0f);
  hfsim::ChannelParams p = channel;
  p.signal_power = on_air > 0 ? power / static_cast<double>(on_air) : 0.0;
  p.seed = rng();
  std::vector<float> heard = hfsim::ApplyChannel(p, sent);
  if (step_at >= 0) {
    const float gain = static_cast<float>(std::pow(10.0, step_db / 20));
    for (size_t i = static_cast<size_t>(step_at * kAirSampleRate); i < heard.size(); ++i) heard[i] *= gain;
  }
  out.pcm = LevelToPcm16(heard);
  return out;
}

std::vector<float> OnTheAir(const std::vector<Transmission>& on_air, int only, size_t tail_samples) {
  std::vector<float> sent;
  double end = 0;
  for (size_t i = 0; i < on_air.size(); ++i) {
    end = std::max(end, on_air[i].End());
    if (only < 0 || static_cast<size_t>(only) == i)
      AddClockedAudio(sent, on_air[i].start, on_air[i].frame->audio, on_air[i].ppm, on_air[i].gain);
  }
  sent.resize(static_cast<size_t>(end) + tail_samples, 0.0f);
  return sent;
}

bool FrameHeard(const RxRun& run, const ComposedFrame& f) {
  for (const RxReport& r : run.reports) {
    if (r.caller != f.from) continue;
    const bool sounding_line = r.event == EV_RX_THIS_WAS_SOUND || r.event == EV_RX_THIS_IS_SOUND;
    const bool call_line = (r.target == 1 || r.event == EV_FRAME_FOR_ME) && r.heard == f.to + " ";
    if (f.to.empty() ? sounding_line : call_line) return true;
  }
  return false;
}

StreamScore ScoreRun(const RxRun& run, const std::vector<const ComposedFrame*>& frames) {
  StreamScore score;
  score.false_words = run.false_words;
  std::vector<bool> found(frames.size(), false);
  for (const RxReport& r : run.reports) {
    if (r.target != 1 && r.event != EV_FRAME_FOR_ME) continue;
    // A report stands for one call: the first of its pair not yet reported
    // (a pair sent four times and reported once is one call heard, not four).
    bool matched = false;
    bool caller_sent = false;
    for (size_t i = 0; i < frames.size(); ++i) {
      caller_sent = caller_sent || r.caller == frames[i]->from;
      if (r.caller != frames[i]->from || r.heard != frames[i]->to + " ") continue;
      matched = true;
      if (found[i]) continue;
      found[i] = true;
      break;
    }
    // A call line of a caller on the air that names no called address (none
    // was heard whole) says less, nothing wrong.
    if (!matched && caller_sent && r.heard.empty() && r.target == 1) {
      ++score.no_called;
      continue;
    }
    score.wrong += matched ? 0 : 1;
  }
  for (bool f : found) score.reported += f ? 1 : 0;
  return score;
}

}  // namespace alesig
