#include "ale/word_acquisition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A symbol stream whose delay line the test writes directly.
class FakeStream : public SymbolStream {
 public:
  uint32_t tribit[64] = {};
  float magnitude[64] = {};
  bool sync = false;
  uint32_t timing_offset = 99;
  float quality = 2.5f;

  void ReadSymbolDelayLine(uint32_t index, uint32_t* t, float* m) const override {
    *t = tribit[index & 63];
    *m = magnitude[index & 63];
  }
  float GetMeanSymbolQuality() const override { return quality; }
  bool IsWordSync() const override { return sync; }
  void SetWordSync() override { sync = true; }
  void EndWordSync() override { sync = false; }
  void SetSymbolTimingOffset(uint32_t index) override { timing_offset = index; }
};

class RecordingHost : public AcquisitionHost {
 public:
  AcquisitionThresholds thresholds;
  bool aqc = false;
  bool dbm = false;
  bool look_back = true;
  std::vector<std::string> calls;
  std::vector<RxWordRecord> posted;

  AcquisitionThresholds Thresholds() override { return thresholds; }
  void Unprotect(RxWordRecord&) override {}
  bool IsValidWord(uint32_t word) override {
    for (uint32_t c : {(word >> 14) & 0x7F, (word >> 7) & 0x7F, word & 0x7F})
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
  }
  bool IsAqcMode() override { return aqc; }
  bool CanLookBack() override { return look_back; }
  bool IsDbmReceiving() override { return dbm; }
  void FrameBegin() override { calls.push_back("begin"); }
  void PostWord(const RxWordRecord& r) override {
    calls.push_back("word");
    posted.push_back(r);
  }
  void ShowWordLevels(int32_t, double) override {}
  void SyncLost() override { calls.push_back("lost"); }
};

std::vector<uint8_t> CodedBits(AleWord w) {
  std::vector<uint8_t> bits(kBitsPerWord);
  CodeWordBits(w, bits.data());
  return bits;
}

std::vector<uint8_t> Tribits(const std::vector<uint8_t>& bits) {
  std::vector<uint8_t> s(kSymbolsPerWord);
  for (int i = 0; i < kSymbolsPerWord; ++i) s[i] = bits[3 * i] << 2 | bits[3 * i + 1] << 1 | bits[3 * i + 2];
  return s;
}

const AleWord kTo = MakeAleWord(kPreambleTo, 'A', 'B', 'C');
const AleWord kTis = MakeAleWord(kPreambleTis, 'X', 'Y', 'Z');
const AleWord kFrom = MakeAleWord(kPreambleFrom, 'K', 'L', 'M');

std::vector<uint8_t> Garbled(AleWord w) {
  auto bits = CodedBits(w);
  for (int i = 0; i < 40; ++i) bits[i] ^= 1;  // copy 1 ruined: 40 disagreements
  return bits;
}

class AcquisitionTest : public ::testing::Test {
 protected:
  FakeStream stream;
  RecordingHost host;
  WordAcquisition acq{&host};

  // One symbol at the given phases (others: no tone, magnitude 0).
  void Symbol(uint32_t tribit, std::initializer_list<int> phases, float magnitude = 1.0f) {
    for (int i = 0; i < WordAcquisition::kPhases; ++i) {
      stream.tribit[acq.PhaseOffset(i)] = 8;
      stream.magnitude[acq.PhaseOffset(i)] = 0.0f;
    }
    for (int p : phases) {
      stream.tribit[acq.PhaseOffset(p)] = tribit;
      stream.magnitude[acq.PhaseOffset(p)] = magnitude;
    }
    acq.AcquireWord(stream);
  }
  void Send(const std::vector<uint8_t>& bits, std::initializer_list<int> phases, float magnitude = 1.0f) {
    for (uint8_t s : Tribits(bits)) Symbol(s, phases, magnitude);
  }
  void Silence(int symbols) {
    for (int i = 0; i < symbols; ++i) Symbol(8, {});
  }
  // One symbol each at two phases: what the selected phase and another
  // phase near it see (others: no tone).
  void TwoPhases(int a, uint32_t tribit_a, float magnitude_a, int b, uint32_t tribit_b, float magnitude_b) {
    for (int i = 0; i < WordAcquisition::kPhases; ++i) {
      stream.tribit[acq.PhaseOffset(i)] = 8;
      stream.magnitude[acq.PhaseOffset(i)] = 0.0f;
    }
    stream.tribit[acq.PhaseOffset(a)] = tribit_a;
    stream.magnitude[acq.PhaseOffset(a)] = tribit_a > 7 ? 0.0f : magnitude_a;
    stream.tribit[acq.PhaseOffset(b)] = tribit_b;
    stream.magnitude[acq.PhaseOffset(b)] = tribit_b > 7 ? 0.0f : magnitude_b;
    acq.AcquireWord(stream);
  }
  // A station just started, for each case of a table.
  void StartFresh(bool look_back) {
    stream = FakeStream{};
    host = RecordingHost{};
    host.look_back = look_back;
    acq.Reset();
  }
};

