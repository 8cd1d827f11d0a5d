// AQC-ALE frame receiver: pairs each address word with its PT2 word, decides
// from the pairs what the frame is, checks the CRC of every message of an
// in-link frame, applies AQC control messages of good frames and raises one
// AQC event per frame, then EV_AQC_FRAME_END. Worker thread only.
//
// Everything counted or indexed from the air is bounded here: the message
// store takes at most kAqcStoreEntries entries of kAqcEntryWords words, a
// word before the first command of a frame is stored nowhere, and a control
// message acts only when the CRC that closes it checked good and no message
// of the frame failed its check.
#include "ale/aqc_receiver.h"

#include <cstring>

#include "ale/ale_timing.h"
#include "ale/aqc_words.h"
#include "ale/call_placement.h"
#include "ale/cmd_decoder.h"
#include "ale/dbm_coding.h"
#include "ale/dtm_messages.h"
#include "core/event_ids.h"
#include "ale/frame_composition.h"
#include "ale/link_state_machine.h"
#include "ale/protocol_trace.h"
#include "ale/rx_frame_handler.h"
#include "ale/rx_frame_parser.h"
#include "ale/word_coding.h"
#include "core/ale_utils.h"
#include "core/crc16.h"
#include "core/database/ale_database.h"
#include "core/display/event_lines.h"
#include "core/timer_service.h"
#include "radio/radio_dispatch.h"

