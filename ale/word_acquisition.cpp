// ALE word acquisition: eight word detectors, the phase search and word-by-
// word reception.
#include "ale/word_acquisition.h"

#include <algorithm>
#include <cstring>

#include "core/event_ids.h"
#include "ale/golay.h"
#include "ale/link_protection.h"
#include "ale/protocol_trace.h"
#include "ale/rx_frame_handler.h"
#include "ale/rx_frame_parser.h"
#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"

// ---- WordDetector ----

void WordDetector::WordPushBit(uint8_t bit) {
  std::memmove(bits_, bits_ + 1, kBitsPerWord - 1);
  bits_[kBitsPerWord - 1] = bit & 1;
}

void WordDetector::WordPushSymbol(uint32_t symbol, float quality) {
  // Three single-bit shifts in one move.
  std::memmove(bits_, bits_ + 3, kBitsPerWord - 3);
  bits_[kBitsPerWord - 3] = (symbol >> 2) & 1;
  bits_[kBitsPerWord - 2] = (symbol >> 1) & 1;
  bits_[kBitsPerWord - 1] = symbol & 1;
  quality_ = quality;
  WordTestSync();
  // A sample stream of exact zeros decides "no tone" (8) on every symbol,
  // whose all-zero bits would repeat like a word's copies: no tone is no
  // sign of a word.
  if (symbol > 7) sync_flag_.store(0, std::memory_order_relaxed);
}

void WordDetector::WordTestSync() {
  for (int k = 0; k <= 9; ++k)
    if (bits_[146 - k] != bits_[97 - k]) {
      sync_flag_.store(0, std::memory_order_relaxed);
      return;
    }
  sync_flag_.store(1, std::memory_order_relaxed);
}

void WordDetector::WordCountDisagreements() {
  int32_t agree = 0;
  for (int p = 0; p < 48; ++p)
    agree += (bits_[p] == bits_[p + 49] && bits_[p] == bits_[p + 98]) ? 1 : 0;
  disagreements_ = 48 - agree;
}

void WordDetector::WordMajorityVote() {
  uint32_t a = 0;
  uint32_t b = 0;
  for (int p = 0; p < 48; p += 2) {
    a = a << 1 | ((bits_[p] + bits_[p + 49] + bits_[p + 98]) >= 2 ? 1u : 0u);
    b = b << 1 | ((bits_[p + 1] + bits_[p + 50] + bits_[p + 99]) >= 2 ? 1u : 0u);
  }
  word_a_ = a;
  word_b_ = b;
}

void WordDetector::WordGolayDecode() {
  uint32_t high = 0;
  uint32_t low = 0;
  int32_t errors_a = 0;
  int32_t errors_b = 0;
  GolayDecode(word_a_ >> 12, word_a_ & 0xFFF, &high, &errors_a);
  // The transmitter inverts B's check bits.
  GolayDecode(word_b_ >> 12, ~word_b_ & 0xFFF, &low, &errors_b);
  word_a_ = high << 12 | low;
  golay_errors_ = errors_a > errors_b ? errors_a : errors_b;
}

int32_t WordDetector::WordDecode() {
  WordCountDisagreements();
  WordMajorityVote();
  WordGolayDecode();
  return golay_errors_;
}

void WordDetector::WordCopyBits(uint8_t out[kBitsPerWord]) const {
  std::memcpy(out, bits_, kBitsPerWord);
}

void WordDetector::LoadBits(const uint8_t bits[kBitsPerWord]) {
  for (int i = 0; i < kBitsPerWord; ++i) bits_[i] = bits[i] & 1;
}

void WordDetector::Clear() {
  std::memset(bits_, 0, sizeof bits_);
  disagreements_ = golay_errors_ = 0;
  word_a_ = word_b_ = 0;
  quality_ = 0.0f;
  sync_flag_.store(0, std::memory_order_relaxed);
}

// ---- WordAcquisition ----

void WordAcquisition::Reset() {
  for (int i = 0; i < kPhases; ++i) {
    phase_offset_[i] = static_cast<uint32_t>(i * 64 / kPhases);
    detectors_[i].Clear();
  }
  selected_phase_ = 0;
  bit_counter_ = 0;
  last_word_ = 0;
  realigned_ = false;
  searching_ = true;
  lost_symbols_ = -1;
  pending_.valid = false;
  searched_ = 0;
}

bool WordAcquisition::AnyWordDetectorSynced() {
  bool any = false;
  for (auto& d : detectors_) any = d.WordTakeSyncFlag() != 0 || any;
  return any;
}