TEST(WordDetector, VoteAndGolayCounts) {
  struct Case {
    const char* name;
    std::vector<int> flips;  // bit positions flipped in the 147-bit register
    int disagreements;
    int golay_errors;
  };
  const Case cases[] = {
      {"clean", {}, 0, 0},
      {"one bit in one copy", {5}, 1, 0},
      {"stuff bit is not counted", {48, 97}, 0, 0},
      {"same bit in two copies", {5, 5 + 49}, 1, 1},
      {"two bits of one half, two copies", {4, 4 + 49, 6, 6 + 98}, 2, 2},
  };
  for (const auto& c : cases) {
    auto bits = CodedBits(kTo);
    for (int f : c.flips) bits[f] ^= 1;
    WordDetector d;
    d.LoadBits(bits.data());
    EXPECT_EQ(d.WordDecode(), c.golay_errors) << c.name;
    EXPECT_EQ(d.WordGetDisagreements(), c.disagreements) << c.name;
    EXPECT_EQ(d.WordGetGolayErrors(), c.golay_errors) << c.name;
    EXPECT_EQ(d.WordGetDecoded(), kTo) << c.name;
  }
}

TEST(WordDetector, PushSymbolShiftsThreeBitsAndTestsSync) {
  WordDetector d;
  auto bits = CodedBits(kTis);
  for (uint8_t s : Tribits(bits)) d.WordPushSymbol(s, 0.5f);
  uint8_t out[kBitsPerWord];
  d.WordCopyBits(out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + kBitsPerWord), bits);
  EXPECT_EQ(d.WordGetQuality(), 0.5f);
  EXPECT_EQ(d.WordTakeSyncFlag(), 1);
  EXPECT_EQ(d.WordTakeSyncFlag(), 0);
  d.WordDecode();
  EXPECT_EQ(d.WordGetDecoded(), kTis);
}

// A symbol without a tone carries no bits: a slot of them is no word whose
// copies agree (digital silence after a frame showed the caller's address
// going on), and a copy of a word with such symbols disagrees where they are.
TEST(WordDetector, SymbolsWithoutAToneDisagree) {
  struct Case {
    const char* name;
    int silent_from;  // symbols of the word from here on have no tone
    int disagreements;
    int sync;
  };
  // Symbols 33 on carry bits 99-146: all of the third copy but its first bit.
  const Case cases[] = {{"all silent", 0, 48, 0}, {"the third copy silent", 33, 47, 0}, {"none", 49, 0, 1}};
  for (const Case& c : cases) {
    WordDetector d;
    const auto symbols = Tribits(CodedBits(kTis));
    for (int i = 0; i < kSymbolsPerWord; ++i) d.WordPushSymbol(i < c.silent_from ? symbols[i] : 8, 1.0f);
    d.WordDecode();
    EXPECT_EQ(d.WordGetDisagreements(), c.disagreements) << c.name;
    EXPECT_EQ(d.WordTakeSyncFlag(), c.sync) << c.name;
    if (c.silent_from > 32) {
      EXPECT_EQ(d.WordGetDecoded(), kTis) << c.name;  // the two copies with tones carry the vote
    }
  }
}

// On a fading channel a word's three copies come at different strengths:
// each copy's bit votes with its symbols' tone energy, so one clear copy
// outweighs two faded into noise that agree by chance, while two copies
// nearly as strong still outvote it.
TEST(WordDetector, TheVoteWeighsEachCopyByItsToneEnergy) {
  struct Case {
    const char* name;
    float levels[3];  // of each copy's symbols
    int golay_errors;
    bool split;  // the plain vote decodes another word
  };
  // Copies 2 and 3 carry the same four wrong bits of half A: two against
  // one, beyond what Golay corrects.
  const Case cases[] = {
      {"a clear first copy outweighs two faded ones", {8.0f, 2.0f, 2.0f}, 0, true},
      {"two copies nearly as strong outvote it", {5.0f, 4.0f, 4.0f}, 4, false},
      {"equal levels: the majority", {4.0f, 4.0f, 4.0f}, 4, false},
  };
  for (const Case& c : cases) {
    auto bits = CodedBits(kTo);
    for (int p : {2, 4, 6, 8}) bits[p + 49] ^= 1, bits[p + 98] ^= 1;
    const auto symbols = Tribits(bits);
    WordDetector d;
    // Symbols 0-15 carry copy 1, 16-32 copy 2 (and its first bit, the
    // stuff bit of copy 1), 33-48 copy 3.
    for (int i = 0; i < kSymbolsPerWord; ++i) d.WordPushSymbol(symbols[i], 1.0f, c.levels[i < 16 ? 0 : i < 33 ? 1 : 2]);
    EXPECT_EQ(d.WordDecode(), c.golay_errors) << c.name;
    EXPECT_EQ(d.WordGetDisagreements(), 4) << c.name;  // the count is the copies', whatever the levels
    EXPECT_EQ(d.WordVoteSplit(), c.split) << c.name;
    if (c.golay_errors == 0) {
      EXPECT_EQ(d.WordGetDecoded(), kTo) << c.name;
    }
  }
}

