// Receive frame parser: word routing, the 19-state 2G frame parser, address
// and message-text collection, frame statistics and the heard-address list.
#include "ale/rx_frame_parser.h"

#include <atomic>
#include <cmath>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ale/aqc_receiver.h"
#include "ale/cmd_decoder.h"
#include "ale/dbm_coding.h"
#include "ale/dtm_messages.h"
#include "core/event_ids.h"
#include "ale/frame_composition.h"
#include "ale/golay.h"
#include "ale/protocol_trace.h"
#include "ale/rx_frame_handler.h"
#include "ale/word_acquisition.h"
#include "ale/word_coding.h"
#include "core/ale_utils.h"
#include "core/crc16.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"

namespace {

// Parser state: the worker thread only.
int state = kRxIdle;
// The acquisition's number of the frame whose words are being handled.
uint32_t rx_frame = 0;
// The next frame has begun: the open one ends where it stands, and its
// ending address is not held for the slot after it.
bool next_frame_began = false;
// The next frame began in the word slot just after the open frame's ending
// address (or right after its last word): that slot held the next
// transmission, not a word of the address.
bool next_began_after_ending = false;
// The frame's ending waits one slot more for the next frame, whose first
// word may have begun in the slot that held a signal.
bool held_for_next_frame = false;
// The next frame began on the open one's word timing, in the same
// acquisition: ending the open frame leaves the acquisition decoding there.
bool keep_word_sync = false;
// Word sync was lost: no word slot follows the open frame, so its ending
// address is not held for one either.
bool words_ended = false;
// The receiver was started afresh: the words still queued from before are
// the rest of a frame whose beginning is forgotten. Parsed from idle they
// would show another frame than the one on the air (a clear's ending
// address as a sounding), so they go until a new frame's first word.
bool drop_until_frame_start = false;
RxWordRecord current;
int consecutive_bad = 0;
char text[kRxTextBufferSize] = "";
int text_length = 0;
int address_words = 0;
// A bad word went into the address being collected: its characters are
// likely wrong, so the address is never reported.
bool address_tainted = false;
// The slot after the frame's ending address showed that the address went on
// (ShowsTheAddressWentOn): the address misses a word, unless that slot held
// the start of the next frame instead.
bool ending_went_on = false;
// A word slot was lost (a bad word, or one not taken) while the address was
// being collected: a word of it may be missing, so it counts only when its
// structure shows it complete (fill, or the full 15 characters).
bool address_slot_lost = false;
// The slot just before the present word was lost.
bool previous_slot_lost = false;
// A slot lost while the address was being collected may have held a word of
// it: bad, or a DATA or REP word not taken.
bool address_lost_a_word = false;
// The frame's last TIS or TWAS address met a bad word before its structure
// showed it complete: the next word slot tells whether the transmission
// ended there (noise) or went on (the address lost a word).
bool ending_held = false;
// A word clear of the loose limits went into the address being collected.
bool address_has_clean_word = false;
// The address was begun by a REP word right after a word near the loose
// limits: that word may be a miscorrected DATA word of the address before,
// which the REP word then goes on.
bool address_after_doubtful_word = false;
// The word before the present one lay near the loose limits.
bool previous_word_marginal = false;
// The words of the address being collected that lay near the loose limits
// (bit k: its word k).
unsigned address_marginal_words = 0;
// Of them, the words that needed as many Golay corrections as a good word
// may have: a word heard so is miscorrected often (a third of such words at
// AWGN -8 dB were not the ones sent), one with fewer corrections hardly ever,
// however many of its copies disagree.
unsigned address_doubtful_words = 0;
// The word slots heard after the frame's ending address, and their vote
// disagreements: a slot with no signal has many more than one with a word
// on the air, even a word Golay fails on.
int slots_after_ending = 0;
int votes_after_ending[2] = {};
// Word sync was lost after the ending address, and the acquisition judged the
// two word slots after the frame's last one free of a signal.
bool no_signal_after_frame = false;
// TO addresses made only of words near the loose limits, heard once: the
// heard list shows them when heard again.
char once[kHeardAddressSlots][16];
int once_count = 0;
// The good word before the present one in this frame (0 when it was bad or
// none came), the one before the address being collected, and the address's
// last word: a repetition ends with the word the next one is preceded by.
uint32_t previous_word = 0;
uint32_t word_before_address = 0;
uint32_t last_address_word = 0;
// The first word of the address being collected, and, once a sounding's
// copy began again one slot after a lost one, the words of a copy: that lost
// slot held the last word of the copy before.
uint32_t first_address_word = 0;
int copy_words = 0;
// The ending address just raised showed itself whole (see
// RxEndingAddressIsWhole).
bool ending_whole = false;
// The address being collected began with a bad TO word that decoded to the
// address before's first word: that address's next copy.
bool address_is_bad_copy = false;
// The ending address being finished was ended by the next one's first word.
bool ended_by_next = false;
// This frame was acquired while the one before was open short of its
// ending, or had just lost its word sync there, on that frame's word timing:
// it may be that frame's tail (the acquisition lost it to a fade and found
// it again), so an ending address of it heard once does not show a sounding
// whole by its own words. Off that timing it is another transmission.
bool cut_into_open_frame = false;
// The last frame lost its word sync short of its ending (a call whose tail
// a fade took): a frame acquired next on its word timing may be that tail.
bool lost_short_of_ending = false;
// The frame began with its TIS address (no call part was heard), and the
// TIS copy whose own words showed it complete that ended the frame before
// when that frame began so too: a TIS sounding split by a lost word comes
// as such frames one after another on one word timing ("" for none).
bool frame_began_with_tis = false;
// That TIS address began the transmission: the acquisition heard no signal
// in the word slots before it, as before a sounding, where a call's tail
// follows the call's words on the air.
bool frame_began_on_air = false;
char lone_tis_copy[16] = "";
char copy_before_frame[16] = "";
// The words of the address being collected that needed Golay corrections or
// lay near the loose limits (bit k: its word k).
unsigned address_corrected_words = 0;
// The ending address being collected was begun, right after another one, by
// a word near the loose limits that does not begin that one again (most
// often noise or a miscorrected word after a sounding's last copy).
bool address_began_unsure = false;
bool message_is_qamd = false;
// A word of the QAMD codes being collected was lost or doubtful: codes have
// no gap to show, so the text is not raised.
bool qamd_doubtful = false;
uint32_t word_crc = 0xFFFF;
double quality_sum = 0.0;
int disagreement_sum = 0;
int word_count = 0;
// The most disagreements and Golay errors among the words the frame took.
int worst_votes = 0;
int worst_golay = 0;
char heard[kHeardAddressSlots][16];
// Per heard entry, the words of it that lay near the loose limits.
unsigned heard_marginal[kHeardAddressSlots] = {};
// Per heard entry, the words of it that needed Golay corrections or lay near
// the loose limits.
unsigned heard_corrected[kHeardAddressSlots] = {};
// The called address being finished begins as a heard one and differs from
// it in a word that needed corrections in this copy.
bool copy_conflicts = false;
// Per heard entry, whether the frame showed it whole: one word without fill
// is also the scanning part's form of a longer address, and is whole when
// the call part went on from it with no slot lost (a message section, an
// ending, a next address by REP).
bool heard_whole[kHeardAddressSlots] = {};
bool heard_long_added = false;
// First words of TO addresses that went on with a good DATA word: such a
// word alone is the scanning part's form of a longer address, not a whole
// one, when that longer address was never confirmed.
char prefixes[kHeardAddressSlots][4];
int prefix_count = 0;
// A clean DATA word went on a TO address whose first word was lost: the
// frame called an address longer than one word.
bool long_address_cut = false;

bool IsPrefixOfALongerAddress(const char* entry) {
  if (strlen(entry) != 3) return false;
  for (int i = 0; i < prefix_count; ++i)
    if (strcmp(prefixes[i], entry) == 0) return true;
  return false;
}

void NotePrefix(const char* first_word) {
  if (IsPrefixOfALongerAddress(first_word) || prefix_count >= kHeardAddressSlots) return;
  memcpy(prefixes[prefix_count], first_word, 3);
  prefixes[prefix_count++][3] = '\0';
}

// Read by the audio thread (word acceptance, acquisition).
std::atomic<int> frame_is_aqc{0};
std::atomic<int> dbm_receiving{0};

constexpr int kQamdOffset = 128;
constexpr char kBadTextChar = kRxTextGapChar;

void Raise(EventId event) { HandleRxFrameEvent(event); }

void ResetFrameStats() {
  quality_sum = 0.0;
  disagreement_sum = 0;
  word_count = 0;
  worst_votes = worst_golay = 0;
  consecutive_bad = 0;
  ClearDtmBuffer();
}

void ReportParserError() {
  ++consecutive_bad;
  Raise(EV_PARSER_ERROR);
}

bool IsMarginal(const RxWordRecord& r);
bool MayBeMiscorrected(const RxWordRecord& r);
void AddHeard(const char* address, unsigned marginal_words, bool whole, unsigned corrected_words = 0);
void DoubtConflictingCopies();
void ShowHeardWhole(const char* address);
bool IsMiscorrectedCopy(const char* address, unsigned marginal_words);

// A TO address made only of words near the loose limits (a miscorrected word
// most often) joins the heard list only when heard again: the scanning part
// and the leading call send every address more than once. So does one that
// differs from a heard address only in such words.
// complete: the address's own words showed it complete (fill, 15 characters).
// One of this station's own addresses or nets: the station knows its own
// names whatever its book holds, and a call for it must not be lost.
bool IsOwnAddressOrNet(const char* name) { return FindOwnAddress(name) != nullptr || FindNet(name) != nullptr; }

void AddHeardOrHold(const char* address, bool whole, bool complete) {
  bool repeated = false;
  for (int i = 0; i < once_count && !repeated; ++i) repeated = strcmp(once[i], address) == 0;
  if (repeated) {
    AddHeard(address, 0, whole);  // a whole repetition confirms every word of it
    return;
  }
  // An address its fill does not end, with a word near those limits (a
  // miscorrected one, most often: a TO word of the scanning part read as
  // DATA makes "HIJHIJ"), waits for the address to come again too.
  const bool unsure_length = address_marginal_words != 0 && !complete;
  // Nor does a word that may be miscorrected name a station by itself
  // (HQBKLMNO for HIJKLMNO), nor does a REP word just after one (NO of
  // HIJKLMNO, its KLM miscorrected into a TO word); nor do words that no
  // fill ends and whose ending the frame did not show (USMANQ of USMANQ7, its
  // last word miscorrected into a TO word that ended it): the last word may
  // be lost. (One word alone is shown only where the frame showed it whole.)
  const bool cut = !complete && strlen(address) > 3 && !whole;
  const bool unsure_name = (address_doubtful_words != 0 || cut || address_after_doubtful_word || copy_conflicts) &&
                           !IsOwnAddressOrNet(address);
  if (address_has_clean_word && !unsure_length && !unsure_name &&
      !IsMiscorrectedCopy(address, address_marginal_words)) {
    AddHeard(address, address_marginal_words, whole, address_corrected_words);
    return;
  }
  if (once_count < kHeardAddressSlots) {
    const size_t n = std::min<size_t>(std::strlen(address), 15);  // an address is 15 characters at most
    std::memcpy(once[once_count], address, n);
    once[once_count++][n] = '\0';
  }
}

void AppendAddressWord() {
  if (text_length >= kRxTextLimit) return;
  const uint32_t w = current.word;
  // A word of characters no address holds (most often noise just after the
  // frame that happened to pass the votes) is not part of the address.
  if (!IsValidReceivedWord(w)) {
    address_tainted = true;  // the address misses this word
    ReportParserError();
    return;
  }
  text[text_length++] = static_cast<char>((w >> 14) & 0x7F);
  text[text_length++] = static_cast<char>((w >> 7) & 0x7F);
  text[text_length++] = static_cast<char>(w & 0x7F);
  text[text_length] = '\0';
  ++address_words;
  last_address_word = w & 0xFFFFFF;
  if (current.bad) address_tainted = true;
  if (!IsMarginal(current))
    address_has_clean_word = true;
  else if (address_words <= 5)
    address_marginal_words |= 1u << (address_words - 1);
  if (MayBeMiscorrected(current) && address_words <= 5) address_doubtful_words |= 1u << (address_words - 1);
  if ((current.golay_errors > 0 || IsMarginal(current)) && address_words <= 5)
    address_corrected_words |= 1u << (address_words - 1);
  const bool to_address = state == kRxToAddress || state == kRxToAfterData || state == kRxToAfterRep;
  if (to_address && address_words == 2 && !address_tainted) {
    char first[4] = {text[0], text[1], text[2], '\0'};
    NotePrefix(first);
  }
  if (to_address && address_words == 2 && address_tainted && !current.bad && !IsMarginal(current))
    long_address_cut = true;
}

void StartAddress() {
  text[0] = '\0';
  text_length = 0;
  address_words = 0;
  // A DATA or REP word after a lost slot may go on the address that slot
  // held rather than begin one.
  const uint32_t p = AlePreamble(current.word);
  address_tainted = previous_slot_lost && (p == kPreambleData || p == kPreambleRep);
  address_slot_lost = false;
  address_lost_a_word = false;
  ending_went_on = false;
  address_has_clean_word = false;
  address_marginal_words = 0;
  address_doubtful_words = 0;
  slots_after_ending = 0;
  no_signal_after_frame = false;
  next_began_after_ending = false;
  address_corrected_words = 0;
  address_began_unsure = false;
  address_after_doubtful_word = p == kPreambleRep && previous_word_marginal;
  word_before_address = previous_word;
  address_is_bad_copy = current.bad && p == kPreambleTo && (current.word & 0xFFFFFF) == first_address_word;
  first_address_word = current.word & 0xFFFFFF;
  AppendAddressWord();
}

// The address's own words show that nothing of it is missing: '@' fill at
// the end of its last word, or all 15 characters.
bool IsCompleteByStructure() { return text_length >= 15 || (text_length > 0 && text[text_length - 1] == '@'); }

// Cuts the '@' fill unless the text is a special address.
void TrimAddressFill() {
  if (text[0] == '@' || strcmp(text, "?@?") == 0) return;
  char* at = strchr(text, '@');
  if (at != nullptr) *at = '\0';
  text_length = static_cast<int>(strlen(text));
}

bool FinishAddress() {
  if (address_tainted || ending_went_on || !IsValidAddress(text)) return false;
  // One of this station's own addresses or nets is taken all the same: a
  // call for it must not be lost to a fade next to the address.
  if (address_slot_lost && !IsCompleteByStructure() && !IsOwnAddressOrNet(text)) return false;
  TrimAddressFill();
  return true;
}

void EndThru() {
  if (!FinishAddress()) return;
  TraceRxAddress(kPreambleThru, text);
  Raise(EV_RX_THRU);
}

void EndFrom() {
  if (FinishAddress()) {
    TraceRxAddress(kPreambleFrom, text);
    Raise(EV_RX_FROM);
  }
  ResetRxWordCrc();
}

// Whether the ending address about to be raised shows itself whole, as one
// copy of a sounding must: the next ending address began right after it; its
// own words show it (fill, 15 characters), unless a call's command or address
// word came just before it (the tail of a call whose call part was lost); or
// the word before it, an earlier repetition's last word, is its own last.
// A TIS copy is not shown whole by its own words alone: every call ends with
// one such copy, and a call's tail heard without its call part is no
// sounding. It is when the frame before, on the same word timing, was such
// a copy of the same address (a TIS sounding split by a lost word), or when
// the copy began the transmission (a sounding of one copy: a long address on
// a short scan list). (A TWAS copy alone is the long address's one copy of a
// TWS sounding.)
// The address collected as a station's name: its '@' fill cut, unless it is
// a special address (beginning with '@').
void NameWithoutFill(char (&name)[16]) {
  snprintf(name, sizeof name, "%.15s", text);
  if (char* fill = strchr(name, '@'); fill != nullptr && name[0] != '@') *fill = '\0';
}

bool FollowsALoneCopyOfItself() {
  if (!frame_began_with_tis || copy_before_frame[0] == '\0') return false;
  char name[16];
  NameWithoutFill(name);
  return strcmp(name, copy_before_frame) == 0;
}

void JudgeEndingWhole(bool tis) {
  const uint32_t before = AlePreamble(word_before_address);
  const bool after_call_word = word_before_address != 0 && (before == kPreambleCmd || before == kPreambleTo ||
                                                             before == kPreambleThru || before == kPreambleFrom);
  const bool by_structure = IsCompleteByStructure() && !after_call_word && !cut_into_open_frame;
  ending_whole = ended_by_next || (by_structure && (!tis || frame_began_on_air || FollowsALoneCopyOfItself())) ||
                 (word_before_address != 0 && word_before_address == last_address_word) ||
                 (copy_words > 0 && address_words == copy_words && !address_slot_lost);
  ended_by_next = false;
}

unsigned DifferingWords(const char* a, const char* b);

// The address was heard as a called address of this frame (or held to be
// heard again).
bool IsCalledInFrame(const char* name) {
  for (int i = 0; i < kHeardAddressSlots; ++i)
    if (heard[i][0] != '\0' && strcmp(heard[i], name) == 0) return true;
  for (int i = 0; i < once_count; ++i)
    if (strcmp(once[i], name) == 0) return true;
  return false;
}

// Noise disagrees in about 35 of a word's 48 positions (spread 3): a slot
// with no signal has more than kNoSignalVotes, as the acquisition judges the
// slots before a frame. A silent slot counts as noise.
constexpr int kNoSignalVotes = WordAcquisition::kNoSignalVotes;

bool HasFillAtEnd(uint32_t w, bool begins_address);

// The words of a preamble whose characters may go on an address, split into
// their Golay halves.
const std::vector<uint32_t>& AddressWordsOf(uint32_t preamble) {
  static std::vector<uint32_t> words[8];
  std::vector<uint32_t>& out = words[preamble & 7];
  if (!out.empty()) return out;
  for (int c0 = 0; c0 < 128; ++c0)
    for (int c1 = 0; c1 < 128; ++c1)
      for (int c2 = 0; c2 < 128; ++c2) {
        if (!IsBasicAleChar(c0) || !IsBasicAleChar(c1) || !IsBasicAleChar(c2)) continue;
        const uint32_t w = (preamble & 7) << 21 | static_cast<uint32_t>(c0) << 14 | static_cast<uint32_t>(c1) << 7 |
                           static_cast<uint32_t>(c2);
        if (HasFillAtEnd(w, false)) out.push_back(w);
      }
  return out;
}

// Of the three copies of a slot, per Golay half, how many of the 72 copy
// bits differ from the code of each of the 4096 half-words.
void CodewordCosts(const uint8_t (&raw)[kBitsPerWord], int (&cost_a)[4096], int (&cost_b)[4096]) {
  int ones[48], heard[48];
  for (int p = 0; p < 48; ++p) {
    ones[p] = raw[p] + raw[p + 49] + raw[p + 98];
    heard[p] = 3;
  }
  HalfCodeCosts(ones, heard, cost_a, cost_b);
}

// Of the 144 coded bits of a slot's three copies, the fewest that differ
// from the code of a word of the given preamble that goes on an address
// (all), and of the 96 of two of the copies (two). A word on the air, even
// one that the vote and Golay lost in a fade, lies nearer to its own code
// than noise lies to the nearest of those words (about 50 of 144 through the
// channel model; a faded word of an address's end mostly 30 to 45). Noise
// differs from that code about evenly in each copy; a fade that took one
// copy of a word, or part of two, leaves the others near it.
struct AddressWordDistance {
  int all = 144;
  int two = 96;
};
AddressWordDistance SearchAddressWords(const uint8_t (&raw)[kBitsPerWord], uint32_t preamble) {
  // A copy's A and B halves as sent: bit k of each at positions 2(23-k) and
  // 2(23-k)+1 of the copy.
  uint32_t sent_a[3] = {}, sent_b[3] = {};
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 24; ++k) {
      sent_a[c] |= static_cast<uint32_t>(raw[49 * c + 2 * k] & 1) << (23 - k);
      sent_b[c] |= static_cast<uint32_t>(raw[49 * c + 2 * k + 1] & 1) << (23 - k);
    }
  static uint8_t cost_a[3][4096], cost_b[3][4096];
  for (uint32_t h = 0; h < 4096; ++h) {
    const uint32_t check = GolayEncode(h);
    const uint32_t a = h << 12 | check;
    const uint32_t b = h << 12 | (check ^ 0xFFF);
    for (int c = 0; c < 3; ++c) {
      cost_a[c][h] = static_cast<uint8_t>(std::popcount(a ^ sent_a[c]));
      cost_b[c][h] = static_cast<uint8_t>(std::popcount(b ^ sent_b[c]));
    }
  }
  AddressWordDistance best;
  for (uint32_t w : AddressWordsOf(preamble)) {
    const uint32_t ha = w >> 12, hb = w & 0xFFF;
    const int d0 = cost_a[0][ha] + cost_b[0][hb], d1 = cost_a[1][ha] + cost_b[1][hb];
    const int d2 = cost_a[2][ha] + cost_b[2][hb];
    const int all = d0 + d1 + d2;
    best.all = std::min(best.all, all);
    best.two = std::min(best.two, all - std::max({d0, d1, d2}));
  }
  return best;
}