void WordAcquisition::BuildRxWordRecord(RxWordRecord& record, uint32_t word, SymbolStream& detector,
                                        const AcquisitionThresholds& t) {
  WordDetector& d = detectors_[selected_phase_];
  record.word = word;
  record.disagreements = d.WordGetDisagreements();
  record.golay_errors = d.WordGetGolayErrors();
  record.quality = detector.GetMeanSymbolQuality();
  host_->ShowWordLevels(record.disagreements, record.quality);
  record.bad = (record.golay_errors <= t.frame_errors && record.disagreements <= t.frame_votes) ? 0 : 1;
  d.WordCopyBits(record.raw_bits);
}

void WordAcquisition::AcquireWord(SymbolStream& detector) {
  bit_counter_ += 3;
  const AcquisitionThresholds t = host_->Thresholds();
  uint32_t tribit = 0;
  float magnitude = 0.0f;

  if (detector.IsWordSync()) {
    WordDetector& d = detectors_[selected_phase_];
    detector.ReadSymbolDelayLine(phase_offset_[selected_phase_], &tribit, &magnitude);
    d.WordPushSymbol(tribit, magnitude);
    if (bit_counter_ < kBitsPerWord) return;
    d.WordDecode();
    RxWordRecord record;
    BuildRxWordRecord(record, d.WordGetDecoded(), detector, t);
    host_->Unprotect(record);  // after the thresholds: it may mark the word bad
    if (record.bad && host_->IsAqcMode() && AlePreamble(last_word_) == kPreambleFrom && !realigned_ &&
        !host_->IsDbmReceiving()) {
      // A FROM word of an AQC frame may be followed by the 56 ms burst:
      // try once more 7 symbols later, past it.
      bit_counter_ = kBitsPerWord - 21;
      realigned_ = true;
      return;
    }
    host_->PostWord(record);
    last_word_ = record.word;
    bit_counter_ = 0;
    realigned_ = false;
    return;
  }

  // Searching: every phase decodes every symbol.
  if (!searching_) {
    // The phases not fed while acquired still hold what they had then,
    // often the frame's first word less its last symbol; one matching symbol
    // would acquire that old word again as a phantom frame. Start clean.
    for (auto& d : detectors_) d.Clear();
    pending_.valid = false;
    searching_ = true;
    lost_symbols_ = 0;
    searched_ = 0;
  }
  if (lost_symbols_ >= 0 && ++lost_symbols_ >= kSyncLostSymbols) {
    lost_symbols_ = -1;
    host_->SyncLost();
  }
  bool candidate[kPhases] = {};
  uint32_t clear_word[kPhases] = {};
  // Phases next to each other often decode the same word; linking
  // protection then sees that word once per symbol, not once per phase.
  bool have_tried = false;
  uint32_t tried_word = 0;
  uint32_t tried_clear = 0;
  bool tried_valid = false;
  ++searched_;
  for (int i = 0; i < kPhases; ++i) {
    WordDetector& d = detectors_[i];
    detector.ReadSymbolDelayLine(phase_offset_[i], &tribit, &magnitude);
    d.WordPushSymbol(tribit, magnitude);
    history_[i][searched_ & (kHistory - 1)] = static_cast<uint8_t>(tribit);
    d.WordDecode();
    const bool strict = d.WordGetDisagreements() <= t.sync_votes && d.WordGetGolayErrors() <= t.sync_errors;
    // On a slow fade every word of a frame is marginal alike, and a short
    // frame may have none that passes the strict test: two slots in a row at
    // this phase that each pass looser limits also start the frame.
    if (!strict && !PairStarts(i, t)) continue;
    const uint32_t word = d.WordGetDecoded();
    if (!have_tried || tried_word != word) {
      RxWordRecord probe;
      probe.word = word;
      host_->ProbeUnprotect(probe);
      have_tried = true;
      tried_word = word;
      tried_clear = probe.word;
      tried_valid = host_->IsValidWord(probe.word);
    }
    clear_word[i] = tried_clear;
    candidate[i] = tried_valid;
  }

  // The best phase of this symbol: fewest disagreements, then fewest Golay
  // errors, then the strongest tones (the phase on the symbols, not one
  // straddling a symbol boundary).
  int best = -1;
  for (int i = 0; i < kPhases; ++i) {
    if (!candidate[i]) continue;
    if (best < 0 || Better(Candidate::Of(detectors_[i], i, clear_word[i]), Candidate::Of(detectors_[best], best, clear_word[best])))
      best = i;
  }
  Candidate chosen;
  int32_t bits_after = 0;
  if (best >= 0) {
    chosen = Candidate::Of(detectors_[best], best, clear_word[best]);
    chosen.symbol = searched_;
  }
  if (pending_.valid) {
    // The phase held back from the last symbol, against this symbol's best.
    if (best < 0 || !Better(chosen, pending_)) {
      chosen = pending_;
      bits_after = 3;  // its detector has taken one symbol of the next word
    }
    pending_.valid = false;
  } else if (best >= 0 && chosen.disagreements > 0) {
    // A phase that straddles symbol boundaries passes with a few
    // disagreements a symbol before the phase on the symbols passes with
    // none: wait one symbol for it.
    pending_ = chosen;
    return;
  }
  if (!chosen.valid) return;
  Acquire(detector, chosen, bits_after, t);
}