TEST_F(AcquisitionTest, CleanFrameAcquiresAndAnnouncesTheFrameFirst) {
  Silence(10);
  Send(CodedBits(kTo), {2});
  Send(CodedBits(kTo), {2});
  Send(CodedBits(kTis), {2});
  EXPECT_TRUE(stream.sync);
  EXPECT_EQ(acq.SelectedPhase(), 2);
  EXPECT_EQ(stream.timing_offset, acq.PhaseOffset(2));
  const std::vector<std::string> order = {"begin", "word", "word", "word"};
  EXPECT_EQ(host.calls, order);
  ASSERT_EQ(host.posted.size(), 3u);
  EXPECT_EQ(host.posted[0].word, kTo);
  EXPECT_EQ(host.posted[2].word, kTis);
  for (const auto& r : host.posted) {
    EXPECT_EQ(r.bad, 0);
    EXPECT_EQ(r.disagreements, 0);
    EXPECT_DOUBLE_EQ(r.quality, 2.5);
  }
  EXPECT_EQ(std::vector<uint8_t>(host.posted[2].raw_bits, host.posted[2].raw_bits + kBitsPerWord),
            CodedBits(kTis));
}

TEST(WordAcquisitionSearch, SyncVotesThreshold) {
  for (int disagreements : {10, 11}) {
    FakeStream stream;
    RecordingHost host;
    WordAcquisition acq{&host};
    auto bits = CodedBits(kTo);
    for (int i = 0; i < disagreements; ++i) bits[2 * i] ^= 1;  // copy 1 only: the vote holds
    for (uint8_t s : Tribits(bits)) {
      stream.tribit[0] = s;
      stream.magnitude[0] = 1.0f;
      acq.AcquireWord(stream);
    }
    // A word with disagreements is taken a symbol later, when no phase has
    // done better.
    stream.tribit[0] = 8;
    acq.AcquireWord(stream);
    EXPECT_EQ(host.posted.size(), disagreements <= 10 ? 1u : 0u) << disagreements;
  }
}

// The phase whose windows run most of a symbol ahead (phase 5, 40 samples
// after the phase on the symbols) completes the word one symbol before the
// phase on the symbols, with disagreements from the straddled windows; the
// phase on the symbols, with none, must win. Alone, the early phase still
// acquires, one symbol late, and its next word comes in time.
TEST(WordAcquisitionSearch, FewestDisagreementsWinOverTheEarliestPhase) {
  const AleWord kNext = MakeAleWord(kPreambleTis, 'X', 'Y', 'Z');
  for (bool on_symbols_too : {true, false}) {
    SCOPED_TRACE(on_symbols_too);
    FakeStream stream;
    RecordingHost host;
    WordAcquisition acq{&host};
    std::vector<uint8_t> seq(5, 8);  // no tone before the frame
    for (AleWord w : {kTo, kNext})
      for (uint8_t s : Tribits(CodedBits(w))) seq.push_back(s);
    seq.push_back(8);
    // Phase 5 reads one symbol ahead, and the first copy of the first word
    // straddled: seven bits off.
    std::vector<uint8_t> ahead(seq.begin() + 1, seq.end());
    ahead.push_back(8);
    auto first = CodedBits(kTo);
    for (int i = 0; i < 7; ++i) first[3 * i + 1] ^= 1;
    const auto garbled = Tribits(first);
    std::copy(garbled.begin(), garbled.end(), ahead.begin() + 4);
    for (size_t t = 0; t < seq.size(); ++t) {
      for (int i = 0; i < WordAcquisition::kPhases; ++i) stream.tribit[acq.PhaseOffset(i)] = 8;
      if (on_symbols_too) stream.tribit[acq.PhaseOffset(0)] = seq[t];
      stream.tribit[acq.PhaseOffset(5)] = ahead[t];
      for (int i = 0; i < WordAcquisition::kPhases; ++i) stream.magnitude[acq.PhaseOffset(i)] = 1.0f;
      acq.AcquireWord(stream);
    }
    ASSERT_EQ(host.posted.size(), 2u);
    EXPECT_EQ(host.posted[0].word, kTo);
    EXPECT_EQ(host.posted[0].disagreements, on_symbols_too ? 0 : 7);
    EXPECT_EQ(acq.SelectedPhase(), on_symbols_too ? 0 : 5);
    EXPECT_EQ(host.posted[1].word, kNext);
    EXPECT_EQ(host.posted[1].bad, 0);
  }
}

// Symbols seen best halfway between delay-line offsets 0 and 16, where the
// windows at those two straddle symbol boundaries too much to pass.
TEST_F(AcquisitionTest, PhaseHalfwayBetweenSixteenSampleStepsAcquires) {
  auto straddled = CodedBits(kTo);
  for (int i = 0; i < 12; ++i) straddled[4 * i] ^= 1;  // 12 disagreements: over SVOTES
  const auto clean = Tribits(CodedBits(kTo));
  const auto off = Tribits(straddled);
  for (int s = 0; s < kSymbolsPerWord; ++s) {
    for (uint32_t& t : stream.tribit) t = 8;
    for (float& m : stream.magnitude) m = 0.0f;
    stream.tribit[0] = stream.tribit[16] = off[s];
    stream.tribit[8] = clean[s];
    stream.magnitude[0] = stream.magnitude[8] = stream.magnitude[16] = 1.0f;
    acq.AcquireWord(stream);
  }
  ASSERT_TRUE(stream.sync);
  EXPECT_EQ(stream.timing_offset, 8u);
  ASSERT_EQ(host.posted.size(), 1u);
  EXPECT_EQ(host.posted[0].word, kTo);
  EXPECT_EQ(host.posted[0].disagreements, 0);
}