// The slots after an ending are judged several times over as the parser
// steps: the last few searches are kept.
AddressWordDistance NearestAddressWord(const uint8_t (&raw)[kBitsPerWord], uint32_t preamble) {
  struct Kept {
    uint8_t raw[kBitsPerWord];
    uint32_t preamble;
    AddressWordDistance d;
  };
  static Kept kept[4];
  static int count = 0, next = 0;
  for (int i = 0; i < count; ++i)
    if (kept[i].preamble == preamble && memcmp(kept[i].raw, raw, kBitsPerWord) == 0) return kept[i].d;
  Kept& k = kept[next];
  memcpy(k.raw, raw, kBitsPerWord);
  k.preamble = preamble;
  k.d = SearchAddressWords(raw, preamble);
  next = (next + 1) % 4;
  count = std::min(count + 1, 4);
  return k.d;
}

int NearestAddressWordDistance(const uint8_t (&raw)[kBitsPerWord], uint32_t preamble) {
  return NearestAddressWord(raw, preamble).all;
}

// The slot after the ending address, and the one after it: their words as
// heard, and the preamble a word there would have gone on the address with.
RxWordRecord slot_after_ending[2];
uint32_t continuing_after_ending = kPreambleData;
// Farther than this from every word that could go on the address: no word
// of it was on the air in the slot. The second slot's word may only have
// been the address's too, had the first gone on it: it takes less.
constexpr int kNoWordDistance = 47;
// Noise lies about as far from that code in each of its three copies; what
// a fade leaves of a word lies near its code in a copy or two. A slot two of
// whose copies lie nearer than this to such a word (noise does about one time
// in twenty) held one, however far its third copy. After a frame no fade
// came near, where a fade taking the last word is rarer than that share of
// noise, it takes two copies nearer (noise: about one time in a hundred).
constexpr int kNoWordTwoCopiesDistance = 25;
constexpr int kStrongFrameNoWordTwoCopiesDistance = 21;
// Its copies so spread, the slot just after the address of a frame whose
// words all came clear takes a little less. A frame whose words came weak
// may have ended in a fade, and a word the fade took whole lies as far as
// noise: after it the slot keeps the full distance.
constexpr int kClearFrameNoWordDistance = 45;
// A slot whose copies disagree as much as noise's mostly do takes a little
// less.
constexpr int kNoiseLikeVotes = 35;
constexpr int kNoiseLikeNoWordDistance = 43;
constexpr int kNoSecondWordDistance = 40;
constexpr int kClearlyNoWordDistance = 52;

