// ALE word acquisition. Takes, once per 8 ms symbol, the tone detector's tribit
// and magnitude at eight symbol-timing phases (delay-line offsets 0, 8, ...,
// 56: a phase is never more than 4 samples off the symbols); feeds one word
// detector per phase (the last 147 bits, a vote over the three copies weighted
// by their symbols' tone energy, Golay decoding of both halves), every symbol,
// whether a frame is being received or not. A phase whose word passes the sync
// thresholds and the word acceptance test (or, while no frame is being
// received, whose word and the slot before it both pass looser limits)
// acquires: the one with the fewest disagreements, then Golay errors, then the
// strongest tones; one that passes with disagreements waits a symbol for a
// better phase. The word slots just before it at that phase that pass as words
// of a frame are posted, then the word, the first of them marked as the frame's
// start, and the receiver then decodes word by word at that phase. While it
// does, the search goes on at the other word timings: a frame that begins right
// after the one being received (a response after a call) is acquired at once,
// whenever the worker gets round to ending the frame before it. Gives
// received-word records (RxWordRecord) to the worker thread, each with the
// number of its frame.
//
// Runs on the audio worker thread. AnyWordDetectorSynced and ReleaseFrame
// may be called from any thread.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>

#include "ale/word_coding.h"
#include "dsp/tones/tone_detector.h"

// One timing phase's detector.
class WordDetector {
 public:
  // Shifts the register one place towards index 0; the bit goes to 146.
  void WordPushBit(uint8_t bit);
  // Bits 2, 1, 0 of the tribit in that order, then the quality, then the
  // sync test. A symbol without a tone (8) carries no bits: its three are
  // kept as erased, which agree with nothing (a copy of it is a
  // disagreement, it votes 0) and never show sync.
  // level: the symbol's own strongest-tone magnitude (WordMeanLevel).
  void WordPushSymbol(uint32_t symbol, float quality, float level = 0.0f);
  // Sync flag := the newest 10 bits equal the 10 bits 49 places earlier.
  void WordTestSync();
  // Disagreement count, vote, Golay decoding; returns the Golay error count
  // (0-4). The vote weighs each copy's bit by its symbol's tone energy (the
  // level given with it), the plain majority where no levels were given.
  int32_t WordDecode();
  static constexpr uint8_t kErased = 2;  // a bit of a symbol without a tone

  uint32_t WordGetDecoded() const { return word_a_; }
  int32_t WordGetDisagreements() const { return disagreements_; }
  int32_t WordGetGolayErrors() const { return golay_errors_; }
  float WordGetQuality() const { return quality_; }
  // Mean strongest-tone magnitude over the last word slot's symbols.
  float WordMeanLevel() const;
  // The 147 bits, an erased one as 0.
  void WordCopyBits(uint8_t out[kBitsPerWord]) const;
  // Of the 144 bits of the three copies, the fewest that differ from the
  // code of any word (0 to 144; an erased bit differs from either value).
  int WordNearestCodeDistance() const;
  // Of the coded bits Golay decoding changed, those all three copies had
  // carried alike (after WordDecode). Noise leaves a word's copies
  // disagreeing where the vote went wrong; copies that agree against the
  // code were sent so: a slot across two repetitions of one word.
  int WordUnanimousCorrections() const;
  // After WordDecode: the plain 2-of-3 vote of the copies decodes another
  // word. The tone energy alone carried this one, and the copies' own
  // agreement does not bear it out.
  bool WordVoteSplit() const;
  // The word the plain 2-of-3 vote of these bits decodes to (erased as 0).
  static uint32_t PlainVoteDecode(const uint8_t bits[kBitsPerWord]);
  // The sync flag, cleared by the call. Any thread.
  int32_t WordTakeSyncFlag() { return sync_flag_.exchange(0, std::memory_order_relaxed); }

  // The three steps of WordDecode, for tests.
  void WordCountDisagreements();
  void WordMajorityVote();
  void WordGolayDecode();
  uint32_t VotedA() const { return word_a_; }
  uint32_t VotedB() const { return word_b_; }
  // Replaces the register, without levels (tests).
  void LoadBits(const uint8_t bits[kBitsPerWord]);
  void Clear();

 private:
  uint8_t bits_[kBitsPerWord] = {};
  int32_t disagreements_ = 0;
  int32_t golay_errors_ = 0;
  uint32_t word_a_ = 0;
  uint32_t word_b_ = 0;
  float quality_ = 0.0f;
  float levels_[kSymbolsPerWord] = {};
  int level_at_ = 0;
  std::atomic<int32_t> sync_flag_{0};
};

struct AcquisitionThresholds {
  int32_t sync_votes = 10;    // SVOTES: most disagreements to acquire
  int32_t sync_errors = 0;    // SERRORS: most Golay errors to acquire
  int32_t frame_votes = 30;   // FVOTES: most disagreements of a good word
  int32_t frame_errors = 3;   // FERRORS: most Golay errors of a good word
};

