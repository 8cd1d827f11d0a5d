// Received-frame event handler: the receive context of the current frame,
// LQA measurement and reports, AMD storage, slot times and the one link event
// per frame.
#include "ale/rx_frame_handler.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "ale/ale_timing.h"
#include "ale/aqc_receiver.h"
#include "ale/call_placement.h"
#include "ale/cmd_decoder.h"
#include "ale/frame_composition.h"
#include "ale/link_state_machine.h"
#include "ale/monitor_sm.h"
#include "ale/qamd_codec.h"
#include "ale/rx_frame_parser.h"
#include "ale/word_coding.h"
#include "core/ale_utils.h"
#include "core/api/text_api_server.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/event_lines.h"
#include "core/front_end.h"
#include "core/station_clock.h"

namespace {

constexpr uint32_t kForMe = 3;
constexpr uint32_t kEndingTis = 5;
constexpr uint32_t kEndingTwas = 3;
constexpr int kTextSize = 91;  // 90 characters and NUL

struct RxContext {
  uint32_t rx_call_type = 0;
  OtherAddressRecord* called_station = nullptr;
  OwnAddressRecord* called_own = nullptr;
  NetRecord* current_net = nullptr;
  char caller[kAddressSize] = "";
  char previous_sounding[kAddressSize] = "";
  // The TIS or TWAS address before the last one of the frame: it was ended
  // by the next ending word, so it arrived whole, where the frame's last
  // address may have been cut short by the word that ended the frame.
  char prior_ending[kAddressSize] = "";
  int ending_count = 0;
  // The last ending address showed itself whole (parser), so that one copy
  // of a sounding is enough.
  bool ending_whole = false;
  uint32_t ending_kind = 0;
  // The TWS sounding line went out at its second address (while scanning):
  // the frame's end does not show it again.
  bool sounding_shown = false;
  bool call_part = false;
  int to_run = 2;  // 1 after THRU, 2 after TO
  // TO addresses of the call part, every copy counted, and the copies of
  // each address.
  int to_copies = 0;
  char tally[kToRingSlots][kAddressSize] = {};
  int tally_copies[kToRingSlots] = {};
  int tally_count = 0;
  bool frame_end_done = false;
  uint32_t for_me = 0;
  char ring[kToRingSlots][kAddressSize] = {};
  int ring_write = 0;
  int ring_added = 0;
  char matched_name[kAddressSize] = "";
  char amd_texts[kMaxRxAmdTexts][kTextSize] = {};
  int amd_count = 0;
  char last_text[kTextSize] = "";
  bool last_text_present = false;
  // The text this frame carried (its call line shows only that one).
  char frame_text[kTextSize] = "";
  bool frame_text_present = false;
};

// The frame begin comes from the audio thread and the rest from the worker;
// the link state machine reads from whichever thread runs it.
std::recursive_mutex context_lock;
RxContext ctx;
std::atomic<uint32_t> clear_after_send{0};
std::atomic<RxEventObserver> event_observer{nullptr};

// Stands in for a caller that is not in the database, so that answering it
// never needs a record that is not there.
OtherAddressRecord unknown_caller{};

void CopyText(char* dest, const char* src, size_t size) {
  const size_t n = src != nullptr ? strnlen(src, size - 1) : 0;
  memmove(dest, src != nullptr ? src : "", n);
  dest[n] = '\0';
}

// What the handler hands on, done in order once the context lock is released.
struct Action {
  enum Kind { kPost, kMonitor, kResetWordSync, kClearForMe } kind;
  EventId event;
};
struct Actions {
  Action list[8];
  int count = 0;
  void Add(Action::Kind kind, EventId event = EV_NULL_EVENT) {
    if (count < 8) list[count++] = {kind, event};
  }
  void Post(EventId event) { Add(Action::kPost, event); }
};

int RingStored() { return ctx.ring_added < kToRingSlots ? ctx.ring_added : kToRingSlots; }

// Entry i of the ring in the order added (0 = oldest kept).
const char* RingEntry(int i) {
  const int first = ctx.ring_added <= kToRingSlots ? 0 : ctx.ring_write;
  return ctx.ring[(first + i) % kToRingSlots];
}

void RingClear() {
  memset(ctx.ring, 0, sizeof ctx.ring);
  ctx.ring_write = 0;
  ctx.ring_added = 0;
}

void RingAdd(const char* address) {
  CopyText(ctx.ring[ctx.ring_write], address, kAddressSize);
  ctx.ring_write = (ctx.ring_write + 1) % kToRingSlots;
  ++ctx.ring_added;
}

bool RingHas(const char* address) {
  for (int i = 0; i < RingStored(); ++i)
    if (IsSameAddress(RingEntry(i), address)) return true;
  return false;
}

// Some entry names one of this station's own addresses or nets by prefix.
bool RingIsForMeByPrefix() {
  for (int i = 0; i < RingStored(); ++i) {
    char entry[kAddressSize];
    CopyText(entry, RingEntry(i), sizeof entry);
    if (FindOwnByWildcard(entry, 1) || FindNetByPrefix(entry) != nullptr) return true;
  }
  return false;
}

// A repeated address starts the call part's next pass: what came before its
// earlier place (the scanning part, the pass before) goes, what came after it
// stays. Those are the addresses of this pass heard ahead of it, which a
// receiver that missed the first words of the frame heard only here.
void RingRepeatAddress(const char* address) {
  int earlier = 0;
  while (earlier < RingStored() && !IsSameAddress(RingEntry(earlier), address)) ++earlier;
  char kept[kToRingSlots][kAddressSize];
  int n = 0;
  for (int i = earlier + 1; i < RingStored(); ++i) CopyText(kept[n++], RingEntry(i), kAddressSize);
  RingClear();
  for (int i = 0; i < n; ++i) RingAdd(kept[i]);
  RingAdd(address);
}

// The call part repeats: another station's call unless one of ours is in it.
void RepeatTest(const char* address, Actions& actions) {
  if (!RingIsForMeByPrefix()) actions.Post(EV_FRAME_NOT_FOR_ME);
  RingRepeatAddress(address);
}

void TallyCopy(const char* address) {
  for (int i = 0; i < ctx.tally_count; ++i)
    if (IsSameAddress(ctx.tally[i], address)) {
      ++ctx.tally_copies[i];
      return;
    }
  if (ctx.tally_count == kToRingSlots) return;
  CopyText(ctx.tally[ctx.tally_count], address, kAddressSize);
  ctx.tally_copies[ctx.tally_count++] = 1;
}

int CopiesOf(const char* address) {
  for (int i = 0; i < ctx.tally_count; ++i)
    if (IsSameAddress(ctx.tally[i], address)) return ctx.tally_copies[i];
  return 0;
}

// A copy of `other` read wrong: of its length, one character apart from it,
// and outnumbered by its copies (the scanning part repeats the address
// called). Copies as many as each other are two addresses, or cannot be
// told apart.
bool IsMisreadCopyOf(const char* address, const char* other) {
  const size_t n = strnlen(address, kAddressSize);
  if (n == 0 || n != strnlen(other, kAddressSize)) return false;
  size_t differ = 0;
  for (size_t i = 0; i < n; ++i) differ += address[i] != other[i];
  return differ == 1 && CopiesOf(other) >= CopiesOf(address) + 2;
}

// Ring entry i is a misread copy of another entry.
bool IsMisreadEntry(int i) {
  for (int j = 0; j < RingStored(); ++j)
    if (j != i && IsMisreadCopyOf(RingEntry(i), RingEntry(j))) return true;
  return false;
}
// The addresses of the ring, misread copies of entry i left out.
int AddressesBesidesMisreadCopiesOf(int i) {
  int n = 0;
  for (int j = 0; j < RingStored(); ++j)
    if (j == i || !IsMisreadCopyOf(RingEntry(j), RingEntry(i))) ++n;
  return n;
}

void RingHandling(const char* address) {
  if (RingHas(address)) RingClear();
  RingAdd(address);
}

OwnAddressRecord* CurrentChannelOwn() {
  const ChannelRecord* channel = GetChannelRecord(GetCurrentChannel());
  if (channel == nullptr) return nullptr;
  OwnAddressRecord* own = GetOwnAddressRecord(static_cast<int>(channel->own_address));
  return own != nullptr && own->used ? own : nullptr;
}

void ResetContext() {
  ctx.rx_call_type = 0;
  ctx.frame_end_done = false;
  ctx.for_me = 0;
  ctx.call_part = false;
  ctx.called_own = nullptr;
  ctx.called_station = nullptr;
  ctx.ending_count = 0;
  ctx.sounding_shown = false;
  ctx.to_run = 2;
  ctx.to_copies = 0;
  ctx.tally_count = 0;
  SaveRxLqaWord(0);
  SetLqaInResponse(0);
  ctx.previous_sounding[0] = '\0';
  ctx.prior_ending[0] = '\0';
  ctx.frame_text_present = false;
  SetRxCrcResult(kRxCrcNone);
  RingClear();
  ctx.amd_count = 0;
  ClearInLinkDataFrame();
  ResetCommandKind();
}

struct Measurement {
  int sinad;
  int ber;
};

Measurement MeasureAndLogLqa(int quality = 15) {
  Measurement m{ClampSinad(GetFrameSnrDb()), ComplementTo30(GetFrameMeanDisagreements())};
  UpdateLqa(ctx.caller, GetCurrentChannel(), m.sinad, m.ber, quality);
  return m;
}

void ReceivedLqa() {
  const uint32_t w = GetRxLqaWord();
  if (w == 0) return;
  uint32_t ber = w & 31;
  if (ber < 31) ber = 30 - ber;
  const uint32_t sinad = (w >> 5) & 31;
  UpdateReportedLqa(ctx.caller, GetCurrentChannel(), static_cast<int>(sinad), static_cast<int>(ber));
  if (w & (1u << 13)) SetLqaInResponse(1);
}

// The caller's record; for a frame for this station from a caller that is
// not in the database, the scratch record named after the caller.
OtherAddressRecord* CallerRecord(bool for_me) {
  OtherAddressRecord* station = FindOtherAddress(ctx.caller);
  if (station != nullptr || !for_me) return station;
  unknown_caller = OtherAddressRecord{};
  unknown_caller.used = 1;
  unknown_caller.dynamic = 1;
  CopyText(unknown_caller.name, ctx.caller, sizeof unknown_caller.name);
  unknown_caller.twr = kDefaultTwr;
  unknown_caller.tt = kDefaultTt;
  unknown_caller.heard_age = 0;
  ResetLqaTable(unknown_caller.lqa);
  return &unknown_caller;
}

// A text stored for this station in this frame misses a word.
bool HoldsIncompleteText() {
  for (int i = 0; i < ctx.amd_count; ++i)
    if (!IsQamdText(ctx.amd_texts[i]) && strchr(ctx.amd_texts[i], kRxTextGapChar) != nullptr) return true;
  return false;
}

const char* FrameTextOrEmpty() { return ctx.frame_text_present ? ctx.frame_text : ""; }

// A TIS or TWAS address arrives: the one before it becomes the prior ending.
void NewEndingAddress() {
  if (ctx.ending_count > 0) CopyText(ctx.prior_ending, ctx.caller, kAddressSize);
  ++ctx.ending_count;
  ctx.ending_whole = RxEndingAddressIsWhole();
  CopyText(ctx.caller, GetRxTextBuffer(), kAddressSize);
}

void StoreText(EventId event) {
  const char* text = GetRxTextBuffer();
  char decoded_buffer[kTextSize];
  const char* shown = text;
  if (event == EV_RX_QAMD) {
    // The codes follow the QAMD marker; the last text is kept readable.
    static thread_local char decoded[kQamdDecodedMax];
    const int n = static_cast<int>(strnlen(text, kRxTextBufferSize));
    DecodeQamdText(reinterpret_cast<const uint8_t*>(text) + 1, decoded, n > 0 ? n - 1 : 0);
    CopyText(decoded_buffer, decoded, sizeof decoded_buffer);
    shown = decoded_buffer;
  }
  if (ctx.for_me == kForMe && ctx.amd_count < kMaxRxAmdTexts) CopyText(ctx.amd_texts[ctx.amd_count++], text, kTextSize);
  CopyText(ctx.last_text, shown, kTextSize);
  ctx.last_text_present = true;
  CopyText(ctx.frame_text, shown, kTextSize);
  ctx.frame_text_present = true;
}

void OnThisIs(Actions&) {
  NewEndingAddress();
  ctx.ending_kind = kEndingTis;
  const int lqa = IsLqaRequested() ? 1 : 0;
  switch (ctx.rx_call_type) {
    case 2:
      if (ctx.current_net != nullptr) {
        NetSlotWait(ctx.current_net, ctx.caller, lqa, false);
        ComputeTwan(ctx.current_net, ctx.caller, lqa, false);
        OwnAddressRecord* own = GetOwnAddressRecord(ctx.current_net->own_address);
        if (own != nullptr && own->used) ctx.called_own = own;
      }
      break;
    case 3: {
      const char* to[kToRingSlots];
      const int n = RingStored();
      for (int i = 0; i < n; ++i) to[i] = RingEntry(i);
      GroupSlotWait(to, n, ctx.caller, lqa);
      GroupTwan(to, n, ctx.caller, lqa);
      break;
    }
    case 4:
      RandomSlotWait(false);
      AnycallTwan(false, lqa);
      break;
    default: break;
  }
  ReceivedLqa();
  CopyText(ctx.previous_sounding, ctx.caller, kAddressSize);
}

void OnThisWas(Actions& actions) {
  NewEndingAddress();
  ctx.ending_kind = kEndingTwas;
  // While scanning, the sounding is reported at its second address so that
  // the scanner moves on. On a scan list of one the scan step comes back to
  // this channel: the early return to scan would only restart the receiver
  // inside the sounding, whose further copies would be reported again as a
  // frame of their own; the frame's end reports it once.
  if (GetScanMode() == 2 && CountChannelsInCurrentGroup() > 1 && !ctx.call_part && ctx.ending_count == 2 &&
      IsSameAddress(ctx.caller, ctx.previous_sounding)) {
    const Measurement m = MeasureAndLogLqa();
    ShowTwsSounding(ctx.caller, m.ber, m.sinad);
    ctx.sounding_shown = true;
    actions.Post(EV_RX_THIS_WAS_SOUND);
  } else {
    CopyText(ctx.previous_sounding, ctx.caller, kAddressSize);
  }
}

void OnMessageSection() {
  for (int i = 0; i < RingStored(); ++i) {
    const char* entry = RingEntry(i);
    if (NetRecord* net = FindNet(entry)) {
      ctx.current_net = net;
      CopyText(ctx.matched_name, entry, kAddressSize);
      ctx.rx_call_type = 2;
      ctx.for_me = kForMe;
      return;
    }
    if (OwnAddressRecord* own = FindOwnAddress(entry)) {
      // A one-character misreading of the address called names this station
      // in no call.
      if (IsMisreadEntry(i)) continue;
      ctx.called_own = own;
      CopyText(ctx.matched_name, entry, kAddressSize);
      ctx.for_me = kForMe;
      if (ctx.rx_call_type == 0 || ctx.rx_call_type == 1)
        ctx.rx_call_type = AddressesBesidesMisreadCopiesOf(i) < 2 ? 1 : 3;
      return;
    }
  }
}

void OnFrameEnd(Actions& actions) {
  if (ctx.frame_end_done) {
    actions.Post(EV_RX_FRAME_END);
    actions.Add(Action::kResetWordSync);
    actions.Add(Action::kClearForMe);
    return;
  }
  ctx.frame_end_done = true;
  EventId event = EV_RX_FRAME_END;
  if (ctx.ending_count > 0) {
    if (ctx.call_part) {
      const Measurement m = MeasureAndLogLqa();
      const bool for_me = ctx.for_me == kForMe;
      if (for_me) {
        if (ctx.ending_kind == kEndingTis) {
          // An in-link call from a linked station whose text came with a gap
          // is not answered: the answer would tell the sender it arrived.
          event = HoldsIncompleteText() && IsLinkedIdle() && IsLinkedStation(ctx.caller) ? EV_RX_FRAME_END
                                                                                        : EV_FRAME_FOR_ME;
          if (IsDisplayQrzEnabled()) ShowCallTis(GetHeardAddressText(), ctx.caller, m.ber, m.sinad, FrameTextOrEmpty());
        } else {
          const uint32_t t = ctx.rx_call_type;
          event = (t == 4 || t == 5 || t == 9) ? EV_FRAME_GLOBAL_CLEAR : EV_FRAME_FOR_ME_CLEAR;
        }
        ctx.called_station = CallerRecord(true);
      } else if (ctx.ending_count == 1) {
        if (ctx.ending_kind == kEndingTis) {
          ShowCallTis(GetHeardAddressText(), ctx.caller, m.ber, m.sinad, FrameTextOrEmpty());
          event = EV_FRAME_NOT_FOR_ME;
        } else {
          ShowCallTws(GetHeardAddressText(), ctx.caller, m.ber, m.sinad, FrameTextOrEmpty());
          event = EV_FRAME_NOT_FOR_ME_CLEAR;
        }
        actions.Add(Action::kMonitor, event);
        if (OtherAddressRecord* station = CallerRecord(false)) ctx.called_station = station;
      }
    } else if (!ctx.sounding_shown && (ctx.ending_count > 1 || ctx.ending_whole)) {
      // A sounding repeats its address: the repetition before the last one
      // arrived whole (the next one's first word ended it), while the last
      // may have been cut short by the word that ended the frame. One copy
      // alone counts only when it showed itself whole.
      if (ctx.ending_count > 1) CopyText(ctx.caller, ctx.prior_ending, kAddressSize);
      const Measurement m = MeasureAndLogLqa();
      ctx.called_station = CallerRecord(false);
      if (ctx.ending_kind == kEndingTis) {
        ShowTisSounding(ctx.caller, m.ber, m.sinad);
        event = EV_RX_THIS_IS_SOUND;
      } else {
        ShowTwsSounding(ctx.caller, m.ber, m.sinad);
        event = EV_RX_THIS_WAS_SOUND;
      }
    }
  }
  if (ctx.for_me == kForMe && ctx.amd_count > 0) FlushAmdTexts();
  // Data-message texts of the frame, now that its sender is known.
  ShowReceivedTexts(ctx.caller);
  ctx.previous_sounding[0] = '\0';
  ctx.prior_ending[0] = '\0';
  ctx.ending_count = 0;
  ctx.sounding_shown = false;
  ctx.frame_text_present = false;
  actions.Post(event);
  actions.Add(Action::kResetWordSync);
  actions.Add(Action::kClearForMe);
}

void HandleAqc(EventId event, Actions& actions) {
  const int lqa = IsLqaRequested() ? 1 : 0;
  switch (event) {
    case EV_AQC_FRAME_END:
      actions.Post(event);
      actions.Add(Action::kResetWordSync);
      break;
    case EV_AQC_CALL_PROBE: {
      const AqcCallRecord& r = GetAqcCallRecord();
      CopyText(ctx.caller, r.from, kAddressSize);
      if (r.to_is_net) {
        if (const NetRecord* net = FindNet(r.to)) {
          NetSlotWait(net, ctx.caller, lqa, true);
          ComputeTwan(net, ctx.caller, lqa, true);
        }
      }
      actions.Post(event);
      break;
    }
    case EV_AQC_CALL_HANDSHAKE:
    case EV_AQC_NOT_FOR_ME: actions.Post(event); break;
    case EV_AQC_INLINK: {
      const AqcInlinkRecord& r = GetAqcInlinkRecord();
      CopyText(ctx.caller, r.from, kAddressSize);
      const NetRecord* net = r.to_is_net ? FindNet(r.to) : nullptr;
      if (net != nullptr) {
        NetSlotWait(net, ctx.caller, lqa, true);
        ComputeTwan(net, ctx.caller, lqa, true);
      } else {
        const uint32_t slot = r.to_de >= 0 ? static_cast<uint32_t>(r.to_de) : 0;
        AqcSlotWait(slot);
        AqcSlotTwan(slot);
      }
      actions.Post(event);
      break;
    }
    case EV_AQC_ALLCALL_PROBE:
      CopyText(ctx.caller, GetAqcCallRecord().from, kAddressSize);
      actions.Post(event);
      break;
    case EV_AQC_ANYCALL_PROBE:
      CopyText(ctx.caller, GetAqcCallRecord().from, kAddressSize);
      RandomSlotWait(true);
      AnycallTwan(true, lqa);
      actions.Post(event);
      break;
    case EV_AQC_TIS_SOUND_PROBE:
    case EV_AQC_TWS_SOUND_PROBE: {
      const AqcSoundRecord& r = GetAqcSoundRecord();
      CopyText(ctx.caller, r.from, kAddressSize);
      const Measurement m = MeasureAndLogLqa(r.pt2_de);
      if (event == EV_AQC_TIS_SOUND_PROBE)
        ShowAqcTisSounding(ctx.caller, m.ber, m.sinad, r.pt2_de);
      else
        ShowAqcTwsSounding(ctx.caller, m.ber, m.sinad, r.pt2_de);
      actions.Post(event);
      break;
    }
    default: break;
  }
}

void Handle(EventId event, Actions& actions) {
  const char* text = GetRxTextBuffer();
  switch (event) {
    case EV_RX_FRAME_BEGIN:
    case EV_AQC_FRAME_BEGIN:
      ResetContext();
      actions.Post(event);
      break;
    case EV_RX_TO:
      ctx.rx_call_type = 1;
      ctx.call_part = true;
      ++ctx.to_copies;
      TallyCopy(text);
      if (ctx.to_run == 1) RingClear();
      ctx.to_run = 2;
      if (RingHas(text))
        RepeatTest(text, actions);
      else
        RingAdd(text);
      break;
    case EV_RX_THRU:
      ctx.rx_call_type = 3;
      ctx.call_part = true;
      ctx.to_run = 1;
      if (RingHas(text)) RepeatTest(text, actions);
      break;
    case EV_RX_WILD:
    case EV_RX_WILD_NO_MATCH:
      ctx.call_part = true;
      if (IsWildcardEnabled()) {
        ctx.rx_call_type = 4;
        ctx.called_own = FindOwnAddress(text);
        RingHandling(text);
      }
      break;
    case EV_RX_ANYCALL:
    case EV_RX_ALLCALL: {
      ctx.call_part = true;
      const bool on = event == EV_RX_ANYCALL ? IsAnycallEnabled() : IsAllcallEnabled();
      if (on) {
        ctx.rx_call_type = event == EV_RX_ANYCALL ? 4 : 5;
        ctx.for_me = kForMe;
        ctx.called_own = CurrentChannelOwn();
      } else {
        actions.Post(EV_FRAME_NOT_FOR_ME);
      }
      break;
    }
    case EV_RX_SELECTIVE_ANYCALL:
    case EV_RX_SELECTIVE_ALLCALL: {
      ctx.call_part = true;
      const bool anycall = event == EV_RX_SELECTIVE_ANYCALL;
      if (anycall ? IsAnycallEnabled() : IsAllcallEnabled()) {
        ctx.rx_call_type = anycall ? 4 : 5;
        RingHandling(text);
      }
      break;
    }
    case EV_RX_INLINK_ADDRESS:
      ctx.call_part = true;
      ctx.rx_call_type = 9;
      ctx.for_me = kForMe;
      ctx.called_own = CurrentChannelOwn();
      break;
    case EV_RX_MESSAGE_SECTION: OnMessageSection(); break;
    case EV_RX_FROM:
      if (ctx.for_me != kForMe) actions.Post(EV_FRAME_NOT_FOR_ME);
      break;
    case EV_RX_AMD:
    case EV_RX_QAMD: StoreText(event); break;
    case EV_RX_THIS_IS: OnThisIs(actions); break;
    case EV_RX_THIS_WAS: OnThisWas(actions); break;
    case EV_RX_FRAME_END: OnFrameEnd(actions); break;
    case EV_PARSER_ERROR: actions.Add(Action::kResetWordSync); break;
    default: HandleAqc(event, actions); break;
  }
}

void StoreAndShow(const char* text, const char* sender, uint32_t crc_status, bool aqc, int aqc_crc) {
  AmdRecord record{};
  record.used = 1;
  const StationClock now = GetUtcTime();
  const int32_t fields[7] = {now.milliseconds, now.seconds, now.minutes, now.hours, now.day, now.month, now.year};
  memcpy(record.time, fields, sizeof fields);
  record.crc_status = crc_status;
  CopyText(record.sender, sender, sizeof record.sender);
  CopyText(record.text, text, sizeof record.text);
  const int channel = GetCurrentChannel();
  record.channel = channel > 0 ? static_cast<uint32_t>(channel) : 0;
  StoreAmd(&record);
  if (aqc)
    ShowReceivedAqcAmd(&record, aqc_crc);
  else
    ShowReceivedAmd(&record);
  TextApiServer::NotifyAmdReceived(ctx.matched_name, sender, ShownReceivedText(record.text).c_str());
}

void FlushTexts(const char* sender, bool aqc, int aqc_crc) {
  const int n = ctx.amd_count;
  for (int i = 0; i < n; ++i) {
    StoreAndShow(ctx.amd_texts[i], sender, aqc ? 0 : static_cast<uint32_t>(GetRxCrcResult()), aqc, aqc_crc);
    ctx.amd_texts[i][0] = '\0';
  }
  if (n > 0) RaiseAmdAlarm();
  ctx.amd_count = 0;
}

}  // namespace