bool HoldsNoAddressWord(const RxWordRecord& r, uint32_t preamble, int distance);
bool FirstSlotHoldsNoAddressWord(int distance);

// Every word the frame took came well clear of the limits: no fade came
// near them.
constexpr int kStrongFrameVotes = 12;
bool FrameCameStrong() { return worst_votes <= kStrongFrameVotes && worst_golay <= 1; }

// No word the frame took came weak: many disagreements or corrections.
constexpr int kClearFrameVotes = 16;
constexpr int kClearFrameGolay = 2;
bool FrameCameClear() { return worst_votes <= kClearFrameVotes && worst_golay <= kClearFrameGolay; }

int NoWordDistanceAfterEnding() {
  if (votes_after_ending[0] >= kNoiseLikeVotes) return kNoiseLikeNoWordDistance;
  return FrameCameClear() ? kClearFrameNoWordDistance : kNoWordDistance;
}

// The slot just after the ending address lies near some word that could have
// gone on it, as noise's bits do one time in twelve: after a frame whose
// every word came clear of any fade that slot takes less where the slot
// after it lies as far from the address's next word as noise mostly does (a
// fade that took the last word leaves the word after it near its own code
// too), or where word sync was lost with the acquisition judging the two
// slots after the frame free of a signal; else that share of callers without
// fill goes unnamed however strong.
bool StrongFrameEndedNearAWord() {
  if (!FrameCameStrong()) return false;
  if (!FirstSlotHoldsNoAddressWord(kNoSecondWordDistance)) return false;
  if (slots_after_ending < 2) return no_signal_after_frame;
  const uint32_t next = continuing_after_ending == kPreambleRep ? kPreambleData : kPreambleRep;
  return HoldsNoAddressWord(slot_after_ending[1], next, kNoWordDistance);
}

// The slots after the ending address held no word of it: the transmission
// ended with the address, and no fade took a last word of it. The slot just
// after it must disagree as noise does (as the acquisition judges a slot
// before a frame) and its bits lie as far from any word that could have gone
// on the address as noise's: a word in a fade can disagree as much as noise.
// The slot after that one is judged by its bits alone: a signal there may be
// the next transmission. Where the next frame began right after the
// address, that slot held the next transmission.
bool SlotsAfterEndingFree() {
  if (next_frame_began && next_began_after_ending) return true;
  if (slots_after_ending == 0) return no_signal_after_frame;
  if (votes_after_ending[0] <= kNoSignalVotes) return false;
  if (slots_after_ending == 1 && !(next_frame_began || no_signal_after_frame)) return false;
  const int distance = NoWordDistanceAfterEnding();
  if (!FirstSlotHoldsNoAddressWord(distance)) return StrongFrameEndedNearAWord();
  // Silence, or bits as far from the address's words as noise's mostly lie,
  // in the slot just after: the transmission ended there, whatever comes in
  // the next slot (the next transmission, often).
  if (slots_after_ending < 2 || HoldsNoAddressWord(slot_after_ending[0], continuing_after_ending, kClearlyNoWordDistance))
    return true;
  const uint32_t next = continuing_after_ending == kPreambleRep ? kPreambleData : kPreambleRep;
  return HoldsNoAddressWord(slot_after_ending[1], next, kNoSecondWordDistance);
}

// Two slots of noise carry about the same tone level, within a few per cent
// of each other; a word a fade took whole, its bits as far from any code as
// noise's, still leaves more. Where the transmission went on after the
// frame, the second slot may hold the next one's start: louder, never less.
constexpr float kFadedWordLevel = 1.15f;
bool FirstSlotAfterEndingHeldATone() {
  if (next_frame_began || slots_after_ending < 2) return false;
  const float first = slot_after_ending[0].level, second = slot_after_ending[1].level;
  return second > 0.0f && first > kFadedWordLevel * second;
}

// The slot just after the ending address held no word of it, the one after
// that a signal.
bool OnlyTheSecondSlotHeldASignal() {
  const int distance = NoWordDistanceAfterEnding();
  return slots_after_ending == 2 && !SlotsAfterEndingFree() && votes_after_ending[0] > kNoSignalVotes &&
         FirstSlotHoldsNoAddressWord(distance);
}

void NoteSlotAfterEnding(const RxWordRecord& r) {
  if (slots_after_ending == 0)
    continuing_after_ending = state == kRxTisAfterData || state == kRxTwasAfterData ? kPreambleRep : kPreambleData;
  if (slots_after_ending >= 2) return;
  slot_after_ending[slots_after_ending] = r;
  votes_after_ending[slots_after_ending++] = r.silent ? WordAcquisition::kNoiseVotes : r.disagreements;
}

// A slot's bits lie farther than `distance` from every word that could have
// gone on the address (a silent slot holds none).
bool HoldsNoAddressWord(const RxWordRecord& r, uint32_t preamble, int distance) {
  return r.silent || NearestAddressWordDistance(r.raw_bits, preamble) >= distance;
}