bool WordAcquisition::Better(const Candidate& a, const Candidate& b) {
  if (a.disagreements != b.disagreements) return a.disagreements < b.disagreements;
  if (a.golay_errors != b.golay_errors) return a.golay_errors < b.golay_errors;
  return a.quality > b.quality;
}

WordAcquisition::Candidate WordAcquisition::Candidate::Of(const WordDetector& d, int phase, uint32_t clear) {
  Candidate c;
  c.valid = true;
  c.phase = phase;
  c.raw_word = d.WordGetDecoded();
  c.clear_word = clear;
  c.disagreements = d.WordGetDisagreements();
  c.golay_errors = d.WordGetGolayErrors();
  c.quality = d.WordGetQuality();
  d.WordCopyBits(c.bits);
  return c;
}

void WordAcquisition::Acquire(SymbolStream& detector, const Candidate& c, int32_t bits_after,
                              const AcquisitionThresholds& t) {
  detector.SetWordSync();
  searching_ = false;
  lost_symbols_ = -1;
  selected_phase_ = c.phase;
  host_->AcceptProbe(c.raw_word);
  RxWordRecord record;
  record.word = c.clear_word;
  record.disagreements = c.disagreements;
  record.golay_errors = c.golay_errors;
  record.quality = detector.GetMeanSymbolQuality();
  host_->ShowWordLevels(record.disagreements, record.quality);
  record.bad = (record.golay_errors <= t.frame_errors && record.disagreements <= t.frame_votes) ? 0 : 1;
  std::memcpy(record.raw_bits, c.bits, sizeof record.raw_bits);
  // The word that acquires must be clean; the words before it, on a slow
  // fade or with a tone in a notch, often came through with a Golay
  // correction or a few more disagreements. A three-word response whose
  // first two words missed the strict test would be lost: decode them now,
  // at the phase found, by the limits of a word within a frame.
  RxWordRecord before[kLookBackWords];
  const int n_before = LookBack(c, t, record.quality, before);
  // The frame begin goes first: the worker must not parse the frame's first
  // word before the receive context has been reset for the frame.
  host_->FrameBegin();
  for (int k = n_before - 1; k >= 0; --k) {
    before[k].mark = k == n_before - 1 ? kRxMarkFrameStart : 0;
    host_->PostWord(before[k]);
  }
  record.mark = n_before == 0 ? kRxMarkFrameStart : 0;
  host_->PostWord(record);
  last_word_ = record.word;
  bit_counter_ = bits_after;
  realigned_ = false;
  detector.SetSymbolTimingOffset(phase_offset_[c.phase]);
}

bool WordAcquisition::DecodeSlot(int phase, int32_t last_symbol, WordDetector& d) const {
  const int32_t first = last_symbol - kSymbolsPerWord + 1;
  if (first < 1) return false;  // not heard since the search began
  uint8_t bits[kBitsPerWord];
  for (int s = 0; s < kSymbolsPerWord; ++s) {
    const uint8_t sym = history_[phase][(first + s) & (kHistory - 1)];
    if (sym > 7) return false;
    bits[3 * s] = (sym >> 2) & 1;
    bits[3 * s + 1] = (sym >> 1) & 1;
    bits[3 * s + 2] = sym & 1;
  }
  d.LoadBits(bits);
  d.WordDecode();
  return true;
}

bool WordAcquisition::PairStarts(int phase, const AcquisitionThresholds& t) {
  const int32_t votes = std::min(kPairVotes, t.frame_votes);
  const int32_t clean = std::min(kPairErrors, t.frame_errors);
  const int32_t corrected = std::min(kRepeatPairErrors, t.frame_errors);
  const WordDetector& now = detectors_[phase];
  if (now.WordGetDisagreements() > votes || now.WordGetGolayErrors() > corrected) return false;
  // The slot before is enciphered at an unknown place in the sequence, or
  // an AQC burst may have shifted it.
  if (!host_->CanLookBack() || host_->IsAqcMode()) return false;
  WordDetector before;
  if (!DecodeSlot(phase, searched_ - kSymbolsPerWord, before)) return false;
  if (before.WordGetDisagreements() > votes || before.WordGetGolayErrors() > corrected) return false;
  if ((now.WordGetGolayErrors() > clean || before.WordGetGolayErrors() > clean) &&
      !RepeatsAddress(before.WordGetDecoded(), now.WordGetDecoded()))
    return false;
  return host_->IsValidWord(before.WordGetDecoded());
}

