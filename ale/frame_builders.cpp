// Frame word builders: address, call, scanning-call, ending, sounding, LQA,
// AMD and CRC words, with their word kinds and the running message CRC.
#include "ale/frame_builders.h"

#include <cstring>

#include "ale/frame_composition.h"
#include "ale/link_state_machine.h"
#include "ale/word_coding.h"
#include "core/ale_utils.h"
#include "core/api/text_api_server.h"
#include "core/crc16.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/gps/gps_receiver.h"

namespace {

// Builders run on the thread that composes the frame (the worker, inside the
// link state machine); the kind and the CRC belong to that one frame.
uint32_t tx_word_kind = kKindMessage;
uint32_t tx_crc = 0xFFFF;

constexpr int kMaxScanAddresses = 15;

// Words of a scanning part: at most what the longest limit allows.
int ApplyLengthLimit(int words) {
  const ConfigBlock* config = GetConfig();
  if (config == nullptr || config->scan_section_limit == 0) return words;
  const int max_words = static_cast<int>(config->scan_section_max / 0.392);
  const int min_words = static_cast<int>(config->scan_section_min / 0.392);
  if (words > max_words) words = max_words;
  if (words < min_words) words = min_words;
  return words;
}

int ScanFactor() { return GetScanDwellMs() == 1000 ? 3 : 2; }

void SendSoundWords(uint32_t preamble, const char* own) {
  const int per_address = WordsForText(own);
  if (per_address <= 0) return;
  int repetitions = (CountChannelsInCurrentGroup() * ScanFactor() + 2) / per_address;
  // The length limit applies in words, kept to whole addresses.
  const ConfigBlock* config = GetConfig();
  if (config != nullptr && config->scan_section_limit != 0)
    repetitions = ApplyLengthLimit(repetitions * per_address) / per_address;
  SetTxWordKind(kKindScanA);
  for (int i = 0; i < repetitions; ++i) PutAddressWords(preamble, own);
}

}  // namespace

uint32_t PackChars(int c1, int c2, int c3) {
  return (static_cast<uint32_t>(c1 & 0x7F) << 14) | (static_cast<uint32_t>(c2 & 0x7F) << 7) |
         static_cast<uint32_t>(c3 & 0x7F);
}

void SetTxWordKind(uint32_t kind) { tx_word_kind = kind; }
uint32_t GetTxWordKind() { return tx_word_kind; }

void SendAddressWord(uint32_t preamble, const char* chars, int n) {
  int c[3] = {'@', '@', '@'};
  for (int i = 0; i < n && i < 3 && chars[i] != '\0'; ++i) c[i] = static_cast<unsigned char>(chars[i]);
  uint32_t word = MakeWord(preamble, c[0], c[1], c[2]);
  switch (tx_word_kind) {
    case kKindScanA: word = WithKind(word, kKindScanA); tx_word_kind = kKindScanB; break;
    case kKindScanB: word = WithKind(word, kKindScanB); tx_word_kind = kKindScanA; break;
    case kKindFirstCall: word = WithKind(word, kKindFirstCall); tx_word_kind = kKindCall; break;
    case kKindCall: word = WithKind(word, kKindCall); break;
    case kKindCommand: word = WithKind(word, kKindCommand); break;
    default: break;
  }
  SendAleWord(word);
}

void PutAddressWords(uint32_t preamble, const char* address) {
  if (!IsValidAddress(address)) DisplayPrintf("INVALID ADDRESS");
  const int length = static_cast<int>(strnlen(address, 16));
  if (length < 1 || length > 15) return;
  for (int pos = 0, i = 0; pos < length; pos += 3, ++i) {
    const uint32_t p = i == 0 ? preamble : (i % 2 == 1 ? kPreambleData : kPreambleRep);
    SendAddressWord(p, address + pos, length - pos < 3 ? length - pos : 3);
  }
}

void PutCallWords(int count, const char* const* addresses) {
  SetTxWordKind(kKindFirstCall);
  if (count == 1) {
    PutAddressWords(kPreambleTo, addresses[0]);
    PutAddressWords(kPreambleTo, addresses[0]);
  } else if (count > 1) {
    // Consecutive one-word addresses alternate TO and REP; the run starts as
    // if a REP had been sent and carries on into the second pass.
    bool after_short_to = false;
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < count; ++i) {
        const bool is_short = strnlen(addresses[i], 16) <= 3;
        if (is_short && after_short_to) {
          PutAddressWords(kPreambleRep, addresses[i]);
          after_short_to = false;
        } else {
          PutAddressWords(kPreambleTo, addresses[i]);
          after_short_to = is_short;
        }
      }
    }
  }
  CrcReset();
}

int ScanningCallLength(int channels) { return ApplyLengthLimit(channels * ScanFactor() + 1); }

void PutScanningCallWords(int count, const char* const* addresses, int channels) {
  if (count < 1) return;
  const int n = ScanningCallLength(channels);
  if (n <= 0) return;
  SetTxWordKind(n % 2 == 1 ? kKindScanB : kKindScanA);
  if (count == 1) {
    for (int i = 0; i < n; ++i) SendAddressWord(kPreambleTo, addresses[0], 3);
    return;
  }
  // The distinct addresses by their first three characters, "@@@" left out.
  const char* distinct[kMaxScanAddresses];
  int distinct_count = 0;
  for (int i = 0; i < count && distinct_count < kMaxScanAddresses; ++i) {
    if (strcmp(addresses[i], "@@@") == 0) continue;
    bool seen = false;
    for (int j = 0; j < distinct_count && !seen; ++j) seen = strncmp(distinct[j], addresses[i], 3) == 0;
    if (!seen) distinct[distinct_count++] = addresses[i];
  }
  if (distinct_count == 0) return;
  if (distinct_count == 1) {
    for (int i = 0; i < n; ++i) SendAddressWord(kPreambleThru, distinct[0], 3);
    return;
  }
  int sent = 0;
  while (sent < n) {
    for (int j = 0; j < distinct_count; ++j, ++sent)
      SendAddressWord(sent % 2 == 0 ? kPreambleThru : kPreambleRep, distinct[j], 3);
  }
}