namespace {

constexpr int kFrameStartMark = -1;
constexpr int kAqcPreambleInk = 1;
constexpr int kAqcPreambleTo = 2;
constexpr int kAqcPreambleTws = 3;
constexpr int kAqcPreamblePt2 = 4;
constexpr int kAqcPreambleTis = 5;
constexpr int kBadWordsEndFrame = 3;  // more than this many in a row

struct StoreEntry {
  uint32_t words[kAqcEntryWords];
  int count;
  bool verified;  // a good CRC word closed it
};

struct Receiver {
  bool in_frame = false;
  int bad_count = 0;
  EventId pending = EV_AQC_NOT_FOR_ME;
  bool for_me = false;
  int previous_pair = kFrameStartMark;
  int pair_preamble = 0;
  bool pair_flag = false;
  char address[7] = "";
  int first_de = 0;
  // Kept across frames as the link exchange needs them: the TO address that
  // matched this station and the last caller.
  char to[7] = "";
  bool to_is_net = false;
  char from[7] = "";
  uint8_t ending = 0;
  int sounding_pairs = 0;
  int to_de = -1, to_pt2_de = -1, tis_de = -1, tis_pt2_de = -1;
  int sound_de = -1, sound_pt2_de = -1;
  uint8_t ack_this = 0, im_inlink = 0;
  int message_type = 0;
  bool message_follows = false;
  int expected = 0;
  int message_count = 0;
  uint32_t crc = 0xFFFF;
  int crc_result = 0;
  StoreEntry store[kAqcStoreEntries] = {};
};

Receiver rx;
AqcCallRecord call_record{};
AqcInlinkRecord inlink_record{};
AqcSoundRecord sound_record{};

void Raise(EventId event) { HandleRxFrameEvent(event); }

void Copy6(char* out, const char* in) {
  const size_t n = strnlen(in, 6);
  memcpy(out, in, n);
  out[n] = '\0';
}

bool IsOwnName(const char* name) { return name[0] != '\0' && strcmp(name, GetFrameOwnAddress()) == 0; }

// An own address of at most six characters (what a pair can carry) that
// equals a, or (suffix) ends with the character c.
const char* FindOwnAqcAddress(const char* a, char suffix) {
  for (int i = 0; i < kOwnAddressSlots; ++i) {
    const OwnAddressRecord* own = GetOwnAddressRecord(i);
    if (own == nullptr || !own->used) continue;
    const size_t n = strnlen(own->name, sizeof own->name);
    if (n == 0 || n > 6) continue;
    if (a != nullptr ? strcmp(own->name, a) == 0 : own->name[n - 1] == suffix) return own->name;
  }
  return nullptr;
}

void MatchToAddress(const char* a) {
  rx.pending = EV_AQC_NOT_FOR_ME;
  rx.to[0] = '\0';
  rx.to_is_net = false;
  const size_t n = strlen(a);
  const char* own = nullptr;
  if (strcmp(a, "@?@") == 0) {
    rx.pending = EV_AQC_ALLCALL_PROBE;
    rx.for_me = true;
  } else if (strcmp(a, "@@?") == 0) {
    rx.pending = EV_AQC_ANYCALL_PROBE;
    rx.for_me = true;
  } else if (FindNet(a) != nullptr) {
    rx.pending = EV_AQC_CALL_PROBE;
    Copy6(rx.to, a);
    rx.to_is_net = true;
    rx.for_me = true;
  } else if ((own = FindOwnAqcAddress(a, 0)) != nullptr) {
    rx.pending = EV_AQC_CALL_PROBE;
    Copy6(rx.to, own);
    rx.for_me = true;
  } else if (n == 3 && a[0] == '@' && a[2] == '@' && (own = FindOwnAqcAddress(nullptr, a[1])) != nullptr) {
    rx.pending = EV_AQC_ALLCALL_PROBE;
    Copy6(rx.to, own);
    rx.for_me = true;
  } else if (n == 3 && a[0] == '@' && a[1] == '@' && (own = FindOwnAqcAddress(nullptr, a[2])) != nullptr) {
    rx.pending = EV_AQC_ANYCALL_PROBE;
    Copy6(rx.to, own);
    rx.for_me = true;
  }
}

void StartAqcFrame() {
  rx.for_me = false;
  rx.pending = EV_AQC_NOT_FOR_ME;
  rx.in_frame = true;
  rx.sounding_pairs = 0;
  rx.message_follows = false;
  rx.expected = 0;
  rx.message_count = 0;
  rx.crc_result = 0;
  SetRxFrameForMe(false);
  ResetRxParser();
  rx.to_de = rx.to_pt2_de = rx.tis_de = rx.tis_pt2_de = rx.sound_de = rx.sound_pt2_de = -1;
  rx.pair_flag = false;
}

void ApplyAqcControlMessage(const StoreEntry& e) {
  if (e.count < 1 || AlePreamble(e.words[0]) != kPreambleCmd) return;
  const uint32_t w = e.words[0];
  switch ((w >> 16) & 0x1F) {
    case 1: {  // frequency command: CMD, DATA (RX), REP (TX)
      if (e.count < 3) return;
      ChannelRecord rec{};
      rec.number = static_cast<uint8_t>((w >> 8) & 0xFF);
      rec.used = 1;
      rec.permission = 3;
      rec.rx_mode = ((w >> 6) & 3) == 0 ? 1 : 0;
      rec.tx_mode = ((w >> 4) & 3) == 0 ? 1 : 0;
      rec.rx_frequency = (e.words[1] & 0x1FFFFF) * 100u;
      rec.tx_frequency = (e.words[2] & 0x1FFFFF) * 100u;
      if (!StoreChannelRecord(&rec)) return;  // numbers of 100 or more
      if (rec.number == 0) RadioTuneChannel(GetChannelRecord(0));
      break;
    }
    case 2: {  // slot assignment
      const uint32_t slot = (w >> 11) & 0x1F;
      const uint32_t width = w & 0x7FF;
      if (slot < 32 && width < 512) SetSlotWidthEntry(slot, width);
      break;
    }
    default: break;
  }
}

void FillPendingRecord() {
  switch (rx.pending) {
    case EV_AQC_CALL_PROBE:
    case EV_AQC_ALLCALL_PROBE:
    case EV_AQC_ANYCALL_PROBE:
    case EV_AQC_CALL_HANDSHAKE:
      call_record = AqcCallRecord{};
      Copy6(call_record.to, rx.to);
      Copy6(call_record.from, rx.from);
      call_record.ending = rx.ending;
      call_record.to_is_net = rx.to_is_net ? 1 : 0;
      call_record.tis_de = rx.tis_de;
      call_record.to_pt2_de = rx.to_pt2_de;
      call_record.tis_pt2_de = rx.tis_pt2_de;
      break;
    case EV_AQC_INLINK:
      inlink_record = AqcInlinkRecord{};
      Copy6(inlink_record.to, rx.to);
      Copy6(inlink_record.from, rx.from);
      inlink_record.crc_result = rx.crc_result;
      inlink_record.ack_this = rx.ack_this;
      inlink_record.im_inlink = rx.im_inlink;
      inlink_record.to_is_net = rx.to_is_net ? 1 : 0;
      inlink_record.message_follows = rx.message_follows ? 1 : 0;
      inlink_record.to_de = rx.to_de < 0 ? 0 : rx.to_de & 7;
      inlink_record.message_type = rx.message_type;
      break;
    case EV_AQC_TIS_SOUND_PROBE:
    case EV_AQC_TWS_SOUND_PROBE:
      sound_record = AqcSoundRecord{};
      Copy6(sound_record.from, rx.from);
      sound_record.pt2_de = rx.sound_pt2_de;
      break;
    default: break;
  }
}

// complete: the frame reached its last pair or message; a frame cut short
// (bad words, lost sync) is not.
void EndAqcFrame(bool complete) {
  rx.previous_pair = kFrameStartMark;
  const bool sounding = rx.pending == EV_AQC_TIS_SOUND_PROBE || rx.pending == EV_AQC_TWS_SOUND_PROBE;
  if (!rx.for_me && !sounding) rx.pending = EV_AQC_FRAME_END;
  // A call cut off before its TIS pair names no caller: answering it would
  // answer whoever called last.
  if (!complete && rx.pending != EV_AQC_INLINK && !sounding) rx.pending = EV_AQC_FRAME_END;
  if (rx.pending == EV_AQC_INLINK && rx.message_follows && !complete) {
    // The frame ended before its announced messages did: not a good one.
    rx.crc_result = 2;
  }
  FillPendingRecord();
  if (rx.pending == EV_AQC_INLINK && rx.crc_result == 1) {
    const int n = rx.message_count < kAqcStoreEntries ? rx.message_count : kAqcStoreEntries;
    for (int i = 0; i < n; ++i)
      if (rx.store[i].verified) ApplyAqcControlMessage(rx.store[i]);
  }
  const EventId event = rx.pending;
  rx.pending = EV_AQC_FRAME_END;
  rx.in_frame = false;
  rx.message_follows = false;
  if (event != EV_AQC_FRAME_END) Raise(event);
  Raise(EV_AQC_FRAME_END);
}

void StartAqcMessages() {
  rx.crc_result = 0;
  rx.message_follows = true;
  rx.message_count = 0;
  for (StoreEntry& e : rx.store) {
    e.count = 0;
    e.verified = false;
  }
  // Data words of a frame for someone else are not taken as ours.
  if (rx.for_me) SetRxFrameForMe(true);
  ResetRxWordCrc();
  Crc16Init(rx.crc);
}

void NoteSounding(int p, int d0, int d1) {
  rx.sound_de = d0;
  rx.sound_pt2_de = d1;
  rx.pending = p == kAqcPreambleTis ? EV_AQC_TIS_SOUND_PROBE : EV_AQC_TWS_SOUND_PROBE;
  ++rx.sounding_pairs;
}

// A TO pair: its DEs are kept when it named this station.
void NoteToPair(int d0, int d1) {
  if (rx.for_me) {
    rx.to_de = d0;
    rx.to_pt2_de = d1;
  } else {
    rx.pending = EV_AQC_NOT_FOR_ME;
  }
}

void NoteEnding(int d0, int d1, uint8_t kind) {
  rx.tis_de = d0;
  rx.tis_pt2_de = d1;
  rx.ending = kind;
}

bool AnalyzeAqcPair(int p, const char* a, int d0, int d1) {
  bool complete = false;
  const bool ending = p == kAqcPreambleTis || p == kAqcPreambleTws;
  if (p == kAqcPreambleTo) MatchToAddress(a);
  if (ending || p == kAqcPreambleInk) Copy6(rx.from, a);
  const uint8_t ending_kind = p == kAqcPreambleTws ? 1 : 0;
  if (IsReadyForCall()) {
    if (ending && rx.previous_pair == kAqcPreambleTo) {
      NoteEnding(d0, d1, ending_kind);
      complete = true;
    } else if (ending) {
      NoteSounding(p, d0, d1);
      complete = d0 == 1 || rx.sounding_pairs >= 2;
    } else if (p == kAqcPreambleInk) {
      rx.pending = EV_AQC_NOT_FOR_ME;
      complete = true;
    } else if (p == kAqcPreambleTo) {
      NoteToPair(d0, d1);
    }
  } else {
    if (ending && rx.previous_pair != p) {
      const char* own = GetFrameOwnAddress();
      if (IsOwnName(rx.to) || own[0] == '@') {
        NoteEnding(d0, d1, ending_kind);
        if (rx.previous_pair == kAqcPreambleTo || rx.previous_pair == kFrameStartMark)
          rx.pending = EV_AQC_CALL_HANDSHAKE;
        rx.for_me = true;
        complete = true;
      }
    } else if (ending) {
      NoteSounding(p, d0, d1);
      complete = d0 == 1;
    } else if (p == kAqcPreambleInk) {
      if (rx.previous_pair == kFrameStartMark) {
        rx.for_me = true;
        rx.to_is_net = false;
        rx.to_de = 0;
      }
      rx.expected = d0 & 7;
      rx.ack_this = (d0 & 8) ? 1 : 0;
      rx.message_type = d1 & 7;
      rx.im_inlink = (d1 & 8) ? 1 : 0;
      rx.pending = EV_AQC_INLINK;
      switch (rx.message_type) {
        case 5: rx.expected = 1; break;
        case 1:
        case 6: break;
        default: rx.expected = 0; break;
      }
      if (rx.expected == 0) {
        rx.message_follows = false;
        complete = true;
      } else {
        StartAqcMessages();
      }
    } else if (p == kAqcPreambleTo) {
      NoteToPair(d0, d1);
    }
  }
  rx.previous_pair = p;
  return complete;
}

void StoreMessageWord(uint32_t word) {
  const int index = rx.message_count - 1;
  if (index < 0 || index >= kAqcStoreEntries) return;  // before the first command, or past the store
  StoreEntry& e = rx.store[index];
  if (e.count < kAqcEntryWords) e.words[e.count++] = word;
}

void OnAqcMessageWord(int preamble, RxWordRecord& record) {
  const uint32_t word = record.word & 0xFFFFFF;
  if (preamble == static_cast<int>(kPreambleCmd) && GetCommandKind() == kCommandText) {
    // The text ends here once: a garbled CMD word that starts nothing new
    // must not end (and store) the same text again at the next one.
    EndMessageText();
    ResetCommandKind();
  }
  const bool crc_word = IsCrcWord(word);
  CommandWordDecoder::OnCommandWord(record);
  if (!rx.message_follows) return;  // no in-link frame announced messages
  if (crc_word) {
    const bool good = ((~rx.crc) & 0xFFFF) == (word & 0xFFFF);
    // One failed message makes the whole transaction a bad one: a later
    // good message must not hide it.
    if (!good)
      rx.crc_result = 2;
    else if (rx.crc_result != 2)
      rx.crc_result = 1;
    if (good) {
      for (int i = 0; i < rx.message_count && i < kAqcStoreEntries; ++i)
        if (rx.store[i].count > 0 && !IsCrcWord(rx.store[i].words[0])) rx.store[i].verified = true;
    }
    Crc16Init(rx.crc);
    ResetRxWordCrc();
    if (rx.message_count >= rx.expected) {
      EndAqcFrame(true);
      return;
    }
  } else {
    Crc16Unit24(word, rx.crc);
  }
  if (preamble == static_cast<int>(kPreambleCmd)) ++rx.message_count;
  StoreMessageWord(word);
}

void ReceiveAqcWord(RxWordRecord& record) {
  if (!rx.in_frame) StartAqcFrame();
  const uint32_t word = record.word & 0xFFFFFF;
  const int preamble = static_cast<int>(AlePreamble(word));
  char chars[4];
  int de = 0;
  switch (preamble) {
    case kAqcPreambleInk:
    case kAqcPreambleTo:
    case kAqcPreambleTws:
    case kAqcPreambleTis:
      rx.pair_preamble = preamble;
      UnpackAqcWord(word, chars, &de);
      memcpy(rx.address, chars, 3);
      rx.address[3] = '\0';
      rx.first_de = de;
      rx.pair_flag = true;
      if (preamble == kAqcPreambleInk) {
        ClearDtmBuffer();
        ResetDbmRowIndex();
        Crc16Init(rx.crc);
      }
      return;
    case kAqcPreamblePt2: {
      rx.message_count = 0;
      UnpackAqcWord(word, chars, &de);
      memcpy(rx.address + 3, chars, 4);
      TrimAqcAddress(rx.address);
      const bool paired = rx.pair_flag;
      rx.pair_flag = false;
      if (!paired) return;  // a PT2 word with no first word before it
      TraceAqcRxWord(static_cast<uint32_t>(rx.pair_preamble) << 21, rx.address, rx.first_de, de);
      if (AnalyzeAqcPair(rx.pair_preamble, rx.address, rx.first_de, de)) EndAqcFrame(true);
      return;
    }
    default:
      TraceAqcRxWord(word, "", 0, 0);
      OnAqcMessageWord(preamble, record);
      break;
  }
  rx.pair_flag = false;
}

}  // namespace