// What the acquisition asks of the rest of the station. The station's
// instance uses the real modules; tests supply their own.
class AcquisitionHost {
 public:
  virtual ~AcquisitionHost() = default;
  virtual AcquisitionThresholds Thresholds() = 0;
  // Linking protection: the record's word becomes its clear form (a word it
  // cannot decode marks the record bad).
  virtual void Unprotect(RxWordRecord& record) = 0;
  // Linking protection while searching: tries the word without moving its
  // receive state on; AcceptProbe then starts the reception with the word
  // that acquired.
  virtual void ProbeUnprotect(RxWordRecord& record) { Unprotect(record); }
  virtual void AcceptProbe(uint32_t /*raw_word*/) {}
  // The word acceptance test (also picks the receive mode).
  virtual bool IsValidWord(uint32_t word) = 0;
  virtual bool IsAqcMode() = 0;
  virtual bool IsDbmReceiving() = 0;
  // The frame begins; called before the frame's first word is posted.
  virtual void FrameBegin() = 0;
  // The acquisition stopped decoding a frame the worker released (linking
  // protection starts a new reception).
  virtual void FrameReleased() {}
  virtual void PostWord(const RxWordRecord& record) = 0;
  // Status texts of the last word: disagreements as BER, quality as SINAD.
  virtual void ShowWordLevels(int32_t disagreements, double quality) = 0;
  // Word sync was lost and no frame has been found for kSyncLostSymbols
  // symbols since; called once per loss.
  virtual void SyncLost() {}
  // Whether the words before the one that acquired may be decoded from the
  // symbols already heard (not while they are enciphered: their place in
  // the cipher's sequence is not known).
  virtual bool CanLookBack() { return true; }
};

class WordAcquisition : public ToneDetector::SymbolSink {
 public:
  // Eight, not four: the best of four (16 samples apart) can sit 8 samples
  // off the symbols, an eighth of each window taken from the next symbol;
  // the first words of short frames on a fading channel were lost to it.
  static constexpr int kPhases = 8;
  // Three word times: a frame that goes on after its word sync was cleared
  // is found again well within them.
  static constexpr int kSyncLostSymbols = 3 * kSymbolsPerWord;
  // Word slots before the acquiring word that are decoded once it acquires.
  static constexpr int kLookBackWords = 2;
  // Most disagreements of such a slot: noise agrees in 12 of 48 positions
  // on average, so 28 agreeing is far beyond it (about 1 in 10^7).
  static constexpr int kLookBackVotes = 20;
  // Noise disagrees in about 35 of the 48 positions (spread 3): a slot with
  // no signal has more than kNoSignalVotes, and two such slots together more
  // than kNoSignalPairVotes (noise through the channel model passed 598 of
  // 600 times, at +10 and -5 dB). A word on the air, even one Golay fails
  // on, has far fewer. A slot of digital silence or of one steady tone (a
  // tune tone) holds no word either.
  static constexpr int kNoSignalVotes = 24;
  static constexpr int kNoSignalPairVotes = 58;
  // Before a frame, a slot with no signal also lies at least this far from
  // the code of every word, over its 144 copy bits: noise lies 37 to 53 (44
  // mostly), a word on the air that the vote lost, 25 disagreements or more
  // (a call's last words before its TIS address, at AWGN -8 dB), mostly
  // nearer than 36.
  static constexpr int kNoWordBeforeDistance = 37;
  static constexpr int kNoiseVotes = 36;

  // Two word slots in a row at one phase, each with at most this many
  // disagreements and no Golay correction (and a valid word), acquire like
  // one clean word. Noise passes the disagreement limit once in 10^6 slots
  // and decodes without correction in both halves once in 1.7 x 10^7: both
  // slots, 49 symbols apart at one phase, about 3 x 10^-27 a try, far below
  // the strict test's 3 x 10^-22.
  static constexpr int kPairVotes = 20;
  static constexpr int kPairErrors = 0;
  // A pair may also carry up to three Golay corrections and 24
  // disagreements in each slot when both slots hold the same address word
  // (a call's address is sent twice, TO then TO or REP; a sounding repeats
  // its TIS or TWAS word): at AWGN -8 dB most of a scanning call's TO words
  // come so, and a clean pair seldom. A miscorrected word would have to be
  // miscorrected into the same characters in both slots. Noise: 24
  // disagreements or fewer one slot in 6000, three corrections or fewer in
  // both halves one in three, so both slots 3 x 10^-9; the same 21
  // character bits in the later slot 4.8 x 10^-7 and a preamble pair that
  // repeats an address 6 in 64 more: about 10^-16 a try (8 phases x 125
  // symbols a second: once in 10^5 years).
  static constexpr int kRepeatPairErrors = 3;
  static constexpr int kRepeatPairVotes = 24;
  // A slot across two repetitions of one word (a call's TO words, before
  // the frame is acquired at their own timing) holds three agreeing copies
  // of a rotated word, which decodes within three corrections one time in
  // three: its corrections are of bits its copies carried alike, a real
  // word's of bits noise split. Such a pair starts no frame.
  static constexpr int kRepeatPairUnanimous = 0;