TEST_F(AcquisitionTest, CorrectedWordDoesNotAcquireButIsGoodOnceAcquired) {
  auto corrected = CodedBits(kTo);
  corrected[5] ^= 1;
  corrected[5 + 49] ^= 1;  // the vote is wrong: one Golay correction
  Send(corrected, {1});
  EXPECT_FALSE(stream.sync);  // SERRORS 0
  Send(CodedBits(kTo), {1});
  ASSERT_TRUE(stream.sync);
  Send(corrected, {1});
  // The corrected word before the clean one is taken once it acquired.
  ASSERT_EQ(host.posted.size(), 3u);
  EXPECT_EQ(host.posted[2].word, kTo);
  EXPECT_EQ(host.posted[2].golay_errors, 1);
  EXPECT_EQ(host.posted[2].bad, 0);  // FERRORS 3
}

// A short frame (TO, TO, TIS) on a slow fade: the first two words miss the
// acquisition test (a Golay correction, more than SVOTES disagreements), the
// TIS acquires. The words before it, at the phase found, belong to the frame.
TEST_F(AcquisitionTest, WordsBeforeTheAcquiringWordJoinTheFrame) {
  auto corrected = CodedBits(kTo);
  corrected[5] ^= 1;
  corrected[5 + 49] ^= 1;  // one Golay correction
  // Another address after the corrected word: the two are no repeated
  // address, so they do not start the frame themselves.
  const AleWord other = MakeAleWord(kPreambleTo, 'D', 'E', 'F');
  auto votes = CodedBits(other);
  for (int i = 0; i < 14; ++i) votes[3 * i] ^= 1;  // 14 disagreements, the vote right
  auto twice = CodedBits(kTo);
  // Two Golay corrections of bits all three copies carried alike: no pair
  // starts a frame.
  for (int p : {5, 7}) twice[p] = twice[p + 49] = twice[p + 98] ^= 1;
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> before;
    bool look_back;
    std::vector<AleWord> posted;  // up to and with the TIS
  };
  const std::vector<Case> cases = {
      {"both earlier words", {corrected, votes}, true, {kTo, other, kTis}},
      {"a ruined slot ends the look-back", {corrected, Garbled(kTo), votes}, true, {other, kTis}},
      {"two slots at most", {twice, twice, twice}, true, {kTo, kTo, kTis}},
      {"enciphered words: none", {corrected, votes}, false, {kTis}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh(c.look_back);
    Silence(3);
    for (const auto& w : c.before) Send(w, {2});
    EXPECT_FALSE(stream.sync);
    Send(CodedBits(kTis), {2});
    ASSERT_TRUE(stream.sync);
    ASSERT_EQ(host.posted.size(), c.posted.size());
    for (size_t i = 0; i < c.posted.size(); ++i) {
      EXPECT_EQ(host.posted[i].word, c.posted[i]) << i;
      EXPECT_EQ(host.posted[i].bad, 0) << i;
      EXPECT_EQ(host.posted[i].mark, i == 0 ? kRxMarkFrameStart : 0) << i;
    }
    EXPECT_EQ(host.calls.front(), "begin");  // before the first word
  }
}

// The slot before a frame's first word that decodes within the frame's
// limits but too unsure to join the frame is handed on with the first word
// (the parser tells a call's tail by it); a ruined one is not.
TEST_F(AcquisitionTest, AnUnsureWordBeforeTheFrameIsHandedOnWithItsFirstWord) {
  auto unsure = CodedBits(kFrom);
  for (int i = 0; i < 24; ++i) unsure[2 * i] ^= 1;  // 24 disagreements, the vote right
  auto corrected = CodedBits(kTo);
  corrected[5] ^= 1;
  corrected[5 + 49] ^= 1;  // one Golay correction: taken back
  // Another address after it (no repeated address, so the two do not start
  // the frame themselves), 14 disagreements: taken back too.
  auto votes = CodedBits(MakeAleWord(kPreambleTo, 'D', 'E', 'F'));
  for (int i = 0; i < 14; ++i) votes[3 * i] ^= 1;
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> before;
    size_t posted;  // with the TIS
    uint32_t word;
    int votes;
  } cases[] = {
      {"24 disagreements", {unsure}, 1, kFrom & 0xFFFFFF, 24},
      {"ruined", {Garbled(kFrom)}, 1, 0, 0},
      {"before the two slots taken back", {unsure, corrected, votes}, 3, kFrom & 0xFFFFFF, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh(true);
    Silence(3);
    for (const auto& w : c.before) Send(w, {2});
    Send(CodedBits(kTis), {2});
    ASSERT_EQ(host.posted.size(), c.posted);
    EXPECT_EQ(host.posted.back().word, kTis);
    EXPECT_EQ(host.posted[0].mark, kRxMarkFrameStart);
    EXPECT_EQ(host.posted[0].unsure_word_before, c.word);
    EXPECT_EQ(host.posted[0].unsure_before_disagreements, c.votes);
  }
}