// The slot just after the ending address lies farther than `distance` from
// every word that could have gone on the address, and no two of its copies
// lie near one: no fade took part of a last word there.
bool FirstSlotHoldsNoAddressWord(int distance) {
  const RxWordRecord& r = slot_after_ending[0];
  if (r.silent) return true;
  const AddressWordDistance d = NearestAddressWord(r.raw_bits, continuing_after_ending);
  return d.all >= distance &&
         d.two >= (FrameCameStrong() ? kStrongFrameNoWordTwoCopiesDistance : kNoWordTwoCopiesDistance);
}

// Another station's ending address names its caller only when it is sure: a
// word of it at the very limits (a miscorrection, most often) does not by
// itself name a station never heard. A call for this station is answered as
// heard: the call must not be lost.
bool EndingIsUnsure() {
  if (IsFrameForMe() || text_length <= 0) return false;
  char name[16];
  NameWithoutFill(name);
  if (address_doubtful_words != 0) return true;
  // No station calls itself: a frame whose called address is its caller
  // misread a word of one of them (a TO word miscorrected into TWAS, a
  // sounding's first word read as TO), and names neither.
  if (IsCalledInFrame(name)) return true;
  // A caller is named as the frame shows it: whole by its own words (fill,
  // 15 characters), by the next ending address or copy right after it, or
  // by the slots after it, free of a signal. Else a fade may have taken its
  // last word (SHAEEN of SHAEENQ2, CRO of CRONPR), and noise in the slot
  // after a lost word is no sign of the transmission's end.
  return !IsCompleteByStructure() && !ending_whole && (!SlotsAfterEndingFree() || FirstSlotAfterEndingHeldATone());
}

void EndTis() {
  JudgeEndingWhole(true);
  const bool complete = IsCompleteByStructure();
  if (EndingIsUnsure() || !FinishAddress()) return;
  if (frame_began_with_tis && complete) NameWithoutFill(lone_tis_copy);
  TraceRxAddress(kPreambleTis, text);
  Raise(EV_RX_THIS_IS);
}

void EndTwas() {
  JudgeEndingWhole(false);
  if (EndingIsUnsure() || !FinishAddress()) return;
  TraceRxAddress(kPreambleTwas, text);
  Raise(EV_RX_THIS_WAS);
}

// went_on: the call part went on from the address with a message section,
// an ending address or a next address begun by REP.
void FinishToAddress(bool went_on = false) {
  const bool complete = IsCompleteByStructure();
  // Words without fill are whole where the frame heard their end: one word
  // where the call part went on from it (alone it is also the scanning
  // part's form of a longer address), several where the word after them
  // came sure of its preamble with no word of theirs lost.
  const bool ending_heard = !address_lost_a_word && !IsMarginal(current);
  const bool whole = complete || (address_words > 1 ? ending_heard : went_on && !address_lost_a_word);
  DoubtConflictingCopies();
  // A bad copy of a word address whose call went on from it shows the copy
  // before it whole (noise decodes to that word one time in two million).
  if (address_is_bad_copy && address_words == 1 && went_on && !address_lost_a_word) ShowHeardWhole(text);
  if (!FinishAddress()) return;
  TraceRxAddress(kPreambleTo, text);
  AddHeardOrHold(text, whole, complete);
  switch (FrameComposer::ResolveCallAddress(text)) {
    case 0: TrimAddressFill(); Raise(EV_RX_WILD); break;
    case 1: TrimAddressFill(); Raise(EV_RX_WILD_NO_MATCH); break;
    case 2: TrimAddressFill(); Raise(EV_RX_TO); break;
    case 3: Raise(EV_RX_ALLCALL); break;
    case 4: Raise(EV_RX_SELECTIVE_ALLCALL); break;
    case 5: Raise(EV_RX_ANYCALL); break;
    case 6: Raise(EV_RX_SELECTIVE_ANYCALL); break;
    case 7: Raise(EV_RX_TO); break;
    case 8: Raise(EV_RX_INLINK_ADDRESS); break;
    default: break;
  }
  text_length = static_cast<int>(strlen(text));
}

void StartMessageSection() {
  ResetRxWordCrc();
  Raise(EV_RX_MESSAGE_SECTION);
}

void Command() { state = CommandWordDecoder::OnCommandWord(current); }
void Text() { CommandWordDecoder::OnCommandWord(current); }
void TextEnd() { EndMessageText(); }
void RepCommand() { state = RepAsCommand(current); }

void EndRxFrame() {
  TraceEndOfFrame();
  Raise(EV_RX_FRAME_END);
  EndRxWordSync();
  ResetRxParser();
}

void Go(int next) { state = next; }

// Whether the end of the frame's last address waits one word slot: only for
// another station's frame (a call for this station is answered at once) and
// only when the address's own words do not show it complete.
// Nor for an address of one word that began unsure: its frame would end a
// slot late for a word that most often was noise.
bool HoldEnding() {
  return !ending_held && !next_frame_began && !words_ended && !IsFrameForMe() && !IsCompleteByStructure() &&
         !(address_began_unsure && address_words == 1);
}

// States 13-18 share their rows but for the words that continue the address.
// data_next, rep_next: the state a DATA or REP word continues the address
// into (only reached where the word fits, FitsFrame).
void StepEnding(int p, bool tis, int data_next, int rep_next) {
  auto end = [tis] { tis ? EndTis() : EndTwas(); };
  // The next ending address begins: this one came whole, when that word is
  // sure of its preamble. One near the loose limits (a miscorrected word of
  // this address, most often: TIS R2@ for REP Q2@) shows it only when it
  // begins this address again, as the sounding's next copy does.
  const bool next_is_sure = !IsMarginal(current) || (current.word & 0xFFFFFF) == first_address_word;
  switch (p) {
    case kPreambleTwas:
    case kPreambleTis:
      ended_by_next = next_is_sure;
      end();
      StartAddress();
      address_began_unsure = !next_is_sure;
      Go(p == kPreambleTis ? kRxTisAddress : kRxTwasAddress);
      break;
    case kPreambleData:
    case kPreambleRep: {
      const int next = p == kPreambleData ? data_next : rep_next;
      if (next >= 0) {
        AppendAddressWord();
        Go(next);
        break;
      }
      [[fallthrough]];
    }
    // Any other word, good or bad, is past the frame.
    default:
      if (HoldEnding()) {
        ending_held = true;
        break;
      }
      end();
      EndRxFrame();
      break;
  }
}

// Three gap characters on the AMD text being collected; false when no AMD
// text is.
bool AppendTextGap() {
  if (GetCommandKind() != kCommandText) return false;
  if (message_is_qamd) {
    qamd_doubtful = true;
    return true;
  }
  if (text_length < kRxTextLimit) {
    for (int k = 0; k < 3; ++k) text[text_length++] = kBadTextChar;
    text[text_length] = '\0';
  }
  return true;
}

// The message-text states 9 to 11: the rows that end the text. A word that
// ends it bad or near the limits may have been a word of the text.
bool StepTextEnd(int p) {
  if ((p == kPreambleTwas || p == kPreambleTis || p == kPreambleCmd) && (current.bad || IsMarginal(current)))
    AppendTextGap();
  switch (p) {
    case kPreambleTwas: TextEnd(); StartAddress(); Go(kRxTwasAddress); return true;
    case kPreambleTis: TextEnd(); StartAddress(); Go(kRxTisAddress); return true;
    case kPreambleCmd: TextEnd(); Command(); return true;
    case kBadWordPreamble: EndRxFrame(); return true;
    default: return false;
  }
}

// A word near the loose limits (a miscorrected TO word of the scanning part
// comes as FROM) does not by itself show that the call went on from the
// address before it.
bool ShowsTheCallWentOn() { return !IsMarginal(current); }

// TO address states 2 to 4: the rows that end the address and go on.
bool StepToEnd(int p) {
  const bool went_on = ShowsTheCallWentOn();
  switch (p) {
    case kPreambleTwas: FinishToAddress(went_on); StartMessageSection(); StartAddress(); Go(kRxTwasAddress); return true;
    case kPreambleFrom: FinishToAddress(went_on); StartMessageSection(); StartAddress(); Go(kRxFromAddress); return true;
    case kPreambleTis: FinishToAddress(went_on); StartMessageSection(); StartAddress(); Go(kRxTisAddress); return true;
    case kPreambleCmd: FinishToAddress(went_on); StartMessageSection(); Command(); return true;
    case kBadWordPreamble: EndRxFrame(); return true;
    default: return false;
  }
}

constexpr unsigned Bit(int p) { return 1u << p; }
constexpr unsigned kAddressPreambles =
    Bit(kPreambleThru) | Bit(kPreambleTo) | Bit(kPreambleTwas) | Bit(kPreambleFrom) | Bit(kPreambleTis);
constexpr unsigned kEndingStarts = Bit(kPreambleTwas) | Bit(kPreambleTis);

// The preambles that go on from a state without a parser error.
unsigned FittingPreambles(int s) {
  constexpr unsigned kData = Bit(kPreambleData);
  constexpr unsigned kRep = Bit(kPreambleRep);
  constexpr unsigned kCmd = Bit(kPreambleCmd);
  switch (s) {
    case kRxIdle: return Bit(kPreambleThru) | Bit(kPreambleTo) | kEndingStarts;
    case kRxThruAddress:
    case kRxToAddress: return kData | kRep | kCmd | kAddressPreambles;
    case kRxToAfterData: return kRep | kCmd | (kAddressPreambles & ~Bit(kPreambleThru));
    case kRxToAfterRep: return kData | kCmd | kAddressPreambles;
    case kRxFromAddress:
    case kRxFromAfterData: return kData | kCmd | kEndingStarts;
    case kRxCommand: return kData | kRep | kCmd | kEndingStarts;
    case kRxMessageText:
    case kRxTextAfterRep: return kData | kCmd | kEndingStarts;
    case kRxTextAfterData: return kRep | kCmd | kEndingStarts;
    case kRxDataBlock: return 0xFFu;
    // The ending takes only the words that continue its address.
    case kRxTisAddress:
    case kRxTwasAddress:
    case kRxTisAfterRep:
    case kRxTwasAfterRep: return kData | kEndingStarts;
    case kRxTisAfterData:
    case kRxTwasAfterData: return kRep | kEndingStarts;
    default: return 0;
  }
}

