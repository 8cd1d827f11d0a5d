// A fresh station database with one own address (ABC), one other station
// (XYZ) and channels 1..3 in scan group 0; the words every composer sends and
// the events the received-frame handler hands on are recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ale/ale_timing.h"
#include "ale/cmd_decoder.h"
#include "ale/frame_builders.h"
#include "ale/frame_composition.h"
#include "ale/golay.h"
#include "ale/protocol_trace.h"
#include "ale/rx_frame_handler.h"
#include "ale/rx_frame_parser.h"
#include "ale/word_coding.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/database/database_fixture.h"

inline std::vector<uint32_t> g_tx_words;
inline std::vector<std::pair<EventId, int>> g_rx_events;
inline void RecordTxWord(uint32_t w) { g_tx_words.push_back(w); }
inline void RecordRxEvent(EventId e, int target) { g_rx_events.push_back({e, target}); }

// A 2G word from a preamble and three characters.
inline uint32_t W(uint32_t preamble, const char* chars) {
  return MakeWord(preamble, chars[0], chars[1], chars[2]);
}

class FramesTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    LoadFresh();
    AddOwn("ABC");
    AddOtherAddress("XYZ", 0, 2048, 1045);
    for (int n = 1; n <= 3; ++n) AddChannel(n, 7000000u + 1000000u * n);
    SelectChannel(1);
    InitWordModem(20, 2000);  // a fresh transmit queue for every test
    InitFrameComposer();
    ResetRxParser();
    ResetSlotWidths();
    ClearCommandCapture();
    g_tx_words.clear();
    g_rx_events.clear();
    SetTxWordObserver(RecordTxWord);
    SetRxEventObserver(RecordRxEvent);
    // Start from a clean receive context.
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    g_rx_events.clear();
  }
  void TearDown() override {
    SetTxWordObserver(nullptr);
    SetRxEventObserver(nullptr);
    FlushAllSections();
    ResetRxParser();
    DatabaseTest::TearDown();
  }

  static void AddOwn(const char* name) {
    OwnAddressRecord r{};
    strcpy(r.name, name);
    ASSERT_NE(AddOwnAddress(&r), nullptr);
  }
  static void AddChannel(int n, uint32_t rx_hz, uint32_t permission = 3) {
    ChannelRecord c{};
    c.number = static_cast<uint8_t>(n);
    c.used = 1;
    c.permission = permission;
    c.groups = 1;  // scan group 0
    c.rx_frequency = rx_hz;
    c.tx_frequency = rx_hz;
    c.own_address = 0;
    ASSERT_TRUE(StoreChannelRecord(&c));
  }

  // A word decoded from noise: about 36 of the 48 positions disagree.
  static constexpr int kNoiseDisagreements = 36;
  // How a good word of two or three Golay corrections came from its copies:
  // right (the vote wrong where it was corrected, each such bit carried by
  // two copies against the third), or miscorrected (the word sent differs
  // from the one decoded in eight positions of a half, two copies of all but
  // the corrections' count of them wrong: the vote lies that count from the
  // decoded word). By default a word of three corrections is miscorrected,
  // as such words often are, and one of two came right.
  enum class Corrected { kByDefault, kRight, kMiscorrected };
  // The three copies of a received word as the receiver heard them: noise's
  // bits for a word of noise's disagreements, else the word's code (or the
  // code of the word sent, for a miscorrected one) with one copy wrong at as
  // many further positions as the copies disagree.
  static void FillRawBits(RxWordRecord& r, bool noise = false, Corrected how = Corrected::kByDefault) {
    if (noise || (r.bad && r.disagreements >= kNoiseDisagreements - 1)) {
      uint32_t x = 0x9E3779B9u ^ r.word;
      for (uint8_t& b : r.raw_bits) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 31);
      }
      return;
    }
    const uint32_t decoded = r.word & 0xFFFFFF;
    const int corrections = r.golay_errors;
    const bool shaped = !r.bad && (corrections == 2 || corrections == 3);
    const bool miscorrected =
        shaped && (how == Corrected::kMiscorrected || (how == Corrected::kByDefault && corrections == 3));
    // Half A's 24 code bits; bit 23 - k goes out at position 2k of a copy.
    auto code_a = [](uint32_t data) { return data << 12 | GolayEncode(data); };
    uint32_t sent = decoded;
    uint32_t two_copies_wrong = 0;  // half A's bits two copies carry wrong
    uint32_t kept = 0;              // and those the further disagreements leave alone
    if (miscorrected) {
      uint32_t other = 0;
      while (__builtin_popcount(code_a(other) ^ code_a(decoded >> 12)) != 8) ++other;
      sent = other << 12 | (decoded & 0xFFF);
      const uint32_t differing = code_a(other) ^ code_a(decoded >> 12);
      kept = differing;
      for (uint32_t bit = 1, n = 0; bit != 0 && n < static_cast<uint32_t>(8 - corrections); bit <<= 1)
        if (differing & bit) two_copies_wrong |= bit, ++n;
    } else if (shaped) {
      two_copies_wrong = kept = (1u << corrections) - 1;
    }
    CodeWordBits(sent, r.raw_bits);
    for (int k = 0; k < 24; ++k)
      if (two_copies_wrong >> (23 - k) & 1) r.raw_bits[2 * k] ^= 1, r.raw_bits[2 * k + 49] ^= 1;
    for (int p = 0; p < r.disagreements && p < 48; ++p)
      if (p % 2 != 0 || !(kept >> (23 - p / 2) & 1)) r.raw_bits[p + 49 * (p % 3)] ^= 1;
  }
  // Feeds words to the receive parser as received records.
  static void Feed(uint32_t word, int bad = 0, int disagreements = 2) {
    RxWordRecord r{};
    r.word = word & 0xFFFFFF;
    r.bad = bad;
    r.quality = 10.0;
    r.disagreements = disagreements;
    FillRawBits(r);
    ParseRxWord(r);
  }
  // The noise after a transmission: its first bad word ends the frame; for
  // another station's frame whose last address may have been cut short, the
  // next slot's noise shows that the transmission ended there.
  static void EndFrame() {
    Feed(0, 1, kNoiseDisagreements);
    if (GetRxParserState() != kRxIdle) Feed(0, 1, kNoiseDisagreements);
  }
  static void FeedFrame(const std::vector<uint32_t>& words, bool end_with_bad_word = true) {
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (uint32_t w : words) Feed(w);
    if (end_with_bad_word) EndFrame();
  }

  static std::vector<EventId> Posted() {
    std::vector<EventId> out;
    for (auto& e : g_rx_events)
      if (e.second == 0) out.push_back(e.first);
    return out;
  }
  static bool WasPosted(EventId id) {
    for (auto& e : g_rx_events)
      if (e.second == 0 && e.first == id) return true;
    return false;
  }
  // The transmitted words without their kind bits.
  static std::vector<uint32_t> TxWords() {
    std::vector<uint32_t> out;
    for (uint32_t w : g_tx_words) out.push_back(w & 0xFFFFFF);
    return out;
  }
  static std::vector<uint32_t> TxKinds() {
    std::vector<uint32_t> out;
    for (uint32_t w : g_tx_words) out.push_back(WordKind(w));
    return out;
  }
};