// A frame's first word says whether the two slots before it held no signal
// (a sounding that begins the transmission) or a signal (a call's tail after
// its call words, even words Golay fails on): noise's disagreements, digital
// silence or a steady tune tone are no signal; a slot not heard is taken for
// one, and so is one that disagrees as noise does but lies near a word's code
// (a call word in a fade).
TEST_F(AcquisitionTest, AFrameThatBeganTheTransmissionIsMarkedSo) {
  auto failed = CodedBits(kTo);  // four bits of a half wrong in all copies
  for (int copy = 0; copy < 3; ++copy)
    for (int k = 0; k < 4; ++k) failed[49 * copy + 2 * k] ^= 1;
  auto unsure = CodedBits(kFrom);
  for (int i = 0; i < 24; ++i) unsure[2 * i] ^= 1;  // 24 disagreements
  // 32 disagreements, more than a word of the frame may have, yet 32 of the
  // 144 copy bits from the word's code, where noise lies 37 or more from
  // every word's.
  auto faded = CodedBits(kFrom);
  for (int i = 0; i < 32; ++i) faded[49 + i + (i >= 16 ? 16 : 0)] ^= 1;
  const std::vector<uint8_t> tune(kBitsPerWord, 0);  // one tone throughout
  struct Case {
    const char* name;
    int silence;  // symbols before the slots
    std::vector<std::vector<uint8_t>> before;
    int no_signal;
  } cases[] = {
      {"digital silence", 2 * kSymbolsPerWord + 3, {}, 1},
      {"noise", 3, {Garbled(kTo), Garbled(kFrom)}, 1},
      {"a tune tone", 3, {tune, tune}, 1},
      {"a call word Golay fails on", 3, {Garbled(kTo), failed}, 0},
      {"a signal two slots before", 3, {failed, Garbled(kTo)}, 0},
      {"24 disagreements", 3, {Garbled(kTo), unsure}, 0},
      {"a call word in a fade", 3, {Garbled(kTo), faded}, 0},
      {"a receiver just started", 3, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh(true);
    Silence(c.silence);
    for (const auto& w : c.before) Send(w, {2});
    Send(CodedBits(kTis), {2});
    ASSERT_FALSE(host.posted.empty());
    EXPECT_EQ(host.posted[0].word, kTis);
    EXPECT_EQ(host.posted[0].mark, kRxMarkFrameStart);
    EXPECT_EQ(host.posted[0].no_signal_before, c.no_signal);
  }
}

// A short frame on a slow fade with no word that passes the acquisition
// test: two slots in a row at one phase that pass looser limits start it.
TEST_F(AcquisitionTest, TwoMarginalWordsInARowStartTheFrame) {
  auto votes = [](AleWord w, int n) {
    auto bits = CodedBits(w);
    for (int i = 0; i < n; ++i) bits[3 * i + 1] ^= 1;  // n disagreements, the vote right
    return bits;
  };
  auto corrected = [](AleWord w, std::initializer_list<int> positions) {
    auto bits = CodedBits(w);
    for (int p : positions) bits[p] = bits[p + 49] ^= 1;  // one Golay correction each
    return bits;
  };
  // Corrections of bits all three copies carried alike: a slot across two
  // repetitions of one word reads so.
  auto unanimous = [](AleWord w, std::initializer_list<int> positions) {
    auto bits = CodedBits(w);
    for (int p : positions) bits[p] = bits[p + 49] = bits[p + 98] ^= 1;
    return bits;
  };
  // n disagreements, of them the Golay corrections at `positions` (two
  // copies wrong there; positions 2, 5, 8, ...: the others' disagreements
  // lie elsewhere).
  auto weak = [&](AleWord w, int n, std::initializer_list<int> positions) {
    auto bits = votes(w, n - static_cast<int>(positions.size()));
    for (int p : positions) bits[p] = bits[p + 49] ^= 1;
    return bits;
  };
  const AleWord kRep = MakeAleWord(kPreambleRep, 'A', 'B', 'C');
  const AleWord kToAbd = MakeAleWord(kPreambleTo, 'A', 'B', 'D');
  const AleWord kTisAbc = MakeAleWord(kPreambleTis, 'A', 'B', 'C');
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> frame;
    bool look_back;
    std::vector<AleWord> posted;
  };
  const std::vector<Case> cases = {
      {"14 and 16 disagreements", {votes(kTo, 14), votes(kTo, 16), votes(kTis, 14)}, true, {kTo, kTo, kTis}},
      {"20 disagreements each", {votes(kTo, 20), votes(kTo, 20), votes(kTis, 20)}, true, {kTo, kTo, kTis}},
      {"one marginal word alone", {votes(kTo, 14), Garbled(kTo), votes(kTis, 14)}, true, {}},
      {"more than 20 disagreements, other characters", {votes(kTo, 21), votes(kToAbd, 21)}, true, {}},
      // The same address word in both slots, as a scanning call's TO words
      // come at AWGN -8 dB.
      {"24 disagreements and three corrections each, TO and TO",
       {weak(kTo, 24, {2, 8, 14}), weak(kTo, 24, {5, 11, 17})}, true, {kTo, kTo}},
      {"more than 24 disagreements, TO and TO", {votes(kTo, 25), votes(kTo, 25)}, true, {}},
      {"corrections the copies agreed on", {unanimous(kTo, {5}), unanimous(kTo, {8})}, true, {}},
      {"one slot's correction the copies agreed on", {weak(kTo, 20, {2, 8}), unanimous(kTo, {8})}, true, {}},
      // A corrected word pairs only with the same address word: a
      // miscorrected one would start a frame with a wrong address.
      {"a correction, the address sent again", {corrected(kTo, {5}), votes(kRep, 14), votes(kTis, 30)}, true,
       {kTo, kRep, kTis}},
      {"a correction in each, TO and TO", {corrected(kTo, {5}), corrected(kTo, {8})}, true, {kTo, kTo}},
      {"a repeated TIS, corrected", {corrected(kTis, {5}), corrected(kTis, {8})}, true, {kTis, kTis}},
      {"a Golay correction, another word before", {votes(kTo, 14), corrected(kTis, {5})}, true, {}},
      {"a correction in each, other characters", {corrected(kTo, {5}), corrected(kToAbd, {8})}, true, {}},
      {"the same characters, TO then TIS", {corrected(kTo, {5}), corrected(kTisAbc, {8})}, true, {}},
      {"four corrections in one slot", {corrected(kTo, {2, 8, 14, 20}), corrected(kTo, {8})}, true, {}},
      {"enciphered words: none", {votes(kTo, 14), votes(kTo, 16), votes(kTis, 14)}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh(c.look_back);
    Silence(3);
    for (const auto& w : c.frame) Send(w, {3});
    Silence(2);
    EXPECT_EQ(stream.sync, !c.posted.empty());
    ASSERT_EQ(host.posted.size(), c.posted.size());
    for (size_t i = 0; i < c.posted.size(); ++i) {
      EXPECT_EQ(host.posted[i].word, c.posted[i]) << i;
      EXPECT_EQ(host.posted[i].bad, 0) << i;
      EXPECT_EQ(host.posted[i].mark, i == 0 ? kRxMarkFrameStart : 0) << i;
    }
    if (!c.posted.empty()) {
      EXPECT_EQ(host.calls.front(), "begin");
    }
  }
}

TEST_F(AcquisitionTest, EqualQualityTieTakesTheLowerPhase) {
  Send(CodedBits(kTo), {1, 3});
  ASSERT_EQ(host.posted.size(), 1u);
  EXPECT_EQ(acq.SelectedPhase(), 1);
}

TEST_F(AcquisitionTest, StrongestPhaseWins) {
  for (uint8_t s : Tribits(CodedBits(kTo))) {
    for (int i = 0; i < 4; ++i) {
      stream.tribit[acq.PhaseOffset(i)] = s;
      stream.magnitude[acq.PhaseOffset(i)] = i == 2 ? 0.9f : 0.4f;
    }
    acq.AcquireWord(stream);
  }
  ASSERT_EQ(host.posted.size(), 1u);
  EXPECT_EQ(acq.SelectedPhase(), 2);
}

// A frame that begins soon after another (the called station's response),
// at another symbol timing, while the worker has not yet ended the frame
// before (word sync still set): it is acquired from its first word. The
// frame's own words, at the phases next to the selected one, or repeated
// (where a slot across two of them holds a rotated word), begin nothing.
TEST_F(AcquisitionTest, AFrameRightAfterAnotherIsAcquiredWhileTheOneBeforeIsOpen) {
  const AleWord kToKlm = MakeAleWord(kPreambleTo, 'K', 'L', 'M');
  const AleWord kTisAbc = MakeAleWord(kPreambleTis, 'A', 'B', 'C');
  for (int gap : {0, 3, 20, 60}) {
    SCOPED_TRACE(gap);
    StartFresh(true);
    Silence(3);
    for (AleWord w : {kTo, kTo, kTo, kTis, kTis})
      for (uint8_t s : Tribits(CodedBits(w))) Symbol(s, {1, 2, 3});
    ASSERT_TRUE(stream.sync);
    const size_t before = host.posted.size();
    ASSERT_EQ(std::count(host.calls.begin(), host.calls.end(), "begin"), 1);
    Silence(gap);
    Send(CodedBits(kToKlm), {6});
    Send(CodedBits(kTisAbc), {6});
    ASSERT_GT(host.posted.size(), before);
    const auto start = std::find_if(host.posted.begin() + static_cast<long>(before), host.posted.end(),
                                    [](const RxWordRecord& r) { return r.mark == kRxMarkFrameStart; });
    ASSERT_NE(start, host.posted.end());
    EXPECT_EQ(start->word, kToKlm);
    EXPECT_EQ(host.posted.back().word, kTisAbc);
    EXPECT_EQ(acq.SelectedPhase(), 6);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "begin"), 2);
  }
}