// A CMD word whose first character is text (an AMD) or 0 (QAMD codes).
bool OpensText(uint32_t w) {
  const int c1 = static_cast<int>((w >> 14) & 0x7F);
  return c1 == 0 || IsAleChar(c1);
}

bool HasAddressChars(uint32_t w) {
  return IsBasicAleChar(static_cast<int>((w >> 14) & 0x7F)) && IsBasicAleChar(static_cast<int>((w >> 7) & 0x7F)) &&
         IsBasicAleChar(static_cast<int>(w & 0x7F));
}

// '@' fill only ends an address: no other character follows it in a word.
// A word that begins an address may also be a special one ("@?@", "@@?",
// their selective forms, "?@?"). A miscorrected word often breaks this
// while its characters are all address characters.
bool HasFillAtEnd(uint32_t w, bool begins_address) {
  const int c0 = static_cast<int>((w >> 14) & 0x7F);
  const int c1 = static_cast<int>((w >> 7) & 0x7F);
  const int c2 = static_cast<int>(w & 0x7F);
  if (begins_address && (c0 == '@' || (c0 == '?' && c1 == '@' && c2 == '?'))) return true;
  if (c0 == '@' && (c1 != '@' || c2 != '@')) return false;
  return c1 != '@' || c2 == '@';
}

// True when a word of preamble p goes on from the present state without a
// parser error and holds characters valid for its place.
bool FitsFrame(int p, uint32_t w) {
  if ((FittingPreambles(state) & Bit(p)) == 0) return false;
  if ((kAddressPreambles & Bit(p)) != 0) return HasAddressChars(w) && HasFillAtEnd(w, true);
  if (p != kPreambleData && p != kPreambleRep) return true;
  switch (state) {
    case kRxCommand:
    case kRxDataBlock: return true;
    case kRxMessageText:
    case kRxTextAfterData:
    case kRxTextAfterRep: return message_is_qamd || IsValidTextWord(w);
    default: return HasAddressChars(w) && HasFillAtEnd(w, false);  // an address goes on
  }
}

// Votes and Golay errors near the loose in-frame limits: where most noise
// words that pass those limits lie. Such a word is taken only where it fits.
constexpr int kMarginVotes = 8;
// A decoded word at least this much nearer its copies, over their 144 bits,
// than any other word stands: a miscorrected one lies about as near them as
// the sent word, or a bit or two nearer (a margin of 1 let a miscorrected
// caller through on the report-lines benchmark's seeds, 3 none).
constexpr int kSureDecodeMargin = 3;
bool CopiesBearOutCorrections(const RxWordRecord& r);
// A word at the Golay limit is near it only when its copies leave the
// corrections in doubt.
bool IsMarginal(const RxWordRecord& r) {
  const int errors = GetFrameErrors();
  return r.disagreements > GetFrameVotes() - kMarginVotes ||
         (errors > 0 && r.golay_errors >= errors && !CopiesBearOutCorrections(r));
}

// How much farther than the word Golay decoded the next-nearest word lies
// from the slot's three copies, over their 144 bits, in the half where it
// lies nearest (0 where another word lies as near, or nearer: the vote's
// corrections went against copies that agreed). Golay sees the vote only; a
// correction of a bit that two copies carried against the third is cheap, one
// against three agreeing copies dear, and a miscorrected word, decoded from
// a vote with more errors than the code corrects, has the sent word, or
// another, about as near.
int DecodeMargin(const uint8_t (&raw)[kBitsPerWord]) {
  // The same word is judged several times over as the parser steps.
  static uint8_t last_raw[kBitsPerWord] = {2};
  static int last_margin = 0;
  if (memcmp(raw, last_raw, kBitsPerWord) == 0) return last_margin;
  memcpy(last_raw, raw, kBitsPerWord);
  const uint32_t decoded = WordDetector::PlainVoteDecode(raw);
  static int cost_a[4096], cost_b[4096];
  CodewordCosts(raw, cost_a, cost_b);
  int margin = 144;
  for (int half = 0; half < 2; ++half) {
    const int(&cost)[4096] = half == 0 ? cost_a : cost_b;
    const uint32_t own = half == 0 ? decoded >> 12 : decoded & 0xFFF;
    int other = 144;
    for (uint32_t h = 0; h < 4096; ++h)
      if (h != own) other = std::min(other, cost[h]);
    margin = std::min(margin, std::max(0, other - cost[own]));
  }
  last_margin = margin;
  return margin;
}

// A word that needed two corrections or more, its copies disagreeing more
// than a strong signal's do, is miscorrected often (a third of those with
// three corrections at AWGN -8 dB), unless its copies bear out the
// corrections: the word lies well nearer them than any other word does.
// (A bad word's are not judged, nor one the copies' plain vote decodes
// otherwise: the margin is that other word's.)
bool CopiesBearOutCorrections(const RxWordRecord& r) {
  return !r.bad && r.vote_split == 0 &&
         (r.disagreements <= kStrongFrameVotes || DecodeMargin(r.raw_bits) >= kSureDecodeMargin);
}
bool MayBeMiscorrected(const RxWordRecord& r) {
  return r.bad || (r.golay_errors >= 2 && !CopiesBearOutCorrections(r));
}

// Of a word decoded from noise, about 36 of the 48 positions disagree (the
// three copies agree by chance a quarter of the time, spread about 3); a word
// with far fewer came from a signal on the air, even when Golay failed on it.
constexpr int kSignalDisagreements = 24;

// A word Golay decoded within the frame limits with well under noise's
// disagreements (over two spreads below its 36) came from a signal, too.
constexpr int kDecodedSignalDisagreements = 28;
bool CameFromASignal(const RxWordRecord& r) {
  return r.disagreements <= kSignalDisagreements || (!r.bad && r.disagreements <= kDecodedSignalDisagreements);
}

// The first word after a TIS or TWAS address that does not continue it shows
// that the address went on, and misses a word, when it has the preamble the
// address would go on with and came from a signal: Golay failed on it with
// few disagreements, or it needed corrections (its characters may be
// miscorrected ones) with well under noise's disagreements. A fade took its
// characters, not the transmission, which after its last word leaves noise.
// Noise has that preamble one time in eight and decodes with three
// corrections often, but with many disagreements; the next transmission
// begins with an address word.
bool ShowsTheAddressWentOn(const RxWordRecord& r) {
  const uint32_t continuing =
      state == kRxTisAfterData || state == kRxTwasAfterData ? kPreambleRep : kPreambleData;
  if (AlePreamble(r.word) != continuing) return false;
  return r.bad ? r.disagreements <= kSignalDisagreements : (r.golay_errors > 0 || IsMarginal(r)) && CameFromASignal(r);
}

// After the frame's ending address, the first word of the next frame on the
// same word timing (a station that answered at once, its symbols in step
// with the frame's by chance, so that the acquisition kept decoding it as
// this frame's): a clean word that can only begin a call; or, in the slot
// after one lost past the ending address, that can only begin a sounding (a
// frame has one station's ending address, whose copies each begin with its
// first word).
bool BeginsNextFrame(const RxWordRecord& record) {
  const uint32_t p = AlePreamble(record.word);
  const bool begins = p == kPreambleTo || p == kPreambleThru ||
                      (ending_held && (p == kPreambleTwas || p == kPreambleTis) &&
                       (record.word & 0xFFFFFF) != first_address_word);
  return state >= kRxTisAddress && record.mark != kRxMarkFrameStart && !record.bad && record.golay_errors == 0 &&
         !IsMarginal(record) && begins && HasAddressChars(record.word) && HasFillAtEnd(record.word, true);
}

// In the slot after the one lost just past an ending address, that
// address's first word again, heard good: the next copy of a sounding (no
// word within an address has an ending preamble).
bool BeginsNextCopy(const RxWordRecord& record) {
  return ending_held && record.mark != kRxMarkFrameStart && !record.bad &&
         (record.word & 0xFFFFFF) == first_address_word && state >= kRxTisAddress;
}

// A word slot of the message text was not taken: the text misses a word
// there, and the word after it goes on from where the lost one would have
// left the text (DATA and REP alternate by the word clock).
void SkipTextWord() {
  if (state != kRxMessageText && state != kRxTextAfterData && state != kRxTextAfterRep) return;
  if (!AppendTextGap()) return;
  state = state == kRxTextAfterData ? kRxTextAfterRep : kRxTextAfterData;
}

void EndLostFrame() {
  if (state == kRxIdle) return;
  const bool short_of_ending = state < kRxTisAddress;
  words_ended = true;
  StepRxParser(kBadWordPreamble);
  words_ended = false;
  lost_short_of_ending = short_of_ending;
}

// The next frame begins (its first word, `next`) while this one is open.
// Past its ending address the frame is over (the next transmission began
// after it): it ends as at the word after its end, reported, with nothing
// more to wait for; a slot after the address that seemed to show it going
// on held the next frame's start when that frame began within it. Before its
// ending the frame lost its words: its addresses belong to nobody, and it
// goes without a word.
void EndFrameBeforeNext(const RxWordRecord& next) {
  if (state == kRxIdle) return;
  if (state < kRxTisAddress) {
    ResetRxParser();
    return;
  }
  if (next.began_in_last_slot) ending_went_on = false;
  next_began_after_ending = next.began_in_last_slot || slots_after_ending == 0;
  next_frame_began = true;
  StepRxParser(kBadWordPreamble);
  next_frame_began = false;
}

}  // namespace