void HandleRxFrameEvent(EventId event) {
  Actions actions;
  {
    std::lock_guard<std::recursive_mutex> guard(context_lock);
    Handle(event, actions);
  }
  // The link state machine takes LinkLock and reads the context: never with
  // the context lock held.
  for (int i = 0; i < actions.count; ++i) {
    const Action& a = actions.list[i];
    switch (a.kind) {
      case Action::kPost:
        if (RxEventObserver observer = event_observer) observer(a.event, 0);
        PostLinkEvent(a.event);
        break;
      case Action::kMonitor:
        if (RxEventObserver observer = event_observer) observer(a.event, 1);
        StepMonitorSm(a.event);
        break;
      case Action::kResetWordSync: EndRxWordSync(); break;
      case Action::kClearForMe: {
        std::lock_guard<std::recursive_mutex> guard(context_lock);
        ctx.for_me = 0;
        break;
      }
    }
  }
}

int GetRxToCopies() {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  return ctx.to_copies;
}

uint32_t GetRxCallType() {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  return ctx.rx_call_type;
}

void SetRxCallType(uint32_t type) {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  ctx.rx_call_type = type;
}

OtherAddressRecord* GetCalledStation() {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  return ctx.called_station;
}

void SetCalledStation(OtherAddressRecord* station) {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  ctx.called_station = station;
}