TEST_F(AcquisitionTest, RefusedWordDoesNotAcquire) {
  Send(CodedBits(MakeAleWord(kPreambleTo, 'a', 'b', 'c')), {0});
  EXPECT_FALSE(stream.sync);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(AcquisitionTest, AcquiredPostsBadWordsToo) {
  Send(CodedBits(kTo), {0});
  Send(Garbled(kTis), {0});
  ASSERT_EQ(host.posted.size(), 2u);
  EXPECT_EQ(host.posted[1].bad, 1);
  EXPECT_EQ(host.posted[1].disagreements, 40);
}

TEST_F(AcquisitionTest, AqcBurstAfterFromRealignsOnceBySevenSymbols) {
  host.aqc = true;
  Send(CodedBits(kFrom), {0});
  ASSERT_EQ(host.posted.size(), 1u);
  // The burst's seven symbols come between the FROM word and the next word.
  for (int i = 0; i < 7; ++i) Symbol(i % 8, {0});
  Send(CodedBits(kTis), {0});
  // The first decode (42 symbols of word, 7 of burst) is bad and dropped; the
  // retry seven symbols later decodes the word.
  ASSERT_EQ(host.posted.size(), 2u);
  EXPECT_EQ(host.posted[1].word, kTis);
  EXPECT_EQ(host.posted[1].bad, 0);
  EXPECT_EQ(acq.BitCounter(), 0);
}

TEST_F(AcquisitionTest, SecondBadWordAfterRealignIsPosted) {
  host.aqc = true;
  Send(CodedBits(kFrom), {0});
  Send(Garbled(kTis), {0});  // bad: realign, nothing posted
  EXPECT_EQ(host.posted.size(), 1u);
  EXPECT_EQ(acq.BitCounter(), kBitsPerWord - 21);
  for (int i = 0; i < 7; ++i) Symbol(8, {0});
  ASSERT_EQ(host.posted.size(), 2u);
  EXPECT_EQ(host.posted[1].bad, 1);
}

TEST_F(AcquisitionTest, NoRealignWhileDbmBlockIsReceived) {
  host.aqc = true;
  host.dbm = true;
  Send(CodedBits(kFrom), {0});
  Send(Garbled(kTis), {0});
  ASSERT_EQ(host.posted.size(), 2u);
  EXPECT_EQ(host.posted[1].bad, 1);
}

TEST_F(AcquisitionTest, NoRealignInNormalMode) {
  Send(CodedBits(kFrom), {0});
  Send(Garbled(kTis), {0});
  ASSERT_EQ(host.posted.size(), 2u);
}

TEST_F(AcquisitionTest, SilenceNeverShowsSync) {
  Silence(200);
  EXPECT_FALSE(acq.AnyWordDetectorSynced());
}

TEST_F(AcquisitionTest, SearchAfterAFrameDoesNotReacquireItsFirstWord) {
  // Phase 0 hears the frame one symbol later than phase 1, so when phase 1
  // acquires, phase 0 holds the first word less its last symbol.
  auto first = Tribits(CodedBits(kTo));
  uint32_t previous = 8;
  for (uint8_t s : first) {
    stream.tribit[acq.PhaseOffset(1)] = s;
    stream.magnitude[acq.PhaseOffset(1)] = 1.0f;
    stream.tribit[acq.PhaseOffset(0)] = previous;
    stream.magnitude[acq.PhaseOffset(0)] = 0.9f;
    previous = s;
    acq.AcquireWord(stream);
  }
  ASSERT_EQ(acq.SelectedPhase(), 1);
  Send(Garbled(kTis), {1});  // bad: the parser ends the frame
  stream.sync = false;
  // The next symbol at phase 0 happens to be the missing one.
  Symbol(first.back(), {0});
  EXPECT_FALSE(stream.sync);
  EXPECT_EQ(host.posted.size(), 2u);
}

// The parser learns where a frame begins (the first word's mark) and when
// word sync was lost with no frame found after it for three word times, once.
TEST_F(AcquisitionTest, MarksTheFrameStartAndReportsLostSyncOnce) {
  Silence(200);
  EXPECT_TRUE(host.calls.empty());  // never locked: nothing was lost
  Send(CodedBits(kTo), {2});
  Send(CodedBits(kTis), {2});
  ASSERT_EQ(host.posted.size(), 2u);
  EXPECT_EQ(host.posted[0].mark, kRxMarkFrameStart);
  EXPECT_EQ(host.posted[1].mark, 0);
  stream.sync = false;  // cleared from outside, as the parser does
  Silence(WordAcquisition::kSyncLostSymbols - 1);
  EXPECT_EQ(host.calls.back(), "word");
  Silence(1);
  EXPECT_EQ(host.calls.back(), "lost");
  Silence(3 * WordAcquisition::kSyncLostSymbols);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "lost"), 1);
  // A frame found in time: no loss to report.
  Send(CodedBits(kTo), {1});
  stream.sync = false;
  Silence(kSymbolsPerWord);
  Send(CodedBits(kTo), {1});
  EXPECT_EQ(host.posted.back().mark, kRxMarkFrameStart);
  Silence(10);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "lost"), 1);
}