void OnAleWord(RxWordRecord* record) {
  if (record == nullptr) return;
  if (drop_until_frame_start) {
    if (record->mark != kRxMarkFrameStart) return;
    drop_until_frame_start = false;
  }
  if (record->mark == kRxMarkSyncLost) {
    // No more words will come for the frame being received: end it as a bad
    // word would, so that the link state machine hears of its end.
    if (RxFrameIsAqc()) {
      OnAqcWord(*record);
    } else {
      no_signal_after_frame = record->no_signal_after != 0;
      EndLostFrame();
    }
    return;
  }
  if (record->mark == kRxMarkFrameStart || (!RxFrameIsAqc() && !IsDbmReceiving() && BeginsNextFrame(*record))) {
    // A new acquisition ends the rows of a data block that lost its sync,
    // and the frame before, before the receive context is reset for this
    // one.
    if (IsDbmReceiving()) ClearDbmReceiving();
    const bool short_of_ending = GetRxParserState() != kRxIdle ? GetRxParserState() < kRxTisAddress
                                                               : lost_short_of_ending;
    const bool cut_in = short_of_ending && record->off_last_timing == 0;
    lost_short_of_ending = false;
    keep_word_sync = record->mark != kRxMarkFrameStart;
    EndFrameBeforeNext(*record);
    keep_word_sync = false;
    cut_into_open_frame = cut_in;
    PostFrameBegin();
  }
  rx_frame = record->frame;
  if (IsDbmReceiving() && ReceiveDataBlockRecord(*record)) {
    // a row of the DBM block
  } else if (RxFrameIsAqc()) {
    OnAqcWord(*record);
  } else {
    ParseRxWord(*record);
  }
}

namespace {

enum class WordVerdict {
  kTaken,     // a good word of the frame
  kBadFits,   // a bad word that fits: parsed by its preamble, counted as bad
  kSkipped,   // not parsed; counted as bad
  kEndsFrame  // handled as the bad word that ends the frame
};

// A word that would go on the frame's ending address is taken only when it
// is as sure as the words the frame took before it, in its disagreements or
// in its Golay corrections: the caller is the address the station answers,
// and a noise word that passed the loose limits just after the frame would
// name a station that was not on the air. Such a word lies beyond both:
// most of its positions disagree (over kSignalDisagreements), and one of its
// halves needed three corrections (nearly every random word that decodes
// with at most three does so with three). Otherwise it is a word past the
// address, which ends as it stood, or, for another station's frame, as one
// that may miss a word.
constexpr int kSureGolay = 2;
// A word whose copies agree so well came from a signal clear of any fade.
constexpr int kSureCommandVotes = 12;
bool SureAsTheFrame(const RxWordRecord& r) {
  return r.disagreements <= std::max(worst_votes, kSignalDisagreements) ||
         r.golay_errors <= std::max(worst_golay, kSureGolay);
}

// Past the TIS or TWAS address the frame has ended: the first word that does
// not continue that address is not part of it, good or bad. Elsewhere a bad
// word, or a good one near the loose limits, that does not fit where the
// frame stands is most likely noise: parsing it would raise a parser error,
// whose word-sync reset loses the rest of the frame.
WordVerdict Judge(const RxWordRecord& record) {
  const bool fits = FitsFrame(static_cast<int>(AlePreamble(record.word)), record.word);
  if (state >= kRxTisAddress)
    return record.bad || !fits || !SureAsTheFrame(record) ? WordVerdict::kEndsFrame : WordVerdict::kTaken;
  if (record.bad) {
    if (state == kRxIdle) return WordVerdict::kEndsFrame;
    // An uncorrectable word's characters are noise. Within an address only a
    // word whose characters could be checked (an address word, or DATA/REP
    // going on with it) is parsed; a CMD there would start a command from
    // noise, whose parser error loses the rest of the frame.
    if (state < kRxCommand && AlePreamble(record.word) == kPreambleCmd) return WordVerdict::kSkipped;
    return fits ? WordVerdict::kBadFits : WordVerdict::kSkipped;
  }
  // Within the call's addresses a CMD word that needed Golay corrections and
  // opens no message this station knows was miscorrected from an address
  // word: taken, it would end the addresses, and the next address word,
  // a parser error, the frame.
  // A word with one correction whose copies mostly agreed (no more
  // disagreements than a strong frame's words) is none: a miscorrection with
  // one correction needs seven of a half's bits wrong after the vote, which
  // leaves the copies disagreeing in most of those bits and more.
  const bool sure_command = record.golay_errors <= 1 && record.disagreements <= kSureCommandVotes;
  if (state < kRxCommand && record.golay_errors > 0 && AlePreamble(record.word) == kPreambleCmd &&
      !IsKnownCommandWord(record.word) && !sure_command)
    return WordVerdict::kSkipped;
  // So is one that would open a text there and lies near the loose limits,
  // or needed corrections while the address before it may go on: the
  // address words after it would be shown as a message that was never sent.
  // After an address its own words end ("@?@", fill, 15 characters) no word
  // of it follows: a word clear of those limits opens the frame's text (an
  // allcall's AMD). One near them there is most often the address's next
  // copy miscorrected.
  if (state < kRxCommand && AlePreamble(record.word) == kPreambleCmd && OpensText(record.word) &&
      ((record.golay_errors > 0 && !sure_command && !IsCompleteByStructure()) || IsMarginal(record)))
    return WordVerdict::kSkipped;
  // A word that needed Golay corrections and does not fit where the frame
  // stands is most likely a miscorrected one, as a fade leaves them.
  return fits || (!IsMarginal(record) && record.golay_errors == 0) ? WordVerdict::kTaken : WordVerdict::kSkipped;
}

}  // namespace

bool RxParserTakesWord(const RxWordRecord& record) {
  if (record.mark == kRxMarkSyncLost) return false;
  if (BeginsNextFrame(record) || BeginsNextCopy(record)) return true;
  if (ending_held) return false;  // it only tells whether the transmission went on
  if (record.mark == kRxMarkFrameStart && state != kRxIdle) return !record.bad;
  return Judge(record) == WordVerdict::kTaken;
}

void ParseRxWord(const RxWordRecord& record) {
  rx_frame = record.frame;
  // A frame still open when a new one is acquired (OnAleWord ends it first).
  if (record.mark == kRxMarkFrameStart && state != kRxIdle) ResetRxParser();
  // Nothing before a frame's first word belongs to the frame; but a word
  // from a signal in the slot before it (a call's CMD word, too unsure to be
  // taken) shows that the frame may be the tail of a transmission.
  if (record.mark == kRxMarkFrameStart) {
    RxWordRecord before{};
    before.disagreements = record.unsure_before_disagreements;
    previous_word = record.unsure_word_before != 0 && CameFromASignal(before) ? record.unsure_word_before : 0;
  }
  if (BeginsNextCopy(record)) {
    // The address's first word again: the sounding's next copy begins, and
    // the lost slot held the last word of this one, which goes unshown. The
    // next copy has as many words as this one and that slot.
    ending_held = false;
    copy_words = address_words + 1;
    current = record;
    previous_word = 0;  // the slot before it was lost
    TraceRxWord(record.word);
    StartAddress();
    Go(AlePreamble(record.word) == kPreambleTis ? kRxTisAddress : kRxTwasAddress);
    AccumulateFrameStats(record);
    worst_votes = std::max(worst_votes, record.disagreements);
    worst_golay = std::max(worst_golay, record.golay_errors);
    previous_word = record.word & 0xFFFFFF;
    Crc16Unit24(record.word & 0xFFFFFF, word_crc);
    return;
  }
  if (ending_held && held_for_next_frame) {
    // No frame began in the slot that held a signal: it may have been the
    // address's.
    held_for_next_frame = false;
    StepRxParser(kBadWordPreamble);
    ending_held = false;
    Crc16Unit24(record.word & 0xFFFFFF, word_crc);
    return;
  }
  if (ending_held) {
    // The slot after the bad one: a DATA or REP word there, clean or from a
    // signal, goes on the address, which then misses a word. Anything else
    // (noise passes the loose in-frame limits often) means the transmission
    // ended with it.
    const uint32_t p = AlePreamble(record.word);
    if (!record.bad && (!IsMarginal(record) || CameFromASignal(record)) && (p == kPreambleData || p == kPreambleRep) &&
        HasAddressChars(record.word))
      address_tainted = true;
    // So does a word that ends in '@@' fill, bad or of another preamble (a
    // noise word does one time in 16000): an address's last word.
    if (((record.word >> 7) & 0x7F) == '@' && (record.word & 0x7F) == '@') address_tainted = true;
    NoteSlotAfterEnding(record);
    // A signal in this slot alone, after one free of any: the next
    // transmission may have begun in it, which the acquisition finds a
    // symbol or so later, off this frame's timing. Wait one slot more.
    if (!address_tainted && !IsFrameForMe() && !IsCompleteByStructure() && OnlyTheSecondSlotHeldASignal()) {
      held_for_next_frame = true;
      Crc16Unit24(record.word & 0xFFFFFF, word_crc);
      return;
    }
    StepRxParser(kBadWordPreamble);
    ending_held = false;
    Crc16Unit24(record.word & 0xFFFFFF, word_crc);
    return;
  }
  current = record;
  int p = static_cast<int>(AlePreamble(record.word));
  const WordVerdict verdict = Judge(record);
  switch (verdict) {
    case WordVerdict::kTaken: consecutive_bad = 0; break;
    case WordVerdict::kBadFits:
      if (++consecutive_bad > 5) p = kBadWordPreamble;
      break;
    case WordVerdict::kSkipped:
      p = (state != kRxIdle && ++consecutive_bad > 5) ? kBadWordPreamble : -1;
      break;
    case WordVerdict::kEndsFrame: p = kBadWordPreamble; break;
  }
  // Another station's ending address that its words do not show whole (a
  // call for this station is answered whatever follows it): a word that
  // would have gone on it, too unsure to be taken, may be its last word.
  if (verdict == WordVerdict::kEndsFrame && state >= kRxTisAddress) NoteSlotAfterEnding(record);
  if (verdict == WordVerdict::kEndsFrame && state >= kRxTisAddress && !IsCompleteByStructure() && !IsFrameForMe() &&
      (ShowsTheAddressWentOn(record) || (!record.bad && FitsFrame(static_cast<int>(AlePreamble(record.word)), record.word))))
    ending_went_on = true;
  const bool slot_lost = verdict == WordVerdict::kBadFits || verdict == WordVerdict::kSkipped;
  if (verdict == WordVerdict::kSkipped && p == -1) SkipTextWord();
  // A bad TO word that decoded to the TO address's own first word is its
  // next copy (noise decodes to that word one time in two million): the
  // address it ends lost no word to it.
  const bool next_copy = verdict == WordVerdict::kBadFits && AlePreamble(record.word) == kPreambleTo &&
                         (state == kRxToAddress || state == kRxToAfterData || state == kRxToAfterRep) &&
                         (record.word & 0xFFFFFF) == first_address_word;
  if (slot_lost && !next_copy) address_slot_lost = true;
  if (slot_lost && !next_copy &&
      (record.bad || AlePreamble(record.word) == kPreambleData || AlePreamble(record.word) == kPreambleRep))
    address_lost_a_word = true;
  if (p == kBadWordPreamble) {
    StepRxParser(kBadWordPreamble);
  } else if (p >= 0) {
    TraceRxWord(record.word);
    StepRxParser(p);
    AccumulateFrameStats(record);
    worst_votes = std::max(worst_votes, record.disagreements);
    worst_golay = std::max(worst_golay, record.golay_errors);
  }
  previous_slot_lost = slot_lost && state != kRxIdle;
  previous_word = record.bad ? 0 : record.word & 0xFFFFFF;
  previous_word_marginal = !record.bad && IsMarginal(record);
  Crc16Unit24(record.word & 0xFFFFFF, word_crc);
}