bool WordAcquisition::RepeatsAddress(uint32_t earlier, uint32_t later) {
  constexpr uint32_t kChars = (1u << 21) - 1;
  if ((earlier & kChars) != (later & kChars)) return false;
  const uint32_t a = AlePreamble(earlier);
  const uint32_t b = AlePreamble(later);
  const auto called = [](uint32_t p) { return p == kPreambleTo || p == kPreambleRep; };
  if (called(a) && called(b)) return true;
  return a == b && (a == kPreambleTis || a == kPreambleTwas);
}

int WordAcquisition::LookBack(const Candidate& c, const AcquisitionThresholds& t, double quality,
                              RxWordRecord out[kLookBackWords]) {
  if (!host_->CanLookBack() || host_->IsAqcMode()) return 0;
  int n = 0;
  for (int k = 1; k <= kLookBackWords; ++k) {
    WordDetector d;
    if (!DecodeSlot(c.phase, c.symbol - kSymbolsPerWord * k, d)) break;
    if (d.WordGetDisagreements() > std::min(kLookBackVotes, t.frame_votes) || d.WordGetGolayErrors() > t.frame_errors)
      break;
    if (!host_->IsValidWord(d.WordGetDecoded())) break;
    RxWordRecord& r = out[n++];
    r = RxWordRecord{};
    r.word = d.WordGetDecoded();
    r.disagreements = d.WordGetDisagreements();
    r.golay_errors = d.WordGetGolayErrors();
    r.quality = quality;
    r.bad = 0;
    d.WordCopyBits(r.raw_bits);
  }
  // The acceptance test also picks the receive mode: the acquiring word's.
  if (n > 0) host_->IsValidWord(c.clear_word);
  if (host_->IsAqcMode()) return 0;
  return n;
}

// ---- The station's acquisition ----

namespace {

class StationHost : public AcquisitionHost {
 public:
  AcquisitionThresholds Thresholds() override {
    AcquisitionThresholds t;
    t.sync_votes = static_cast<int32_t>(GetSyncVotes());
    t.sync_errors = static_cast<int32_t>(GetSyncErrors());
    t.frame_votes = static_cast<int32_t>(GetFrameVotes());
    t.frame_errors = static_cast<int32_t>(GetFrameErrors());
    return t;
  }
  void Unprotect(RxWordRecord& record) override { UnprotectRxWord(record); }
  void ProbeUnprotect(RxWordRecord& record) override { ProbeRxLpWord(record); }
  void AcceptProbe(uint32_t raw_word) override { AcceptRxLpProbe(raw_word); }
  bool IsValidWord(uint32_t word) override { return IsValidReceivedWord(word); }
  bool IsAqcMode() override { return RxFrameIsAqc() != 0; }
  bool IsDbmReceiving() override { return ::IsDbmReceiving() != 0; }
  bool CanLookBack() override { return !IsLpEnabled(); }
  void FrameBegin() override { PostFrameBegin(); }
  void PostWord(const RxWordRecord& record) override { PostAleWordRecord(record); }
  void SyncLost() override {
    RxWordRecord marker;
    marker.mark = kRxMarkSyncLost;
    marker.bad = 1;
    PostAleWordRecord(marker);
  }
  void ShowWordLevels(int32_t disagreements, double quality) override {
    SetBerText(disagreements);
    SetSinadText(quality);
  }
};

}  // namespace

WordAcquisition& StationWordAcquisition() {
  static StationHost host;
  static WordAcquisition acquisition(&host);
  return acquisition;
}

void ResetWordAcquisition() { StationWordAcquisition().Reset(); }

void AcquireWord() { StationWordAcquisition().AcquireWord(StationToneDetector()); }

bool AnyWordDetectorSynced() { return StationWordAcquisition().AnyWordDetectorSynced(); }

void PostFrameBegin() {
  const bool aqc = RxFrameIsAqc() != 0;
  HandleRxFrameEvent(aqc ? EV_AQC_FRAME_BEGIN : EV_RX_FRAME_BEGIN);
  TraceRxFrameStart(aqc, GetCurrentChannel());
}