void PutTisEnding(const char* own_address) {
  SetTxWordKind(kKindCall);
  PutAddressWords(kPreambleTis, own_address);
}

void PutTwsEnding(const char* own_address) {
  SetTxWordKind(kKindCall);
  PutAddressWords(kPreambleTwas, own_address);
}

void PutTisSoundWords(const char* own_address) { SendSoundWords(kPreambleTis, own_address); }
void PutTwsSoundWords(const char* own_address) { SendSoundWords(kPreambleTwas, own_address); }

uint32_t LqaCommandWord(uint32_t ka1, uint32_t stored_ber, uint32_t stored_sinad, uint32_t multipath) {
  const uint32_t mp = multipath < 7 ? multipath : 7;
  const uint32_t sinad = stored_sinad == kLqaNoValue ? 31 : (stored_sinad < 31 ? stored_sinad : 30);
  const uint32_t ber = stored_ber <= 30 ? 30 - stored_ber : 31;  // 49 none, 50 no response
  return kLqaWordBase | ((ka1 & 1) << 13) | (mp << 10) | (sinad << 5) | ber;
}

int PutLqaWord(uint32_t ka1, uint32_t* out) {
  uint32_t ber = kLqaNoValue, sinad = kLqaNoValue, mp = kLqaNoMultipath;
  const OtherAddressRecord* station = FindOtherAddress(GetFirstCallAddress());
  const int channel = GetCurrentChannel();
  if (station != nullptr && channel >= 0 && channel < kChannelSlots) {
    const uint32_t measured = station->lqa[channel].measured;
    ber = LqaBer(measured);
    sinad = LqaSinad(measured);
    mp = LqaMultipath(measured);
  }
  const uint32_t word = LqaCommandWord(ka1, ber, sinad, mp);
  CrcAddWord(word);
  out[0] = WithKind(word, kKindCommand);
  if (IsAlternateMode()) return 1 + PutCrcWord(out + 1);
  return 1;
}

int PutAmdText(const char* text, uint32_t* out) {
  int n = 0;
  const int length = static_cast<int>(strnlen(text, kMaxAmdText + 1));
  if (length <= kMaxAmdText) {
    for (int pos = 0; pos < length; pos += 3) {
      int c[3] = {' ', ' ', ' '};
      for (int k = 0; k < 3 && pos + k < length; ++k) c[k] = static_cast<unsigned char>(text[pos + k]);
      uint32_t preamble, kind;
      if (n == 0) {
        preamble = kPreambleCmd;
        kind = kKindCommand;
      } else {
        preamble = n % 2 == 1 ? kPreambleData : kPreambleRep;
        kind = kKindMessage;
      }
      const uint32_t word = MakeWord(preamble, c[0], c[1], c[2]);
      CrcAddWord(word);
      out[n++] = WithKind(word, kind);
    }
    if (n > 0) TextApiServer::FlagAmdSent();
  }
  if (IsAlternateMode()) n += PutCrcWord(out + n);
  return n;
}

int PutPreparedWords(const uint32_t* words, int count, uint32_t* out) {
  if (count < 0) count = 0;
  if (count > kMaxSectionWords) count = kMaxSectionWords;
  for (int i = 0; i < count; ++i) {
    CrcAddWord(words[i]);
    out[i] = words[i];
  }
  return count;
}

int PutCrcWord(uint32_t* out) {
  tx_crc = ~tx_crc & 0xFFFF;
  out[0] = WithKind(kCrcWordBase | tx_crc, kKindCommand);
  CrcReset();
  return 1;
}

void SendCrcWord() {
  uint32_t word;
  PutCrcWord(&word);
  SendAleWord(word);
}

void CrcAddWord(uint32_t word) { Crc16Unit24(word & 0xFFFFFF, tx_crc); }
void CrcReset() { Crc16Init(tx_crc); }
uint32_t GetTxCrc() { return tx_crc; }

namespace {
void SendReportText(const char* text) {
  uint32_t words[kMaxSectionWords];
  const int n = PutAmdText(text, words);
  SendAleWords(words, n);
  SendCrcWord();
}

const char* ReportText() {
  if (IsReportGpsEnabled()) {
    GpsReceiver::SetReportAddress(GetReportObject());
    GpsReceiver::SetReportText(GetReportComment());
    return GpsReceiver::GetReport();
  }
  return GetReportManualText();
}
}  // namespace

void PutTwsReportFrame(const char* own_address) {
  char report[kAddressSize];
  strncpy(report, GetReportAddress(), sizeof report - 1);
  report[sizeof report - 1] = '\0';
  const char* list[1] = {report};
  PutScanningCallWords(1, list, CountChannelsInCurrentGroup());
  PutCallWords(1, list);
  SendReportText(ReportText());
  PutTwsEnding(own_address);
}

void PutAllcallReportFrame(const char* address, const char* own_address) {
  const char* list[1] = {address};
  PutCallWords(1, list);
  SendReportText(ReportText());
  PutTisEnding(own_address);
}