void StepRxParser(int p) {
  if (state == kRxIdle) ResetRxParser();
  switch (state) {
    case kRxIdle:
      switch (p) {
        case kPreambleThru: ResetFrameStats(); StartAddress(); Go(kRxThruAddress); break;
        case kPreambleTo: ResetFrameStats(); StartAddress(); Go(kRxToAddress); break;
        case kPreambleTwas: ResetFrameStats(); StartAddress(); Go(kRxTwasAddress); break;
        case kPreambleTis: ResetFrameStats(); StartAddress(); Go(kRxTisAddress); break;
        case kBadWordPreamble: EndRxFrame(); break;
        default: ResetFrameStats(); break;
      }
      if (state != kRxIdle) {
        // A frame begins: the lone TIS copy before it counts only for a frame
        // that begins with its TIS address too, on the same word timing.
        frame_began_with_tis = state == kRxTisAddress;
        frame_began_on_air = frame_began_with_tis && current.mark == kRxMarkFrameStart &&
                             current.no_signal_before != 0 && previous_word == 0;
        const bool on_timing = current.off_last_timing == 0;
        snprintf(copy_before_frame, sizeof copy_before_frame, "%s",
                 frame_began_with_tis && on_timing ? lone_tis_copy : "");
        lone_tis_copy[0] = '\0';
      }
      break;
    case kRxThruAddress:
      switch (p) {
        case kPreambleData: AppendAddressWord(); break;
        case kPreambleThru: EndThru(); StartAddress(); break;
        case kPreambleTo: EndThru(); StartAddress(); Go(kRxToAddress); break;
        case kPreambleTwas: EndThru(); StartMessageSection(); StartAddress(); Go(kRxTwasAddress); break;
        case kPreambleFrom: EndThru(); StartMessageSection(); StartAddress(); Go(kRxFromAddress); break;
        case kPreambleTis: EndThru(); StartMessageSection(); StartAddress(); Go(kRxTisAddress); break;
        case kPreambleCmd: StartMessageSection(); Command(); break;
        case kPreambleRep: EndThru(); StartAddress(); break;
        default: EndRxFrame(); break;
      }
      break;
    case kRxToAfterData:
      if (StepToEnd(p)) break;
      switch (p) {
        case kPreambleTo: FinishToAddress(); StartAddress(); Go(kRxToAddress); break;
        case kPreambleRep: AppendAddressWord(); Go(kRxToAfterRep); break;
        default: ReportParserError(); break;  // DATA, THRU
      }
      break;
    case kRxToAfterRep:
      if (StepToEnd(p)) break;
      switch (p) {
        case kPreambleData: AppendAddressWord(); Go(kRxToAfterData); break;
        // The address a THRU interrupts was introduced by TO: it ends as one.
        case kPreambleThru: FinishToAddress(); StartAddress(); Go(kRxThruAddress); break;
        case kPreambleTo: FinishToAddress(); StartAddress(); Go(kRxToAddress); break;
        default: ReportParserError(); break;  // REP
      }
      break;
    case kRxToAddress:
      if (StepToEnd(p)) break;
      switch (p) {
        case kPreambleData: AppendAddressWord(); Go(kRxToAfterData); break;
        case kPreambleThru: FinishToAddress(); StartAddress(); Go(kRxThruAddress); break;
        case kPreambleTo: FinishToAddress(); StartAddress(); break;
        case kPreambleRep: FinishToAddress(ShowsTheCallWentOn()); StartAddress(); Go(kRxToAfterRep); break;
        default: break;
      }
      break;
    case kRxFromAddress:
    case kRxFromAfterData:
      switch (p) {
        case kPreambleData:
          AppendAddressWord();
          Go(kRxFromAfterData);
          break;
        case kPreambleTwas: EndFrom(); StartAddress(); Go(kRxTwasAddress); break;
        case kPreambleTis: EndFrom(); StartAddress(); Go(kRxTisAddress); break;
        case kPreambleCmd: EndFrom(); Command(); break;
        case kBadWordPreamble: EndRxFrame(); break;
        default: ReportParserError(); break;
      }
      break;
    case kRxCommand:
      switch (p) {
        case kPreambleData: Command(); break;
        case kPreambleTwas: StartAddress(); Go(kRxTwasAddress); break;
        case kPreambleTis: StartAddress(); Go(kRxTisAddress); break;
        case kPreambleCmd: Command(); break;
        case kPreambleRep: RepCommand(); break;
        case kBadWordPreamble: EndRxFrame(); break;
        default: ReportParserError(); break;
      }
      break;
    // The first text word and a word after REP go on alike: DATA next.
    case kRxMessageText:
    case kRxTextAfterRep:
      if (StepTextEnd(p)) break;
      if (p == kPreambleData) {
        Text();
        Go(kRxTextAfterData);
      } else {
        ReportParserError();
      }
      break;
    case kRxTextAfterData:
      if (StepTextEnd(p)) break;
      if (p == kPreambleRep) {
        Text();
        Go(kRxTextAfterRep);
      } else {
        ReportParserError();
        if (p == kPreambleThru) Go(kRxTextAfterRep);
      }
      break;
    case kRxDataBlock:
      switch (p) {
        case kPreambleTwas: StartAddress(); Go(kRxTwasAddress); break;
        case kPreambleTis: StartAddress(); Go(kRxTisAddress); break;
        case kPreambleCmd: Command(); break;
        case kBadWordPreamble: EndRxFrame(); break;
        default: Text(); break;
      }
      break;
    case kRxTisAddress: StepEnding(p, true, kRxTisAfterData, -1); break;
    case kRxTwasAddress: StepEnding(p, false, kRxTwasAfterData, -1); break;
    case kRxTwasAfterData: StepEnding(p, false, -1, kRxTwasAfterRep); break;
    case kRxTwasAfterRep: StepEnding(p, false, kRxTwasAfterData, -1); break;
    case kRxTisAfterData: StepEnding(p, true, -1, kRxTisAfterRep); break;
    case kRxTisAfterRep: StepEnding(p, true, kRxTisAfterData, -1); break;
    default:
      // A state the table does not know: start afresh.
      ResetRxParser();
      break;
  }
}

void ResetRxParser() {
  quality_sum = 0.0;
  disagreement_sum = 0;
  word_count = 0;
  worst_votes = worst_golay = 0;
  text[0] = '\0';
  text_length = 0;
  consecutive_bad = 0;
  address_tainted = false;
  address_slot_lost = false;
  address_lost_a_word = false;
  ending_went_on = false;
  previous_slot_lost = false;
  previous_word_marginal = false;
  ending_held = false;
  held_for_next_frame = false;
  word_before_address = 0;
  last_address_word = 0;
  first_address_word = 0;
  copy_words = 0;
  state = kRxIdle;
  ClearDbmReceiving();
  memset(heard, 0, sizeof heard);
  memset(heard_marginal, 0, sizeof heard_marginal);
  memset(heard_corrected, 0, sizeof heard_corrected);
  memset(heard_whole, 0, sizeof heard_whole);
  heard_long_added = false;
  prefix_count = 0;
  long_address_cut = false;
  once_count = 0;
  lost_short_of_ending = false;
}

