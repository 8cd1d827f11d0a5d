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

void WordDetector::WordPushSymbol(uint32_t symbol, float quality, float level) {
  // Three single-bit shifts in one move.
  std::memmove(bits_, bits_ + 3, kBitsPerWord - 3);
  if (symbol > 7) {
    bits_[kBitsPerWord - 3] = bits_[kBitsPerWord - 2] = bits_[kBitsPerWord - 1] = kErased;
  } else {
    bits_[kBitsPerWord - 3] = (symbol >> 2) & 1;
    bits_[kBitsPerWord - 2] = (symbol >> 1) & 1;
    bits_[kBitsPerWord - 1] = symbol & 1;
  }
  quality_ = quality;
  levels_[level_at_] = level;
  if (++level_at_ == kSymbolsPerWord) level_at_ = 0;
  WordTestSync();
}

void WordDetector::WordTestSync() {
  for (int k = 0; k <= 9; ++k)
    if (bits_[146 - k] != bits_[97 - k] || bits_[146 - k] == kErased) {
      sync_flag_.store(0, std::memory_order_relaxed);
      return;
    }
  sync_flag_.store(1, std::memory_order_relaxed);
}

void WordDetector::WordCountDisagreements() {
  int32_t agree = 0;
  for (int p = 0; p < 48; ++p)
    agree += (bits_[p] == bits_[p + 49] && bits_[p] == bits_[p + 98] && bits_[p] != kErased) ? 1 : 0;
  disagreements_ = 48 - agree;
}