  // Positions in the symbol stream are counted in units of one phase step
  // (8 samples): a word slot that ends at phase i of symbol s ends at unit
  // 8 s + i and is kWordUnits long.
  static constexpr int64_t kWordUnits = int64_t{kSymbolsPerWord} * kPhases;
  // While a frame is being received, a word that ends within this many
  // units (half a symbol) of one of its word slots belongs to it: the phases
  // next to the selected one see the same words. One that ends less than a
  // symbol away belongs to it when it is the frame's last word again (the
  // selected phase may sit up to half a symbol off the symbols, and a phase
  // on them then passes that far from it in a run of repeated words).
  static constexpr int64_t kOnGridUnits = kPhases / 2;
  static constexpr int64_t kNearGridUnits = kPhases - 1;
  // A word starts a new frame, or joins one as a word before it, only when
  // it begins after the end of the last clean word of the frame before
  // (this close, as two stations' symbol timings meet): a slot across
  // repeated words of that frame (a sounding's TIS, a call's TO) holds all
  // three copies of a rotated word and would often pass the looser limits.
  static constexpr int64_t kAfterFrameUnits = kPhases;
  // A clean word: no Golay correction and few disagreements.
  static constexpr int kCleanVotes = 20;

  explicit WordAcquisition(AcquisitionHost* host) : host_(host) { Reset(); }

  // Phase offsets 0, 8, ..., 56; selected phase 0; counters cleared.
  void Reset();
  // Once per symbol, after the detector has placed the new symbol.
  void OnSymbol(SymbolStream& stream) override { AcquireWord(stream); }
  void AcquireWord(SymbolStream& stream);
  // The two word slots after the last word posted held no signal, as the
  // slots before a frame are judged (read when word sync has been lost).
  bool NoSignalAfterLastWord() const;
  // True when any phase's detector has seen sync since the last call; takes
  // all the flags.
  bool AnyWordDetectorSynced();

  // The worker has ended frame number `frame` (RxWordRecord::frame): at its
  // next symbol the acquisition stops decoding it and searches, keeping
  // what it has heard, unless it has acquired a newer frame meanwhile. Any
  // thread. (Word sync cleared from outside instead starts the search
  // afresh, as after a transmission.)
  void ReleaseFrame(uint32_t frame) { release_.store(frame, std::memory_order_relaxed); }
  // The number of the last frame acquired (1 on; 0 before the first).
  uint32_t CurrentFrame() const { return frame_; }

  int SelectedPhase() const { return selected_phase_; }
  uint32_t PhaseOffset(int phase) const { return phase_offset_[phase & (kPhases - 1)]; }
  int32_t BitCounter() const { return bit_counter_; }
  WordDetector& Detector(int phase) { return detectors_[phase & (kPhases - 1)]; }
  void SetHost(AcquisitionHost* host) { host_ = host; }