void RestartRxParser() {
  ResetRxParser();
  lone_tis_copy[0] = '\0';
  drop_until_frame_start = true;
}

void EndRxWordSync() {
  if (!keep_word_sync) ReleaseWordSync(rx_frame);
}

bool RxEndingAddressIsWhole() { return ending_whole; }
int GetRxParserState() { return state; }
bool IsRxFrameInProgress() { return state != kRxIdle; }
const char* GetRxTextBuffer() { return text; }
int GetRxTextLength() { return text_length; }

int GetFrameMeanDisagreements() {
  if (word_count == 0) return 30;
  return static_cast<int>(static_cast<unsigned>(disagreement_sum) / static_cast<unsigned>(word_count));
}

double GetFrameSnrDb() {
  if (word_count == 0) return -100.0;
  double mean = quality_sum / word_count;
  if (!(mean > 0.0)) mean = 1.0;
  return 20.0 * std::log10(mean);
}

void AccumulateFrameStats(const RxWordRecord& record) {
  quality_sum += record.quality;
  disagreement_sum += record.disagreements;
  ++word_count;
}

uint32_t GetRxWordCrc() { return word_crc; }
void ResetRxWordCrc() { Crc16Init(word_crc); }

const char* GetHeardAddressText() {
  static char list[kHeardAddressSlots * 17 + 1];
  size_t used = 0;
  list[0] = '\0';
  // The one address heard is a single word, and the frame called a longer
  // one whose first word was lost: the scanning part's form of that address.
  int entries = 0;
  for (int i = 0; i < kHeardAddressSlots; ++i) entries += heard[i][0] != '\0' ? 1 : 0;
  const bool only_a_first_word = long_address_cut && entries == 1 && !heard_long_added;
  for (int i = 0; i < kHeardAddressSlots; ++i) {
    if (heard[i][0] == '\0' || IsPrefixOfALongerAddress(heard[i])) continue;
    if (only_a_first_word && strlen(heard[i]) == 3) continue;
    // A word the frame never showed whole may be the first word of any
    // longer address (KWX of KWX57): alone it names only a station the
    // database holds, and not even that one when its copies went on into
    // lost slots.
    if (!heard_whole[i] && !IsOwnAddressOrNet(heard[i])) continue;
    used += static_cast<size_t>(snprintf(list + used, sizeof list - used, "%.15s ", heard[i]));
  }
  return list;
}

namespace {

// Character i of an address, its '@' fill restored past its end.
char FilledChar(const char* a, size_t length, size_t i) { return i < length ? a[i] : '@'; }

// The words in which two addresses of as many words differ (bit k: word k);
// ~0u when their word counts differ.
unsigned DifferingWords(const char* a, const char* b) {
  const size_t la = strlen(a), lb = strlen(b);
  const size_t words = (la + 2) / 3;
  if ((lb + 2) / 3 != words) return ~0u;
  unsigned differ = 0;
  for (size_t i = 0; i < words * 3; ++i)
    if (FilledChar(a, la, i) != FilledChar(b, lb, i)) differ |= 1u << (i / 3);
  return differ;
}

// Of two copies of one address, the words in which they differ were
// miscorrected in the copy where all of them lay near the loose limits, when
// the other copy has them clear of those limits: the clean copy is the
// address.
bool Miscorrected(unsigned differ, unsigned marginal_words, unsigned other_marginal_words) {
  return differ != 0 && differ != ~0u && (differ & ~marginal_words) == 0 && (differ & other_marginal_words) == 0;
}

bool IsMiscorrectedCopy(const char* address, unsigned marginal_words) {
  for (int i = 0; i < kHeardAddressSlots; ++i)
    if (heard[i][0] != '\0' && Miscorrected(DifferingWords(heard[i], address), marginal_words, heard_marginal[i]))
      return true;
  return false;
}

void RemoveHeard(int i) {
  for (int j = i; j + 1 < kHeardAddressSlots; ++j) {
    memcpy(heard[j], heard[j + 1], sizeof heard[j]);
    heard_marginal[j] = heard_marginal[j + 1];
    heard_corrected[j] = heard_corrected[j + 1];
    heard_whole[j] = heard_whole[j + 1];
  }
  heard[kHeardAddressSlots - 1][0] = '\0';
  heard_marginal[kHeardAddressSlots - 1] = 0;
  heard_corrected[kHeardAddressSlots - 1] = 0;
  heard_whole[kHeardAddressSlots - 1] = false;
}

// Two copies of a called address that begin alike and differ in a later
// word that needed Golay corrections in one of them (KDG for KLM of
// HIJKLMNO): that word may be miscorrected, and the copy that has it names
// no station until it is heard again. Copies clean in the words they differ
// in are two addresses.
void DoubtConflictingCopies() {
  copy_conflicts = false;
  if (address_words < 2 || text_length < 3 * address_words) return;
  for (int i = 0; i < kHeardAddressSlots; ++i) {
    if (heard[i][0] == '\0' || strncmp(heard[i], text, 3) != 0) continue;
    const size_t length = strlen(heard[i]);
    const size_t words = std::min<size_t>(static_cast<size_t>(address_words), (length + 2) / 3);
    unsigned differ = 0;
    for (size_t c = 3; c < words * 3 && c < 15; ++c)
      if (FilledChar(heard[i], length, c) != text[c]) differ |= 1u << (c / 3);
    if ((differ & address_corrected_words) != 0) copy_conflicts = true;
    if ((differ & heard_corrected[i]) != 0) RemoveHeard(i--);
  }
}

void ShowHeardWhole(const char* address) {
  for (int i = 0; i < kHeardAddressSlots; ++i)
    if (heard[i][0] != '\0' && strcmp(heard[i], address) == 0) heard_whole[i] = true;
}

void AddHeard(const char* address, unsigned marginal_words, bool whole, unsigned corrected_words) {
  // A heard copy miscorrected where this one is clean goes.
  for (int i = 0; i < kHeardAddressSlots; ++i) {
    if (heard[i][0] == '\0' || !Miscorrected(DifferingWords(heard[i], address), heard_marginal[i], marginal_words))
      continue;
    RemoveHeard(i--);
  }
  char a[16];
  strncpy(a, address, 15);
  a[15] = '\0';
  const size_t length = strlen(a);
  bool present = false;
  for (int i = 0; i < kHeardAddressSlots && !present; ++i) {
    // The first word of a call heard in its scanning part grows into the
    // whole address that follows.
    if (strlen(heard[i]) == 3 && strncmp(heard[i], a, 3) == 0 && !heard_long_added && strcmp(heard[i], a) != 0) {
      strcpy(heard[i], a);
      heard_marginal[i] = marginal_words;
      heard_corrected[i] = corrected_words;
      heard_whole[i] = whole;
      present = true;
    } else if (strcmp(heard[i], a) == 0) {
      heard_marginal[i] = 0;  // heard again: a whole repetition
      heard_corrected[i] &= corrected_words;
      heard_whole[i] = heard_whole[i] || whole;
      present = true;
    }
  }
  if (length > 3) heard_long_added = true;
  if (present) return;
  for (int i = 0; i < kHeardAddressSlots; ++i) {
    if (heard[i][0] == '\0') {
      strcpy(heard[i], a);
      heard_marginal[i] = marginal_words;
      heard_corrected[i] = corrected_words;
      heard_whole[i] = whole;
      return;
    }
  }
}

}  // namespace

void AddHeardAddress(const char* address) { AddHeard(address, 0, true); }

int RxFrameIsAqc() { return frame_is_aqc; }
void SetAqcReceiveMode(int value) { frame_is_aqc = value; }
int IsDbmReceiving() { return dbm_receiving; }
void SetDbmReceiving() { dbm_receiving = 1; }
void ClearDbmReceiving() { dbm_receiving = 0; }

void StartAmdText(uint32_t word) {
  message_is_qamd = false;
  text_length = 0;
  text[0] = '\0';
  AppendMessageChars(word);
}

void StartQamdText(uint32_t word) {
  message_is_qamd = true;
  qamd_doubtful = false;
  text_length = 0;
  text[0] = '\0';
  AppendMessageChars(word);
}

void AppendMessageChars(uint32_t word) {
  if (text_length >= kRxTextLimit) {
    ReportParserError();
    return;
  }
  const int c[3] = {static_cast<int>((word >> 14) & 0x7F), static_cast<int>((word >> 7) & 0x7F),
                    static_cast<int>(word & 0x7F)};
  if (message_is_qamd) {
    for (int k = 0; k < 3; ++k) text[text_length++] = static_cast<char>(c[k] + kQamdOffset);
    if (current.bad || IsMarginal(current)) qamd_doubtful = true;
  } else if (IsValidTextWord(word) && (current.bad || IsMarginal(current))) {
    // Its characters fit, but a bad word's or one near the limits may be
    // miscorrected ones (RK7 for ROW): the text shows the gap instead.
    for (int k = 0; k < 3; ++k) text[text_length++] = kBadTextChar;
  } else if (IsValidTextWord(word)) {
    for (int k = 0; k < 3; ++k) text[text_length++] = static_cast<char>(c[k]);
  } else {
    ReportParserError();
    for (int k = 0; k < 3; ++k) text[text_length++] = kBadTextChar;
  }
  text[text_length] = '\0';
}

void EndAmdText() {
  if (text_length < 1 || text_length > 90) return;
  if (message_is_qamd) {
    if (!qamd_doubtful) Raise(EV_RX_QAMD);
    return;
  }
  for (int i = 0; i < text_length; ++i)
    if (!IsAleChar(static_cast<unsigned char>(text[i]))) text[i] = kBadTextChar;
  TraceRxAmd(text);
  Raise(EV_RX_AMD);
}