OwnAddressRecord* GetCalledOwnAddress() {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  return ctx.called_own;
}

NetRecord* GetCurrentNet() {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  return ctx.current_net;
}

void SetCurrentNet(NetRecord* net) {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  ctx.current_net = net;
}

const char* GetRxCallerAddress() {
  static thread_local char copy[kAddressSize];
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  CopyText(copy, ctx.caller, sizeof copy);
  return copy;
}

const char* GetLastRxText() {
  static thread_local char copy[kTextSize];
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  if (!ctx.last_text_present) return nullptr;
  CopyText(copy, ctx.last_text, sizeof copy);
  return copy;
}

bool IsFrameForMe() {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  return ctx.for_me == kForMe;
}

void SetRxFrameForMe(bool for_me) {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  ctx.for_me = for_me ? kForMe : 0;
}

bool IsLqaRequested() { return (GetRxLqaWord() & (1u << 13)) != 0; }

int GetToRing(char (*out)[16], int max) {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  const int n = RingStored() < max ? RingStored() : max;
  for (int i = 0; i < n; ++i) CopyText(out[i], RingEntry(i), 16);
  return n;
}

const char* GetMatchedName() {
  static thread_local char copy[kAddressSize];
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  CopyText(copy, ctx.matched_name, sizeof copy);
  return copy;
}

void FlushAmdTexts() {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  FlushTexts(ctx.caller, false, 0);
}

void FlushAqcAmdTexts() {
  std::lock_guard<std::recursive_mutex> guard(context_lock);
  const AqcInlinkRecord& r = GetAqcInlinkRecord();
  char sender[kAddressSize];
  CopyText(sender, r.from, sizeof sender);
  FlushTexts(sender, true, r.crc_result);
  ShowReceivedTexts(sender);
}

void SetClearAfterSend(uint32_t flag) { clear_after_send = flag; }

void OnDataMessageDelivered(const char* address) {
  ShowMessageSent(address);
  if (clear_after_send == 1) ClearLinkWithAddress(address, "");
}

void SetRxEventObserver(RxEventObserver observer) { event_observer = observer; }