void OnAqcWord(RxWordRecord& record) {
  if (record.mark == kRxMarkSyncLost || (record.mark == kRxMarkFrameStart && rx.in_frame)) {
    // The frame in progress gets no more words.
    if (rx.in_frame) EndAqcFrame(false);
    rx.bad_count = 0;
    if (record.mark == kRxMarkSyncLost) return;
  }
  if (record.bad) {
    if (++rx.bad_count > kBadWordsEndFrame && rx.in_frame) {
      rx.bad_count = 0;
      EndAqcFrame(false);
    }
    return;
  }
  AccumulateFrameStats(record);
  rx.bad_count = 0;
  ReceiveAqcWord(record);
}

const AqcCallRecord& GetAqcCallRecord() { return call_record; }
const AqcInlinkRecord& GetAqcInlinkRecord() { return inlink_record; }
const AqcSoundRecord& GetAqcSoundRecord() { return sound_record; }

void ResetAqcReceiver() {
  rx = Receiver{};
  call_record = AqcCallRecord{};
  inlink_record = AqcInlinkRecord{};
  sound_record = AqcSoundRecord{};
}

int HandleAqcInlinkFrame(const AqcInlinkRecord& record) {
  int reply = 0;
  char sender[7];
  Copy6(sender, record.from);
  // Another pair's frame (its sender has no link here) ends nothing of this
  // station's and is not answered; its texts are shown as heard.
  if (CountLinkedStations() > 0 && !IsLinkedStation(sender)) {
    if (record.message_type != 5) FlushAqcAmdTexts();
    return 0;
  }
  if (record.im_inlink == 0) {
    RemoveLinkedStation(sender);
    ShowCleared(sender);
    if (CountLinkedStations() == 0) {
      ReturnToScan();
      return 0;
    }
  }
  if (record.message_type != 5) {
    FlushAqcAmdTexts();
  } else if (record.message_follows && record.crc_result == 1) {
    // An operator acknowledgement acts only on a text that checked good.
    const char* text = GetLastRxText();
    if (text != nullptr && strcmp(text, "REQ") == 0 && record.ack_this) {
      ShowSendOperatorAckNow(sender);
      TimerService::StartOneShot(EV_TWACK_TIMER, 15000);
    } else if (text != nullptr && strcmp(text, "ACK") == 0) {
      ShowOperatorAck(sender);
      TimerService::Stop(EV_TWACK_RESP_TIMER);
    } else if (text != nullptr && strcmp(text, "NAK") == 0) {
      ShowOperatorNak(sender);
      TimerService::Stop(EV_TWACK_RESP_TIMER);
    }
  }
  switch (record.message_type) {
    case 4:
      if (record.im_inlink != 0) ShowCleared(sender);  // else said above
      ReturnToScan();
      return 0;
    case 3: ShowAqcNak(sender); break;
    case 2: ShowAqcAck(sender); break;
    default: break;
  }
  if (record.ack_this == 0) {
    if (AnySectionQueued()) reply = 1;
  } else if (record.message_type != 5) {
    reply = 1;
    SetAqcAckThisFlag(0);
    if (record.to_is_net || record.to_de > 0) reply = 2;
    SetAqcCommandCount(0);
    if (record.crc_result != 1) {
      RestoreQsyChannel();
      SetAqcMessageType(3);
    } else {
      ClearQsyPending();
      SetAqcMessageType(2);
    }
  }
  SetCallAddress(sender);
  SetNoReplyAwaited(1);
  SetAqcInlinkFlag(1);
  return reply;
}