TEST_F(AcquisitionTest, AnyDetectorSyncedTakesTheFlags) {
  auto bits = CodedBits(kTo);
  // Less than a word: no detector has acquired, but the copies repeat.
  for (int i = 0; i < 40; ++i) Symbol(Tribits(bits)[i % kSymbolsPerWord], {3});
  EXPECT_TRUE(acq.AnyWordDetectorSynced());
  EXPECT_FALSE(acq.AnyWordDetectorSynced());
}

// A phase five steps (of eight a symbol) ahead of the selected one passes a
// clean word just before the frame's next slot ends. When the slot, a
// symbol later, decodes the same word, it was the frame's own word seen
// early, and no new frame begins (a call was cut short, its caller shown as
// a sounding); when the slot holds another word, the early one begins a
// frame, a symbol late.
TEST_F(AcquisitionTest, AWordJustAheadOfTheFramesSlotWaitsForThatSlot) {
  const AleWord kOther = MakeAleWord(kPreambleFrom, 'K', 'L', 'M');
  struct Case {
    const char* name;
    AleWord in_slot;  // what the selected phase decodes in the frame's third slot
    int begins;
  };
  const Case cases[] = {{"the slot decodes the same word", kTis, 1}, {"the slot holds another word", kOther, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh(true);
    Silence(3);
    // Phase 2 hears TO, TO and the slot's word; phase 5 steps ahead of it
    // (phase 3 of the symbol before) hears only the TIS, a symbol early.
    std::vector<uint8_t> selected;
    for (AleWord w : {kTo, kTo, c.in_slot})
      for (uint8_t s : Tribits(CodedBits(w))) selected.push_back(s);
    selected.push_back(8);
    selected.push_back(8);
    std::vector<uint8_t> early(selected.size(), 8);
    const auto tis = Tribits(CodedBits(kTis));
    std::copy(tis.begin(), tis.end(), early.begin() + 2 * kSymbolsPerWord - 1);
    for (size_t i = 0; i < selected.size(); ++i) TwoPhases(2, selected[i], 1.0f, 3, early[i], 1.0f);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "begin"), c.begins);
    ASSERT_EQ(host.posted.size(), 3u + (c.begins - 1));
    EXPECT_EQ(host.posted[2].word, c.in_slot);
    if (c.begins == 2) {
      EXPECT_EQ(host.posted[3].word, kTis);
      EXPECT_EQ(host.posted[3].mark, kRxMarkFrameStart);
      EXPECT_EQ(acq.SelectedPhase(), 3);
    } else {
      EXPECT_EQ(acq.SelectedPhase(), 2);
    }
  }
}