void WordDetector::WordMajorityVote() {
  // Each copy's bit votes with its symbol's tone energy: on a fading channel
  // the three copies come at different strengths, and a clear one outweighs
  // two faded into noise. Without levels (all zero), or on a tie, the plain
  // majority.
  float weight[kSymbolsPerWord];
  for (int s = 0, at = level_at_; s < kSymbolsPerWord; ++s, at = at + 1 == kSymbolsPerWord ? 0 : at + 1)
    weight[s] = levels_[at] * levels_[at];
  auto vote = [&](int p) -> uint32_t {
    float score = 0.0f;
    for (int i = p; i < kBitsPerWord; i += 49)
      if (bits_[i] != kErased) score += bits_[i] ? weight[i / 3] : -weight[i / 3];
    if (score != 0.0f) return score > 0.0f ? 1u : 0u;
    return ((bits_[p] & 1) + (bits_[p + 49] & 1) + (bits_[p + 98] & 1)) >= 2 ? 1u : 0u;
  };
  uint32_t a = 0;
  uint32_t b = 0;
  for (int p = 0; p < 48; p += 2) {
    a = a << 1 | vote(p);
    b = b << 1 | vote(p + 1);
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

uint32_t WordDetector::PlainVoteDecode(const uint8_t bits[kBitsPerWord]) {
  WordDetector plain;
  plain.LoadBits(bits);
  plain.WordMajorityVote();
  plain.WordGolayDecode();
  return plain.word_a_;
}

bool WordDetector::WordVoteSplit() const { return PlainVoteDecode(bits_) != word_a_; }

float WordDetector::WordMeanLevel() const {
  float sum = 0.0f;
  for (float v : levels_) sum += v;
  return sum / kSymbolsPerWord;
}

void WordDetector::WordCopyBits(uint8_t out[kBitsPerWord]) const {
  for (int i = 0; i < kBitsPerWord; ++i) out[i] = bits_[i] & 1;
}

int WordDetector::WordNearestCodeDistance() const {
  int ones[48], heard[48];
  for (int p = 0; p < 48; ++p) {
    ones[p] = heard[p] = 0;
    for (int c = 0; c < 3; ++c) {
      const uint8_t b = bits_[p + 49 * c];
      ones[p] += b == 1 ? 1 : 0;
      heard[p] += b == kErased ? 0 : 1;
    }
  }
  // The halves are apart: the nearest word is the nearest A half with the
  // nearest B half.
  int cost_a[4096], cost_b[4096];
  HalfCodeCosts(ones, heard, cost_a, cost_b);
  return *std::min_element(cost_a, cost_a + 4096) + *std::min_element(cost_b, cost_b + 4096);
}

int WordDetector::WordUnanimousCorrections() const {
  uint8_t code[kBitsPerWord];
  CodeWordBits(word_a_, code);
  int n = 0;
  for (int p = 0; p < 48; ++p) {
    const uint8_t b = bits_[p];
    n += b != kErased && b == bits_[p + 49] && b == bits_[p + 98] && b != code[p] ? 1 : 0;
  }
  return n;
}

void WordDetector::LoadBits(const uint8_t bits[kBitsPerWord]) {
  for (int i = 0; i < kBitsPerWord; ++i) bits_[i] = bits[i] & 1;
  std::memset(levels_, 0, sizeof levels_);  // bits without levels: the plain vote
}

void WordDetector::Clear() {
  std::memset(bits_, 0, sizeof bits_);
  disagreements_ = golay_errors_ = 0;
  word_a_ = word_b_ = 0;
  quality_ = 0.0f;
  std::memset(levels_, 0, sizeof levels_);
  level_at_ = 0;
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
  frame_ = 0;
  release_.store(0, std::memory_order_relaxed);
  next_end_ = 0;
  clean_end_ = posted_end_ = INT64_MIN / 2;
  symbols_ = 0;
  history_from_ = 1;
}

bool WordAcquisition::AnyWordDetectorSynced() {
  bool any = false;
  for (auto& d : detectors_) any = d.WordTakeSyncFlag() != 0 || any;
  return any;
}

int64_t WordAcquisition::FromGrid(int64_t unit, int64_t grid) {
  int64_t d = (unit - grid) % kWordUnits;
  if (d < 0) d += kWordUnits;
  return d >= kWordUnits / 2 ? d - kWordUnits : d;
}

void WordAcquisition::BuildRxWordRecord(RxWordRecord& record, uint32_t word, SymbolStream& detector,
                                        const AcquisitionThresholds& t) {
  WordDetector& d = detectors_[selected_phase_];
  record.word = word;
  record.disagreements = d.WordGetDisagreements();
  record.golay_errors = d.WordGetGolayErrors();
  record.vote_split = d.WordVoteSplit() ? 1 : 0;
  record.quality = detector.GetMeanSymbolQuality();
  record.level = d.WordMeanLevel();
  host_->ShowWordLevels(record.disagreements, record.quality);
  record.bad = (record.golay_errors <= t.frame_errors && record.disagreements <= t.frame_votes) ? 0 : 1;
  d.WordCopyBits(record.raw_bits);
  record.silent = SlotIsSilent(selected_phase_, symbols_) ? 1 : 0;
}

void WordAcquisition::Post(RxWordRecord& record, int64_t end_unit) {
  record.frame = frame_;
  host_->PostWord(record);
  posted_end_ = std::max(posted_end_, end_unit);
  if (!record.bad && IsClean(record.disagreements, record.golay_errors)) clean_end_ = std::max(clean_end_, end_unit);
}

void WordAcquisition::ReceiveFrameWord(SymbolStream& detector, const AcquisitionThresholds& t) {
  bit_counter_ += 3;
  if (bit_counter_ < kBitsPerWord) return;
  WordDetector& d = detectors_[selected_phase_];
  d.WordDecode();
  last_raw_word_ = d.WordGetDecoded();
  RxWordRecord record;
  BuildRxWordRecord(record, d.WordGetDecoded(), detector, t);
  host_->Unprotect(record);  // after the thresholds: it may mark the word bad
  if (record.bad && host_->IsAqcMode() && AlePreamble(last_word_) == kPreambleFrom && !realigned_ &&
      !host_->IsDbmReceiving()) {
    // A FROM word of an AQC frame may be followed by the 56 ms burst:
    // try once more 7 symbols later, past it.
    bit_counter_ = kBitsPerWord - 21;
    realigned_ = true;
    next_end_ = Unit(symbols_ + 7, selected_phase_);
    return;
  }
  Post(record, Unit(symbols_, selected_phase_));
  last_word_ = record.word;
  bit_counter_ = 0;
  realigned_ = false;
  next_end_ = Unit(symbols_ + kSymbolsPerWord, selected_phase_);
}

void WordAcquisition::AcquireWord(SymbolStream& detector) {
  const AcquisitionThresholds t = host_->Thresholds();
  bool acquired = detector.IsWordSync();
  const uint32_t release = release_.exchange(0, std::memory_order_relaxed);
  if (acquired && release != 0 && release == frame_) {
    // The worker has ended the frame: search on, with what has been heard.
    detector.EndWordSync();
    host_->FrameReleased();
    acquired = false;
    searching_ = true;
    lost_symbols_ = 0;
  }
  if (!acquired && !searching_) {
    // Word sync was cleared from outside (a transmission, the return to
    // scan): what the phases hold is from before it. Start clean.
    for (auto& d : detectors_) d.Clear();
    pending_.valid = false;
    searching_ = true;
    lost_symbols_ = 0;
    history_from_ = symbols_ + 1;
  }
  if (!acquired && lost_symbols_ >= 0 && ++lost_symbols_ >= kSyncLostSymbols) {
    lost_symbols_ = -1;
    host_->SyncLost();
  }

  // Every phase takes every symbol; a phase decodes as far as its
  // disagreements leave it a chance to pass the search.
  const int32_t search_votes =
      std::max(t.sync_votes, std::min(std::max(kPairVotes, kRepeatPairVotes), t.frame_votes));
  bool decoded[kPhases] = {};
  ++symbols_;
  for (int i = 0; i < kPhases; ++i) {
    uint32_t tribit = 0;
    float magnitude = 0.0f;
    WordDetector& d = detectors_[i];
    detector.ReadSymbolDelayLine(phase_offset_[i], &tribit, &magnitude);
    d.WordPushSymbol(tribit, magnitude, detector.ReadSymbolLevel(phase_offset_[i]));
    history_[i][symbols_ & (kHistory - 1)] = static_cast<uint8_t>(tribit);
    d.WordCountDisagreements();
    if (d.WordGetDisagreements() > search_votes) continue;
    d.WordMajorityVote();
    d.WordGolayDecode();
    decoded[i] = true;
  }

  if (acquired) {
    ReceiveFrameWord(detector, t);
    // A frame of AQC words, with its bursts, or the rows of a data block
    // keep the receiver to themselves.
    if (host_->IsAqcMode() || host_->IsDbmReceiving()) return;
  }

  // The search. While a frame is being received, only a clean word off its
  // word slots, after its last clean word, begins another.
  bool candidate[kPhases] = {};
  bool by_pair[kPhases] = {};
  uint32_t clear_word[kPhases] = {};
  // Phases next to each other often decode the same word; linking
  // protection then sees that word once per symbol, not once per phase.
  bool have_tried = false;
  uint32_t tried_word = 0;
  uint32_t tried_clear = 0;
  bool tried_valid = false;
  for (int i = 0; i < kPhases; ++i) {
    if (!decoded[i]) continue;
    WordDetector& d = detectors_[i];
    const int64_t end = Unit(symbols_, i);
    const bool strict = d.WordGetDisagreements() <= t.sync_votes && d.WordGetGolayErrors() <= t.sync_errors;
    if (acquired) {
      const int64_t off = std::abs(FromGrid(end, next_end_));
      if (!strict || off <= kOnGridUnits || (off <= kNearGridUnits && d.WordGetDecoded() == last_raw_word_)) continue;
    } else if (!strict) {
      // On a slow fade every word of a frame is marginal alike, and a short
      // frame may have none that passes the strict test: two slots in a row
      // at this phase that each pass looser limits also start the frame.
      if (!PairStarts(i, t)) continue;
      by_pair[i] = true;
    }
    if (!AfterLastFrame(end)) continue;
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
    chosen.symbol = symbols_;
    chosen.by_pair = by_pair[best];
    // Less than a symbol ahead of the frame's next word slot: that slot,
    // decoded at the next symbol, tells whether this is the frame's word.
    const int64_t off = FromGrid(Unit(symbols_, best), next_end_);
    chosen.before_slot = acquired && off < -kOnGridUnits && off >= -kNearGridUnits;
  }
  // The frame's slot has shown the held word to be its own.
  if (pending_.valid && pending_.before_slot && acquired && pending_.raw_word == last_raw_word_) pending_.valid = false;
  if (pending_.valid) {
    // The phase held back from the last symbol, against this symbol's best.
    if (best < 0 || !Better(chosen, pending_)) {
      chosen = pending_;
      bits_after = 3;  // its detector has taken one symbol of the next word
    }
    pending_.valid = false;
  } else if (best >= 0 && (chosen.disagreements > 0 || chosen.before_slot)) {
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
  c.vote_split = d.WordVoteSplit();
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
  record.vote_split = c.vote_split ? 1 : 0;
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
  RxWordRecord unsure;
  const int n_before = LookBack(c, t, record.quality, before, &unsure);
  const int64_t begins = Unit(c.symbol - int64_t{kSymbolsPerWord} * (n_before + 1), c.phase);
  const int32_t in_last_slot = begins < posted_end_ ? 1 : 0;
  // The word slots of the frame before go on at its timing after it (a
  // fade that took its words leaves its tail there); another sender's
  // frame lies anywhere on them.
  const int64_t first_end = Unit(c.symbol - int64_t{kSymbolsPerWord} * n_before, c.phase);
  const int32_t off_timing = frame_ > 0 && std::abs(FromGrid(first_end, next_end_)) > kPhases ? 1 : 0;
  ++frame_;
  host_->FrameBegin();
  for (int k = n_before - 1; k >= 0; --k) {
    before[k].mark = k == n_before - 1 ? kRxMarkFrameStart : 0;
    before[k].began_in_last_slot = k == n_before - 1 ? in_last_slot : 0;
    before[k].off_last_timing = k == n_before - 1 ? off_timing : 0;
    if (k == n_before - 1) {
      before[k].unsure_word_before = unsure.unsure_word_before;
      before[k].unsure_before_disagreements = unsure.unsure_before_disagreements;
      before[k].no_signal_before = unsure.no_signal_before;
    }
    Post(before[k], Unit(c.symbol - int64_t{kSymbolsPerWord} * (k + 1), c.phase));
  }
  record.mark = n_before == 0 ? kRxMarkFrameStart : 0;
  record.began_in_last_slot = n_before == 0 ? in_last_slot : 0;
  record.off_last_timing = n_before == 0 ? off_timing : 0;
  if (n_before == 0) {
    record.unsure_word_before = unsure.unsure_word_before;
    record.unsure_before_disagreements = unsure.unsure_before_disagreements;
    record.no_signal_before = unsure.no_signal_before;
  }
  Post(record, Unit(c.symbol, c.phase));
  last_word_ = record.word;
  last_raw_word_ = c.raw_word;
  bit_counter_ = bits_after;
  realigned_ = false;
  next_end_ = Unit(c.symbol + kSymbolsPerWord, c.phase);
  detector.SetSymbolTimingOffset(phase_offset_[c.phase]);
}

bool WordAcquisition::NoSignalBefore(const Candidate& c, int k) const {
  int sum = 0;
  for (int j = k; j <= k + 1; ++j) {
    const int64_t last = c.symbol - int64_t{kSymbolsPerWord} * j;
    const int64_t end = Unit(last, c.phase);
    if (!AfterLastFrame(end) || end - kWordUnits < posted_end_) return false;
    HeardSlot slot;
    if (!HearSlot(c.phase, last, &slot) || slot.votes <= kNoSignalVotes) return false;
    // A word on the air in a fade can disagree as much as that, but its bits
    // still lie near its code: a call's last words before its TIS address,
    // lost to the vote, made the call's tail a sounding that began the
    // transmission.
    if (!slot.silent && slot.word.WordNearestCodeDistance() < kNoWordBeforeDistance) return false;
    sum += slot.votes;
  }
  return sum > kNoSignalPairVotes;
}

bool WordAcquisition::SlotIsSilent(int phase, int64_t last) const {
  if (!SlotInHistory(last)) return false;
  const int64_t first = last - kSymbolsPerWord + 1;
  int no_tone = 0;
  bool steady = true;
  for (int s = 0; s < kSymbolsPerWord; ++s) {
    const uint8_t sym = history_[phase][(first + s) & (kHistory - 1)];
    no_tone += sym > 7 ? 1 : 0;
    steady = steady && sym == history_[phase][first & (kHistory - 1)];
  }
  return no_tone * 2 > kSymbolsPerWord || (no_tone == 0 && steady);
}

bool WordAcquisition::HearSlot(int phase, int64_t last, HeardSlot* slot) const {
  if (!SlotInHistory(last)) return false;
  // Mostly no tone (digital silence) or one steady tone (a tune tone): no
  // word; either counts as noise's usual disagreements.
  slot->silent = SlotIsSilent(phase, last);
  if (!slot->silent && !DecodeSlot(phase, last, slot->word)) return false;
  slot->votes = slot->silent ? kNoiseVotes : slot->word.WordGetDisagreements();
  return true;
}

bool WordAcquisition::SlotVotes(int phase, int64_t last, int* votes) const {
  HeardSlot slot;
  if (!HearSlot(phase, last, &slot)) return false;
  *votes = slot.votes;
  return true;
}

bool WordAcquisition::NoSignalAfterLastWord() const {
  if (posted_end_ < 0) return false;
  const int phase = static_cast<int>(posted_end_ % kPhases);
  const int64_t last = posted_end_ / kPhases;
  int sum = 0;
  for (int j = 1; j <= 2; ++j) {
    int votes = 0;
    if (!SlotVotes(phase, last + int64_t{kSymbolsPerWord} * j, &votes) || votes <= kNoSignalVotes) return false;
    sum += votes;
  }
  return sum > kNoSignalPairVotes;
}

bool WordAcquisition::SlotInHistory(int64_t last_symbol) const {
  const int64_t first = last_symbol - kSymbolsPerWord + 1;
  return first >= history_from_ && last_symbol <= symbols_ && symbols_ - first < kHistory;
}

bool WordAcquisition::DecodeSlot(int phase, int64_t last_symbol, WordDetector& d) const {
  if (!SlotInHistory(last_symbol)) return false;
  const int64_t first = last_symbol - kSymbolsPerWord + 1;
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
  const int32_t repeat_votes = std::min(kRepeatPairVotes, t.frame_votes);
  const WordDetector& now = detectors_[phase];
  if (now.WordGetDisagreements() > repeat_votes || now.WordGetGolayErrors() > corrected) return false;
  // The slot before is enciphered at an unknown place in the sequence, or
  // an AQC burst may have shifted it.
  if (!host_->CanLookBack() || host_->IsAqcMode()) return false;
  const int64_t before_end = symbols_ - kSymbolsPerWord;
  if (!AfterLastFrame(Unit(before_end, phase))) return false;
  WordDetector before;
  if (!DecodeSlot(phase, before_end, before)) return false;
  if (before.WordGetDisagreements() > repeat_votes || before.WordGetGolayErrors() > corrected) return false;
  const bool clean_pair = now.WordGetDisagreements() <= votes && before.WordGetDisagreements() <= votes &&
                          now.WordGetGolayErrors() <= clean && before.WordGetGolayErrors() <= clean;
  if (!clean_pair && !RepeatsAddress(before.WordGetDecoded(), now.WordGetDecoded())) return false;
  if (!clean_pair && (now.WordUnanimousCorrections() > kRepeatPairUnanimous ||
                      before.WordUnanimousCorrections() > kRepeatPairUnanimous))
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
                              RxWordRecord out[kLookBackWords], RxWordRecord* first) {
  if (!host_->CanLookBack() || host_->IsAqcMode()) return 0;
  int n = 0;
  // One slot more than may join the frame: it may still be an unsure one.
  int k = 1;
  for (; k <= kLookBackWords + 1; ++k) {
    const int64_t last = c.symbol - int64_t{kSymbolsPerWord} * k;
    const int64_t end = Unit(last, c.phase);
    if (!AfterLastFrame(end)) break;
    // On the word slots of the frame before, a slot it posted already.
    if (end <= posted_end_ + kOnGridUnits && std::abs(FromGrid(end, posted_end_)) <= kOnGridUnits) break;
    WordDetector d;
    if (!DecodeSlot(c.phase, last, d)) break;
    // The slot a pair passed with is the frame's word whatever its votes.
    const int32_t votes = k == 1 && c.by_pair ? std::min(kRepeatPairVotes, t.frame_votes)
                                              : std::min(kLookBackVotes, t.frame_votes);
    if (k > kLookBackWords || d.WordGetDisagreements() > votes || d.WordGetGolayErrors() > t.frame_errors) {
      // Only clear of the frame before: a slot that reaches into its words
      // decodes a piece of its signal at this phase.
      if (d.WordGetDisagreements() <= t.frame_votes && d.WordGetGolayErrors() <= t.frame_errors &&
          end - kWordUnits >= posted_end_) {
        first->unsure_word_before = d.WordGetDecoded() & 0xFFFFFF;
        first->unsure_before_disagreements = d.WordGetDisagreements();
      }
      break;
    }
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
  first->no_signal_before = NoSignalBefore(c, k) ? 1 : 0;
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
  // The worker announces the frame when it takes the frame's first word
  // (OnAleWord), after it has ended the frame before: a frame that follows
  // another closely must not reset the receive context while the words of
  // the one before are still on their way.
  void FrameBegin() override {}
  void FrameReleased() override { ResetRxLp(); }
  void PostWord(const RxWordRecord& record) override { PostAleWordRecord(record); }
  void SyncLost() override {
    RxWordRecord marker;
    marker.mark = kRxMarkSyncLost;
    marker.bad = 1;
    marker.no_signal_after = StationWordAcquisition().NoSignalAfterLastWord() ? 1 : 0;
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

void ReleaseWordSync(uint32_t frame) {
  if (frame == 0)
    ResetWordSync();
  else
    StationWordAcquisition().ReleaseFrame(frame);
}

void AcquireWord() { StationWordAcquisition().AcquireWord(StationToneDetector()); }

bool AnyWordDetectorSynced() { return StationWordAcquisition().AnyWordDetectorSynced(); }

void PostFrameBegin() {
  const bool aqc = RxFrameIsAqc() != 0;
  HandleRxFrameEvent(aqc ? EV_AQC_FRAME_BEGIN : EV_RX_FRAME_BEGIN);
  TraceRxFrameStart(aqc, GetCurrentChannel());
}