 private:
  // A phase that passed the search, as it was when it passed.
  struct Candidate {
    bool valid = false;
    int phase = 0;
    uint32_t raw_word = 0;    // as decoded
    uint32_t clear_word = 0;  // after linking protection
    int32_t disagreements = 0;
    int32_t golay_errors = 0;
    bool vote_split = false;  // WordVoteSplit
    float quality = 0.0f;
    uint8_t bits[kBitsPerWord] = {};
    int64_t symbol = 0;  // the symbol count when it passed
    bool before_slot = false;  // passed just before a slot of the frame being received
    bool by_pair = false;      // passed with the slot before it (PairStarts), which joins the frame
    static Candidate Of(const WordDetector& d, int phase, uint32_t clear);
  };
  static int64_t Unit(int64_t symbol, int phase) { return symbol * kPhases + phase; }
  // Distance of a unit from the nearest word slot end of a grid that has
  // one at `grid` (-kWordUnits / 2 to +kWordUnits / 2).
  static int64_t FromGrid(int64_t unit, int64_t grid);
  // Whether the word slot that ends at this unit begins after the frame
  // before (kAfterFrameUnits).
  bool AfterLastFrame(int64_t end_unit) const { return end_unit - kWordUnits >= clean_end_ - kAfterFrameUnits; }
  static bool IsClean(int32_t disagreements, int32_t golay_errors) {
    return golay_errors == 0 && disagreements <= kCleanVotes;
  }
  // Fewer disagreements, then fewer Golay errors, then stronger tones.
  static bool Better(const Candidate& a, const Candidate& b);
  void Acquire(SymbolStream& stream, const Candidate& c, int32_t bits_after, const AcquisitionThresholds& t);
  // The word slots just before an acquiring candidate, at its phase, that
  // pass as words of the frame; newest first. Returns how many. The slot
  // before the last of them, when it decodes within the frame's limits but
  // not as surely as a posted word, goes into the unsure fields of *first.
  int LookBack(const Candidate& c, const AcquisitionThresholds& t, double quality,
               RxWordRecord out[kLookBackWords], RxWordRecord* first);
  // Whether the two word slots before slot k (counted back from the
  // candidate's) held no signal, by their disagreements; slots that cannot
  // be heard whole, or that reach into the frame before, count as signal.
  bool NoSignalBefore(const Candidate& c, int k) const;
  // The disagreements of a word slot at a phase that ends at last_symbol,
  // noise's for digital silence or one steady tone; false when the slot is
  // not in the history.
  bool SlotVotes(int phase, int64_t last_symbol, int* votes) const;
  // The same slot as heard: silent (digital silence or one steady tone), or
  // the word decoded from it; its disagreements, noise's when silent.
  struct HeardSlot {
    bool silent = false;
    int votes = 0;
    WordDetector word;
  };
  bool HearSlot(int phase, int64_t last_symbol, HeardSlot* slot) const;
  // The slot held mostly no tone (digital silence) or one steady tone (a
  // tune tone); false when it is not in the history.
  bool SlotIsSilent(int phase, int64_t last_symbol) const;
  // Whether the history still holds every symbol of the word slot that ends
  // with the given symbol.
  bool SlotInHistory(int64_t last_symbol) const;
  // Decodes into d the word slot at a phase that ends with the given
  // symbol, from the history; false if not all heard or a symbol had no tone.
  bool DecodeSlot(int phase, int64_t last_symbol, WordDetector& d) const;
  // Whether the phase's word and the slot before it start a frame together.
  bool PairStarts(int phase, const AcquisitionThresholds& t);
  // Whether two words in a row are one address word sent again.
  static bool RepeatsAddress(uint32_t earlier, uint32_t later);
  void BuildRxWordRecord(RxWordRecord& record, uint32_t word, SymbolStream& stream,
                         const AcquisitionThresholds& t);

  // The frame's own word at the selected phase, when its slot is complete.
  void ReceiveFrameWord(SymbolStream& stream, const AcquisitionThresholds& t);
  void Post(RxWordRecord& record, int64_t end_unit);

  AcquisitionHost* host_;
  WordDetector detectors_[kPhases];
  uint32_t phase_offset_[kPhases] = {0, 8, 16, 24, 32, 40, 48, 56};
  int selected_phase_ = 0;
  int32_t bit_counter_ = 0;
  uint32_t last_word_ = 0;
  uint32_t last_raw_word_ = 0;  // as decoded, before linking protection
  bool realigned_ = false;
  bool searching_ = true;
  Candidate pending_;  // passed with disagreements, held back one symbol
  // Symbols searched since word sync was lost; -1 once reported (or never
  // locked).
  int32_t lost_symbols_ = -1;
  uint32_t frame_ = 0;
  std::atomic<uint32_t> release_{0};
  // Where the frame being received has its next word slot end (unit), and
  // where the last clean word of the last frame and the last slot posted
  // for it ended.
  int64_t next_end_ = 0;
  int64_t clean_end_ = INT64_MIN / 2;
  int64_t posted_end_ = INT64_MIN / 2;
  // Every phase's symbols, for the look-back and the pair test; heard from
  // symbol history_from_ on.
  static constexpr int kHistory = 256;  // > (kLookBackWords + 3) x 49 + 1: the slots before a frame
  uint8_t history_[kPhases][kHistory] = {};
  int64_t symbols_ = 0;  // symbols taken; history_ holds the newest
  int64_t history_from_ = 1;
};

// ---- The station's acquisition and the plain entry points ----

WordAcquisition& StationWordAcquisition();
// Resets the station's acquisition (start-up, through InitWordModem).
void ResetWordAcquisition();
// The worker has ended the frame its words were numbered with (see
// WordAcquisition::ReleaseFrame); 0, words that did not come from the
// acquisition (tests): ResetWordSync.
void ReleaseWordSync(uint32_t frame);
// Once per symbol on the audio thread, from the station's tone detector.
void AcquireWord();
bool AnyWordDetectorSynced();
// Announces the frame begin to the received-frame handler (AQC or 2G by the
// receiver's frame mode) and the protocol trace. The worker calls it when it
// takes a frame's first word (OnAleWord), once the frame before has ended.
void PostFrameBegin();