// The selected phase sits off the symbols and decodes the frame's last TIS
// only with a Golay correction (no clean word: the frame's clean words end
// a slot earlier); a phase five steps after it, on the symbols, passes the
// same TIS clean, after the frame's last clean word and less than a symbol
// off its slot. It is the frame's word again, and begins no frame (a
// scanning call was acquired again and again, its call part lost). Another
// word there begins one.
TEST_F(AcquisitionTest, AWordJustOffTheFramesSlotThatRepeatsItsLastWordBelongsToIt) {
  auto corrected = CodedBits(kTis);
  corrected[5] ^= 1;
  corrected[5 + 49] ^= 1;  // one Golay correction
  const AleWord kOther = MakeAleWord(kPreambleTis, 'K', 'L', 'M');
  struct Case {
    const char* name;
    AleWord late;  // what the phase on the symbols hears in the last slot
    int begins;
  };
  const Case cases[] = {{"the frame's last word again", kTis, 1}, {"another word", kOther, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh(true);
    Silence(3);
    std::vector<uint8_t> selected, on_symbols;
    for (AleWord w : {kTo, kTo, kTis})
      for (uint8_t s : Tribits(CodedBits(w))) selected.push_back(s);
    on_symbols = selected;
    for (uint8_t s : Tribits(corrected)) selected.push_back(s);
    for (uint8_t s : Tribits(CodedBits(c.late))) on_symbols.push_back(s);
    selected.push_back(8);
    on_symbols.push_back(8);
    for (size_t i = 0; i < selected.size(); ++i) TwoPhases(2, selected[i], 1.0f, 7, on_symbols[i], 0.8f);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "begin"), c.begins);
    ASSERT_EQ(host.posted.size(), 4u + (c.begins - 1));
    EXPECT_EQ(host.posted[3].word, kTis);
    EXPECT_EQ(host.posted[3].golay_errors, 1);
    EXPECT_EQ(host.posted[3].bad, 0);
    if (c.begins == 2) {
      EXPECT_EQ(host.posted[4].word, kOther);
      EXPECT_EQ(acq.SelectedPhase(), 7);
    } else {
      EXPECT_EQ(acq.SelectedPhase(), 2);
    }
  }
}

}  // namespace
