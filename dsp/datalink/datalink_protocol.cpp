// The FED-STD-1052 data link: the three state machines, timers and rates,
// messages and selective acknowledgement, senders and upward events.
#include "dsp/datalink/datalink_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dsp/modem110/serial_tone_modem.h"

namespace DataLinkProtocol {

namespace {

const char* const kEventNames[kEventCount] = {
    "LINK_UP_REQUEST", "LINK_DROP_REQUEST", "LINK_SEND_CONTROL_FRAME", "LINK_SEND_DATA_SERIES",
    "LINK_SEND_CONTROL_AND_DATA_SERIES", "M_POLL", "M_TRAFFIC_REQUEST", "M_TRAFFIC_SENT", "M_TRAFFIC_RECEIVED",
    "M_TRAFFIC_FAILED", "M_NOW_RECEIVER", "M_NOW_TRANSMITTER", "M_NOW_PROSPECTIVE_TRANSMITTER", "D_DATA_SENT",
    "D_LINK_DOWN", "F_CONTROL_FRAME", "F_DATA_FRAME", "F_DATA_SERIES_COMPLETE", "F_FRAME_START", "F_FRAME_END",
    "F_CONTROL_CRC_FAIL", "F_TRANSMISSION_COMPLETE", "M_IDLE_TIMEOUT", "T_D_TIMEOUT", "T_L_TIMEOUT",
    "T_M_TIMEOUT", "D_TRAFFIC_REQUEST_TIMEOUT", "LINK_RESPONSE_TIMEOUT", "LINK_FAILED_TIMER",
    "LINK_SEND_CONTROL_FRAME_TIMEOUT", "LINK_SEND_DATA_SERIES_TIMEOUT",
    "LINK_SEND_CONTROL_AND_DATA_SERIES_TIMEOUT", "SEND_DATA_ACK_FRAME_TIMER",
};
const char* const kControlModeNames[] = {"VARIABLE ARQ", "BROADCAST", "CIRCUIT", "FIXED ARQ"};
const char* const kNegotiationNames[] = {"ONLY NEGOTIATE CHANGES", "NEGOTIATE EVERY SERIES"};
const char* const kAddressModeNames[] = {"2 BYTE ADDRESS", "18 BYTE ADDRESS"};
const char* const kLinkStateNames[] = {"CALLING STATE", "CALL ACK STATE", "LINK UP STATE", "DROPPING STATE"};
const char* const kAckNames[] = {"NULL ACK", "DATA ACK", "DATA ACK REQUEST", "HERALD ACK"};
const char* const kAbsoluteRateNames[] = {"75bps",   "150bps",  "300bps",  "600bps",
                                          "1200bps", "2400bps", "4800bps", "NO RECOMENDATION"};
const char* const kRelativeRateNames[] = {"DIV 8", "DIV 4", "DIV 2", "SAME", "MUL 2", "MUL 4", "MUL 8",
                                          "NO RECOMENDATION"};

struct RateRow {
  const char* name;
  uint32_t frames, blockBits, code, longIl;
  float seconds;
  int up, upBps, down, downBps;
};
const RateRow kRates[14] = {
    {"75NS", 8, 45, 0, 0, 0.6f, 2, 150, -1, 0},        {"75NL", 8, 360, 0, 1, 4.8f, 3, 150, -1, 0},
    {"150S", 16, 90, 1, 0, 0.6f, 4, 300, 0, 75},       {"150L", 16, 720, 1, 1, 4.8f, 5, 300, 1, 75},
    {"300S", 32, 180, 2, 0, 0.6f, 6, 600, 2, 150},     {"300L", 32, 1440, 2, 1, 4.8f, 7, 600, 3, 150},
    {"600S", 64, 360, 3, 0, 0.6f, 8, 1200, 4, 300},    {"600L", 64, 2880, 3, 1, 4.8f, 9, 1200, 5, 300},
    {"1200S", 128, 720, 4, 0, 0.6f, 10, 2400, 6, 600}, {"1200L", 128, 5760, 4, 1, 4.8f, 11, 2400, 7, 600},
    {"2400S", 255, 1440, 5, 0, 0.6f, -1, 0, 8, 1200},  {"2400L", 255, 11520, 5, 1, 4.8f, -1, 0, 9, 1200},
    {"2400V", 255, 1440, 5, 0, 0.6f, -1, 0, 8, 1200},  {"4800S", 510, 2880, 6, 0, 0.6f, -1, 0, 10, 2400},
};
constexpr uint32_t k4800S = 13, k2400S = 10;

}  // namespace

const char* EventName(uint32_t event, char* buffer16) {
  if (event < kEventCount) return kEventNames[event];
  std::snprintf(buffer16, 16, "%u", event);
  return buffer16;
}

DataLink::DataLink(Callbacks callbacks)
    : cb(std::move(callbacks)),
      parser(FrameParser::Handlers{
          [this](ControlFrameRecord& f) { OnControlFrame(f); },
          [this](const ControlFrameRecord& f) { DumpControlFrame(f, false); },
          [this](const DataFrameRecord& f) { OnDataFrame(f); },
          [this] { DataStateMachine(F_DATA_SERIES_COMPLETE, nullptr, nullptr); },
          [this] { Deliver(F_FRAME_END, nullptr, nullptr, true); },
          [this] { DataStateMachine(F_CONTROL_CRC_FAIL, nullptr, nullptr); },
          [this] { receiverResetPending = true; },
          [this](const char* text) { Trace("%s", text); },
          // A DATA ACK answers one series: what was heard of a series that
          // ended without one must not be acknowledged for the next, which
          // numbers its frames anew.
          [this] { std::memset(ownBitmap, 0, sizeof ownBitmap); },
      }) {
  Initialise();
}

DataLink::~DataLink() = default;

void DataLink::AfterUnlock(Lock& lock) {
  const bool reset = receiverResetPending;
  receiverResetPending = false;
  lock.unlock();
  // The modem receiver has its own lock, which the audio thread holds while
  // it hands us bytes: restart it only with ours released.
  if (reset && cb.parserReset) cb.parserReset();
}

void DataLink::Trace(const char* format, ...) {
  if (!traceOn || !cb.trace) return;
  char text[10001];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  cb.trace(text);
}

void DataLink::Report(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (cb.report) cb.report(text);
}

void DataLink::Initialise() {
  Lock lock(mutex);
  SetDataRate(6, controlRate);
  SetDataRate(6, txRate);
  SetDataRate(6, rxRate);
  SetDataRate(6, broadcastRate);
  settings = Fs1052Settings{};
  currentTx = currentRx = -1;
  linkTimeoutSeconds = 60.0f;
  parser.SetReceiveParameters(100, 0);
  announced = SeriesParameters{0, txRate.rateCode, txRate.longInterleaver, 100, 0};
  lsm = DLP_LINK_IDLE_STATE;
  dsm = DLP_DATA_IDLE_STATE;
  msm = DLP_MSG_IDLE_STATE;
  messageIdCounter = 0;
  for (TxSlot& s : tx) s = TxSlot{};
  for (RxSlot& s : rx) s = RxSlot{};
  expectedAckBit = ownAckBit = 0;
  std::memset(ownBitmap, 0, sizeof ownBitmap);
  AfterUnlock(lock);
}

void DataLink::Configure(const Fs1052Settings& s) {
  Lock lock(mutex);
  settings = s;
  settings.frameSize = std::clamp<uint32_t>(s.frameSize, 56, kMaxBytesPerFrame);
  settings.retryCount = std::clamp<uint32_t>(s.retryCount, 1, 100);
  settings.broadcastTransmissions = std::clamp<uint32_t>(s.broadcastTransmissions, 1, 50);
  traceOn = settings.trace != 0;
  SetDataRate(settings.arqDefaultMode, txRate);
  SetDataRate(settings.broadcastMode, broadcastRate);
  AfterUnlock(lock);
}

Fs1052Settings DataLink::Settings() {
  Lock lock(mutex);
  return settings;
}

void DataLink::SetOwnAddress(const std::string& own) {
  Lock lock(mutex);
  ownAddress = own.substr(0, kMaxAddressLength);
  parser.SetOwnAddress(ownAddress);
}

void DataLink::SetRemoteAddress(const std::string& remote) {
  Lock lock(mutex);
  remoteAddress = remote.substr(0, kMaxAddressLength);
  parser.SetRemoteAddress(remoteAddress);
}

std::string DataLink::RemoteAddress() {
  Lock lock(mutex);
  return remoteAddress;
}

void DataLink::SetTraceEnabled(bool on) {
  Lock lock(mutex);
  traceOn = on;
}

void DataLink::ParseByte(uint8_t byte) {
  Lock lock(mutex);
  parser.ParseByte(byte);
  AfterUnlock(lock);
}

void DataLink::RestartParser() {
  Lock lock(mutex);
  parser.Restart();
  AfterUnlock(lock);
}

void DataLink::TimerTick() {
  Lock lock(mutex);
  for (uint32_t event = 0; event < kEventCount; ++event) {
    Timer& t = timers[event];
    if (!t.active) continue;
    t.remaining -= 10;
    if (t.remaining >= 0) continue;
    if (t.reload != 0) {
      t.remaining = static_cast<int32_t>(t.reload);
    } else {
      t.active = false;
    }
    Deliver(event, nullptr, nullptr, false);
  }
  pollCounter += 10;
  if (pollCounter > 5000) {
    pollCounter = 0;
    MessageStateMachine(M_POLL);
  }
  AfterUnlock(lock);
}

void DataLink::OnTransmissionComplete() {
  Lock lock(mutex);
  Deliver(F_TRANSMISSION_COMPLETE, nullptr, nullptr, false);
  AfterUnlock(lock);
}

void DataLink::OnAleLinkUp() {
  Lock lock(mutex);
  aleLinked = true;
}

void DataLink::OnAleLinkDown() {
  Lock lock(mutex);
  aleLinked = false;
  // What was queued ends here, and says so.
  FailAllTxMessages();
  FreeAllRxMessages();
  MachinesIdle();
}

void DataLink::Reset() {
  Lock lock(mutex);
  FailAllTxMessages();
  CancelAllTimers();
  MachinesIdle();
  messageIdCounter = 0;
}

void DataLink::MachinesIdle() {
  CancelTimer(LINK_FAILED_TIMER);
  lsm = DLP_LINK_IDLE_STATE;
  dsm = DLP_DATA_IDLE_STATE;
  msm = DLP_MSG_IDLE_STATE;
}

void DataLink::PostUpperEventForTest(uint32_t type, uint32_t number) {
  Lock lock(mutex);
  PostUpperEvent(type, 0, number, nullptr, 0);
}

int DataLink::LsmState() {
  Lock lock(mutex);
  return lsm;
}
int DataLink::DsmState() {
  Lock lock(mutex);
  return dsm;
}
int DataLink::MsmState() {
  Lock lock(mutex);
  return msm;
}
int DataLink::FreeTimerSlots() {
  Lock lock(mutex);
  int n = 0;
  for (const Timer& t : timers) n += t.active ? 0 : 1;
  return n;
}

// --- Parser handlers ---------------------------------------------------------

void DataLink::OnControlFrame(ControlFrameRecord& f) {
  DumpControlFrame(f, false);
  linkTimeoutSeconds = static_cast<float>((f.linkTimeoutCode + 1) * 30);
  remoteAddress = parser.RemoteAddress();
  Deliver(F_CONTROL_FRAME, &f, nullptr, true);
}

void DataLink::OnDataFrame(const DataFrameRecord& f) {
  DumpDataFrame(f, false);
  Deliver(F_DATA_FRAME, nullptr, &f, true);
}

void DataLink::DumpControlFrame(const ControlFrameRecord& f, bool transmit) {
  if (!traceOn || !cb.trace) return;
  std::string s = transmit ? "\r\nTX **** \r\n" : "\r\nRX **** \r\n";
  char line[128];
  auto add = [&](const char* format, auto... args) {
    std::snprintf(line, sizeof line, format, args...);
    s += line;
  };
  add("FRAME TYPE                       CONTROL TYPE %d\r\n", static_cast<int>(f.controlType));
  add("PROTOCOL VERSION                 %d\r\n", static_cast<int>(f.protocolVersion));
  add("CONTROL MODE                     %s\r\n", kControlModeNames[f.controlMode & 3]);
  add("NEGOTIATION MODE                 %s\r\n", kNegotiationNames[f.negotiationMode & 1]);
  add("ADDRESS MODE                     %s\r\n", kAddressModeNames[f.addressMode & 1]);
  add("SOURCE ADDRESS LENGTH            %d\r\n", static_cast<int>(f.sourceLength));
  s += "SOURCE ADDRESS                   ";
  s += std::string(f.source, strnlen(f.source, 20));
  s += "\r\n";
  add("DESTINATION ADDRESS LENGTH       %d\r\n", static_cast<int>(f.destinationLength));
  s += "DESTINATION ADDRESS              ";
  s += std::string(f.destination, strnlen(f.destination, 20));
  s += "\r\n";
  add("LINK STATE                       %s\r\n", kLinkStateNames[f.linkState & 3]);
  add("LINK TIMEOUT SECS                %d\r\n", static_cast<int>((f.linkTimeoutCode + 1) * 30));
  add("ACK NAK TYPE                     %s - %s\r\n", kAckNames[f.ackNakType & 3],
      f.framesInNextSeries != 0 ? "HERALD" : "NULL HERALD");
  if (f.controlType >= 2) {
    add("FLOW CONTROL                     %d\r\n", static_cast<int>(f.flowControl));
    if (f.addressMode == 0) {
      s += "BIT MAP \n";
      for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 8; ++i) add("%.2X ", f.bitmap[row * 8 + i]);
        s += "\r\n";
      }
    }
    add("ACK SEQ                          %d\r\n", static_cast<int>(f.ackSequenceBit));
    if (f.relativeRate)
      add("DATA RATE RELATIVE               %s\r\n", kRelativeRateNames[f.dataRate & 7]);
    else
      add("DATA RATE ABSOLUTE               %s\r\n", kAbsoluteRateNames[f.dataRate & 7]);
    add("INTERLEAVER LENGTH               %s\r\n", f.interleaver ? "LONG" : "SHORT");
    add("NUMBER OF BYTES IN DATA FRAMES   %d\r\n", static_cast<int>(f.bytesPerFrame));
    add("NUMBER OF FRAMES IN NEXT SERIES  %d\r\n", static_cast<int>(f.framesInNextSeries));
  }
  if (f.controlType >= 3) {
    add("TX MESSAGE ID                    %d\r\n", static_cast<int>(f.txMessageId));
    add("TX CONNECTION ID                 %d\r\n", static_cast<int>(f.txConnectionId));
    add("TX MESSAGE SIZE (BITS)           %d\r\n", static_cast<int>(f.txMessageSizeBits));
    add("TX MESSAGE NEXT BYTE POSITION    %d\r\n", static_cast<int>(f.txNextBytePosition));
    add("RESERVED A                       %d\r\n", static_cast<int>(f.reservedA));
    add("TX MESSAGE PRIORITY              %d\r\n", static_cast<int>(f.txPriority));
    add("RX MESSAGE NEXT BYTE POSITION    %d\r\n", static_cast<int>(f.rxNextBytePosition));
    add("RESERVED B                       %d\r\n", static_cast<int>(f.reservedB));
  }
  if (f.controlType >= 4) {
    add("USERD ID                         %.4X\r\n", f.userId);
    add("FUNCTION BITS                    %.8X  %.8X\r\n", f.functionBitsLow, f.functionBitsHigh);
  }
  Trace("%s", s.c_str());
}

void DataLink::DumpDataFrame(const DataFrameRecord& f, bool transmit) {
  if (!traceOn || !cb.trace) return;
  std::string s = transmit ? "\r\nTX **** \r\n" : "\r\nRX **** \r\n";
  char line[64];
  auto add = [&](const char* format, auto... args) {
    std::snprintf(line, sizeof line, format, args...);
    s += line;
  };
  s += "FRAME TYPE              DATA\r\n";
  if (f.relativeRate)
    add("DATA RATE RELATIVE      %s\r\n", kRelativeRateNames[f.dataRate & 7]);
  else
    add("DATA RATE ABSOLUTE      %s\r\n", kAbsoluteRateNames[f.dataRate & 7]);
  add("INTERLEAVER LENGTH      %s\r\n", f.interleaver ? "LONG" : "SHORT");
  add("RESERVED A              %d\r\n", static_cast<int>(f.reservedA));
  add("SEQUENCE NUMBER         %d\r\n", static_cast<int>(f.sequenceNumber));
  add("MESSAGE BYTE OFFSET     %d\r\n", static_cast<int>(f.byteOffset));
  add("RESERVED B              %d\r\n", static_cast<int>(f.reservedB));
  add("DATA LENGTH             %d\r\n", static_cast<int>(f.dataLength));
  for (uint32_t i = 0; i < f.dataLength && i < 1024; ++i) {
    if (i % 20 == 0) s += "\r\n";
    add("%.2X ", f.data[i]);
  }
  s += "\r\n\r\n";
  Trace("%s", s.c_str());
}

// --- Machines (each in its own file: datalink_link_sm.cpp, datalink_data_sm.cpp,
// datalink_message_sm.cpp) ---------------------------------------------------

void DataLink::Deliver(uint32_t event, const ControlFrameRecord* c, const DataFrameRecord* d, bool framesFirst) {
  if (framesFirst) {
    MessageStateMachine(event);
    DataStateMachine(event, c, d);
    LinkStateMachine(event, c);
  } else {
    LinkStateMachine(event, c);
    DataStateMachine(event, c, d);
    MessageStateMachine(event);
  }
}

// --- Timers and rates --------------------------------------------------------

void DataLink::StartTimer(float seconds, uint32_t event) {
  if (event >= kEventCount) return;
  char b[16];
  Trace("Start timer %s %f\r\n", EventName(event, b), static_cast<double>(seconds));
  Timer& t = timers[event];
  t.active = true;
  t.reload = 0;
  t.remaining = static_cast<int32_t>(seconds * 1000.0f);
}

void DataLink::CancelTimer(uint32_t event) {
  if (event < kEventCount) timers[event] = Timer{};
}

void DataLink::CancelAllTimers() {
  for (Timer& t : timers) t = Timer{};
}

double DataLink::AirtimeSeconds(uint32_t bits, const DataRateRecord& r) const {
  const uint32_t blocks = (bits + 176 + r.blockBits - 1) / r.blockBits;
  return blocks * static_cast<double>(r.blockSeconds);
}

uint32_t DataLink::TxSeriesBits() const { return series.frames * (series.bytesPerFrame * 8 + 88); }

uint32_t DataLink::RxSeriesBits() const {
  return announced.frames * (static_cast<uint32_t>(parser.ReceiveBytesPerFrame()) * 8 + 88);
}

uint32_t DataLink::ControlFrameBits() const {
  static const uint32_t bits[5] = {80, 80, 360, 456, 520};
  return bits[std::min<uint32_t>(out.controlType, 4)];
}

float DataLink::RxSeriesAirtime() const {
  return static_cast<float>(AirtimeSeconds(RxSeriesBits(), rxRate)) + rxRate.blockSeconds;
}

float DataLink::DataAckTimeout() const {
  return static_cast<float>(AirtimeSeconds(TxSeriesBits(), txRate)) + txRate.blockSeconds + kShortTimeout;
}

float DataLink::ControlReplyTimeout() const {
  float t = static_cast<float>(AirtimeSeconds(ControlFrameBits(), controlRate)) + controlRate.blockSeconds +
            linkTimeoutSeconds;
  t += replyWithData ? 10.0f + RxSeriesAirtime() : kShortTimeout;
  return t;
}

float DataLink::RandomRetryTimeout() {
  randomState = randomState * 1103515245u + 12345u;
  static const float choices[3] = {48.8f, 63.8f, kLongestRetryTimeout};
  return choices[(randomState >> 16) % 3];
}

void DataLink::SetDataRate(uint32_t mode, DataRateRecord& r) {
  if (mode == k4800S) {
    // Series at 4800 bps would need more than the 255 sequence numbers and
    // frame records a series has.
    Report("FS-1052: 4800S is not used by the data link; 2400S instead\r\n");
    mode = k2400S;
  }
  if (mode < 14) {
    const RateRow& row = kRates[mode];
    r.framesPerSeries = row.frames;
    r.blockBits = row.blockBits;
    r.rateCode = row.code;
    r.longInterleaver = row.longIl;
    r.blockSeconds = row.seconds;
    std::snprintf(r.name, sizeof r.name, "%s", row.name);
  } else {
    r.framesPerSeries = 255;
    r.rateCode = 3;
    r.longInterleaver = 0;
    r.blockSeconds = 0.6f;
    std::snprintf(r.name, sizeof r.name, "600S");
  }
  r.mode = mode;
}

void DataLink::StepRateUp(DataRateRecord& r) {
  if (r.mode >= 14) return;
  const RateRow& row = kRates[r.mode];
  if (row.up >= 0 && settings.arqMaximumBps >= static_cast<uint32_t>(row.upBps))
    SetDataRate(static_cast<uint32_t>(row.up), r);
}

void DataLink::StepRateDown(DataRateRecord& r) {
  if (r.mode >= 14) return;
  const RateRow& row = kRates[r.mode];
  if (row.down >= 0 && settings.arqMinimumBps <= static_cast<uint32_t>(row.downBps))
    SetDataRate(static_cast<uint32_t>(row.down), r);
}

void DataLink::SetDataRateByCode(uint32_t code, uint32_t longIl, DataRateRecord& r) {
  if (code <= 5) SetDataRate(2 * code + (longIl & 1), r);
  if (code == 6) SetDataRate(k4800S, r);
}

void DataLink::SetDataRateRelative(uint32_t code, uint32_t longIl, DataRateRecord& r) {
  if (longIl == 0 && r.mode <= 11 && (r.mode & 1)) SetDataRate(r.mode - 1, r);
  if (longIl == 1 && r.mode <= 10 && !(r.mode & 1)) SetDataRate(r.mode + 1, r);
  if (longIl == 1 && r.mode == 12) SetDataRate(11, r);
  static const int steps[7] = {-3, -2, -1, 0, 1, 2, 3};
  if (code > 6) return;
  for (int i = 0; i < std::abs(steps[code]); ++i) {
    if (steps[code] < 0) {
      StepRateDown(r);
    } else {
      StepRateUp(r);
    }
  }
}

void DataLink::AdaptRate(uint32_t relative, uint32_t rate, uint32_t longIl, DataRateRecord& r) {
  if (rate == 7) return;
  if (relative) {
    SetDataRateRelative(rate, longIl, r);
  } else {
    SetDataRateByCode(rate, longIl, r);
  }
}

void DataLink::SelectRatesForMode() {
  const uint32_t mode = controlMode == kBroadcast ? settings.broadcastMode : settings.arqDefaultMode;
  SetDataRate(mode, controlRate);
  SetDataRate(mode, txRate);
}

void DataLink::AdaptRateAfterAck(uint32_t sent, uint32_t acked) {
  if (acked < sent && acked < sent / 2) StepRateDown(txRate);
  if (acked >= sent && acked > 4) StepRateUp(txRate);
  Trace("BLOCKS SENT %d ACKED %d\n", static_cast<int>(sent), static_cast<int>(acked));
}

uint32_t DataLink::LinkTimeoutField() const {
  const double left = static_cast<double>(settings.retryCount) - std::min<double>(retries, settings.retryCount);
  const double code = std::ceil(left * 25.4 / 30.0);
  return static_cast<uint32_t>(std::min(code, 15.0));
}

// --- Frames to send ----------------------------------------------------------

void DataLink::BeginControlFrame() {
  out = ControlFrameRecord{};
  out.inUse = 1;
  out.controlMode = controlMode;
  out.negotiationMode = settings.negotiateEverySeries ? 1 : 0;
}

void DataLink::SetFrameRateInfo() {
  out.relativeRate = series.relativeRate;
  out.dataRate = series.rate;
  out.interleaver = series.interleaver;
  out.bytesPerFrame = series.bytesPerFrame;
  out.framesInNextSeries = series.frames;
}

void DataLink::SetFrameMessageInfo() {
  out.txMessageSizeBits = repSizeBits;
  out.txMessageId = repId;
  out.txConnectionId = repConnection;
  out.txPriority = repPriority;
  out.txNextBytePosition = repNext;
  out.rxNextBytePosition = repRxNext;
}

void DataLink::SetFrameAckType(uint32_t type) {
  out.ackNakType = type;
  out.ackSequenceBit = 0;
  if (type == kDataAck) {
    out.ackSequenceBit = ownAckBit;
    ownAckBit ^= 1;
    std::memcpy(out.bitmap, ownBitmap, sizeof ownBitmap);
    out.flowControl = 0;
    keptAckExists = true;
    // Each DATA ACK answers one series, whose sequence numbers the next
    // series uses again: a bit left over would confirm a frame never heard.
    std::memset(ownBitmap, 0, sizeof ownBitmap);
  }
}

void DataLink::SetFrameAddresses(uint32_t addressMode) {
  out.addressMode = addressMode;
  std::memset(out.source, 0, sizeof out.source);
  std::memset(out.destination, 0, sizeof out.destination);
  std::snprintf(out.source, sizeof out.source, "%s", ownAddress.c_str());
  std::snprintf(out.destination, sizeof out.destination, "%s", remoteAddress.c_str());
  out.sourceLength = static_cast<uint32_t>(std::strlen(out.source));
  out.destinationLength = static_cast<uint32_t>(std::strlen(out.destination));
}

void DataLink::FinishPreset(uint32_t addressMode, uint32_t type) {
  const bool longModes = controlMode == kBroadcast || controlMode == kFixedArq;
  SetFrameAddresses(longModes && addressMode == 2 ? 1 : addressMode == 2 ? 0 : addressMode);
  out.controlType = longModes ? 4 : type;
  out.linkTimeoutCode = LinkTimeoutField();
  out.userId = out.functionBitsLow = out.functionBitsHigh = 0;
}

// One outgoing control frame preset. Address mode 2 means "0, or 1 in
// broadcast and fixed ARQ".
void DataLink::Preset(const PresetRow& p) {
  BeginControlFrame();
  SetFrameAckType(p.ack);
  if (p.rate) SetFrameRateInfo();
  if (p.message) SetFrameMessageInfo();
  FinishPreset(p.addressMode, p.type);
  if (p.drop) out.linkState = kDroppingState;
  if (p.message && p.ack != kHeraldAck) expectedAckBit = 0;
  if (p.ack == kDataAck) keptAck = out;
  replyWithData = p.replyWithData;
}

void DataLink::PrepareRateFrame() { Preset({kNullAck, true, false, 1, 2, false, false}); }
void DataLink::PrepareMessageFrame() { Preset({kNullAck, true, true, 1, 3, false, false}); }
void DataLink::PrepareHeraldAck() { Preset({kHeraldAck, false, false, 2, 1, true, false}); }
void DataLink::PrepareHeraldAckWithMessage() { Preset({kHeraldAck, false, true, 1, 3, true, false}); }
void DataLink::PrepareDataAck() { Preset({kDataAck, false, false, 0, 2, true, false}); }
void DataLink::PrepareDataAckWithRate() { Preset({kDataAck, true, false, 0, 2, false, false}); }
void DataLink::PrepareDataAckWithMessage() { Preset({kDataAck, true, true, 0, 3, false, false}); }
void DataLink::PrepareAckRequest() { Preset({kDataAckRequest, false, false, 2, 1, false, false}); }
void DataLink::PrepareLinkDrop() { Preset({kNullAck, false, false, 1, 2, false, true}); }

void DataLink::RepeatDataAck(bool rate, bool message) {
  if (!keptAckExists) {
    if (message) {
      PrepareDataAckWithMessage();
    } else if (rate) {
      PrepareDataAckWithRate();
    } else {
      PrepareDataAck();
    }
    return;
  }
  out = keptAck;
  out.inUse = 1;
  out.controlMode = controlMode;
  out.framesInNextSeries = out.bytesPerFrame = out.dataRate = out.interleaver = out.relativeRate = 0;
  out.txMessageSizeBits = out.txMessageId = out.txConnectionId = out.txPriority = 0;
  out.txNextBytePosition = out.rxNextBytePosition = 0;
  if (rate) SetFrameRateInfo();
  if (message) {
    SetFrameMessageInfo();
    expectedAckBit = 0;
  }
  FinishPreset(0, rate || message ? 3 : 2);
  replyWithData = !rate && !message;
}

void DataLink::SetFrameLinkState(uint32_t state) {
  if (out.inUse && out.linkState != kDroppingState) out.linkState = state;
}

void DataLink::Transmit(const std::vector<uint8_t>& block, const char* modeName) {
  if (cb.send) cb.send(block.data(), static_cast<int32_t>(block.size()), modeName);
  parser.ResetParser();
}

void DataLink::SendControlFrame() {
  if (!out.inUse) return;
  std::vector<uint8_t> block{kSyncByte, kSyncByte, kSyncByte};
  uint8_t frame[65];
  const int32_t n = WriteControlFrame(frame, out);
  block.insert(block.end(), frame, frame + n);
  DumpControlFrame(out, true);
  out.inUse = 0;
  Transmit(block, out.controlMode == kBroadcast ? broadcastRate.name : controlRate.name);
}

void DataLink::AppendDataFrames(std::vector<uint8_t>& block, const DataRateRecord* rateOverride) {
  std::vector<uint8_t> frame(kMaxBytesPerFrame + 9);
  for (uint32_t i = 0; i < series.frames && i < static_cast<uint32_t>(kFrameStore); ++i) {
    DataFrameRecord& r = store[i];
    if (!r.inUse) continue;
    if (rateOverride != nullptr) {
      r.relativeRate = 0;
      r.dataRate = rateOverride->rateCode;
      r.interleaver = rateOverride->longInterleaver;
    }
    r.sequenceNumber = series.frames - i;
    block.insert(block.end(), {kSyncByte, kSyncByte});
    const int32_t n = WriteDataFrame(frame.data(), r, static_cast<int32_t>(series.bytesPerFrame));
    block.insert(block.end(), frame.begin(), frame.begin() + n);
    DumpDataFrame(r, true);
  }
}

void DataLink::SendDataSeries() {
  DataRateRecord down = txRate;
  StepRateDown(down);
  std::vector<uint8_t> block{kSyncByte};
  AppendDataFrames(block, &down);
  // The series goes at the transmit rate, the rate its acknowledgement
  // timeout is reckoned with and the one that adapts to the channel.
  Transmit(block, controlMode == kBroadcast ? broadcastRate.name : txRate.name);
}

void DataLink::SendControlAndDataSeries() {
  std::vector<uint8_t> block{kSyncByte};
  if (out.inUse) {
    block.insert(block.end(), {kSyncByte, kSyncByte});
    uint8_t frame[65];
    const int32_t n = WriteControlFrame(frame, out);
    block.insert(block.end(), frame, frame + n);
    DumpControlFrame(out, true);
    out.inUse = 0;
  }
  AppendDataFrames(block, nullptr);
  const char* name = txRate.name;
  if (controlMode == kBroadcast) {
    SetDataRate(settings.broadcastMode, controlRate);
    SetDataRate(settings.broadcastMode, txRate);
    name = broadcastRate.name;
  }
  Transmit(block, name);
}

// --- Messages ----------------------------------------------------------------

bool DataLink::QueueMessage(const uint8_t* data, uint32_t size, uint32_t priority, uint32_t messageNumber,
                            bool broadcast) {
  Lock lock(mutex);
  if (data == nullptr || size == 0) {
    Report("FS-1052: empty message not sent\r\n");
    return false;
  }
  if (size > kMaxMessageBytes) {
    Report("FS-1052: message of %u bytes is too long for the data link (at most %u)\r\n", size, kMaxMessageBytes);
    return false;
  }
  for (TxSlot& s : tx) {
    if (s.inUse) continue;
    s = TxSlot{};
    s.inUse = true;
    s.messageId = messageIdCounter;
    messageIdCounter = (messageIdCounter + 1) % 256;
    s.broadcast = broadcast ? 1 : 0;
    s.priority = priority;
    s.messageNumber = messageNumber;
    s.sizeBits = 8 * size;
    s.sizeBytes = size;
    s.data.assign(data, data + size);
    s.transmissionsLeft = broadcast ? settings.broadcastTransmissions : 0;
    return true;
  }
  Report("FS-1052: all %d message slots in use; message not sent\r\n", kTxSlots);
  return false;
}

bool DataLink::HasPendingTxMessage() {
  Lock lock(mutex);
  return SelectTxMessage() >= 0;
}

int DataLink::SelectTxMessage() const {
  int best = -1;
  for (int i = 0; i < kTxSlots; ++i) {
    const TxSlot& s = tx[i];
    if (!s.inUse || s.ackPosition >= s.sizeBytes) continue;
    if (best < 0 || s.priority > tx[best].priority) best = i;
  }
  return best;
}

void DataLink::ClearGapList() {
  for (Gap& g : gaps) g = Gap{};
}

void DataLink::ClearFrameStore() {
  for (DataFrameRecord& r : store) r.inUse = 0;
}

void DataLink::StartTxMessage() {
  const int p = SelectTxMessage();
  if (p < 0) return;
  currentTx = p;
  TxSlot& s = tx[p];
  repSizeBits = s.sizeBits;
  repId = s.messageId;
  repPriority = s.priority;
  repConnection = 0;
  repNext = s.ackPosition;
  repRxNext = 0;
  s.nextByte = s.ackPosition;
  ClearGapList();
  ClearFrameStore();
  FillDataSeries();
  WatchProgress();
}

void DataLink::WatchProgress() {
  // Every message gets its verdict: one that makes no progress for as long
  // as the retries can take gives up the link, and so fails.
  if (currentTx >= 0 && !tx[currentTx].broadcast) StartTimer(StallSeconds(), T_M_TIMEOUT);
}

int DataLink::MaxSeriesFrames(uint32_t framesPerSeries, const DataRateRecord& air) const {
  // A series, with the control frame that may go with it, must fit in one
  // modem transmission.
  const int32_t room = SerialToneModem::MaxMessageBytes(static_cast<ModemMode>(air.mode)) - 3 - 65;
  const int fits = std::max(1, room / static_cast<int>(settings.frameSize + 11));
  return std::min(static_cast<int>(std::min<uint32_t>(framesPerSeries, kFrameStore)), fits);
}

float DataLink::StallSeconds() const {
  // The longest full series any allowed rate sends, with its block, beside
  // the longest answer waits: the time one series and its answer may take.
  // Rate steps keep the interleaver of the default mode.
  const uint32_t longIl = settings.arqDefaultMode < k4800S ? kRates[settings.arqDefaultMode].longIl : 0;
  double longest = 0;
  for (uint32_t mode = 0; mode < k4800S; ++mode) {
    const RateRow& row = kRates[mode];
    const uint32_t bps = 75u << row.code;
    if (row.longIl != longIl) continue;
    if (mode != settings.arqDefaultMode && (bps < settings.arqMinimumBps || bps > settings.arqMaximumBps)) continue;
    DataRateRecord r;
    r.mode = mode;
    r.blockBits = row.blockBits;
    r.blockSeconds = row.seconds;
    const uint32_t frames = static_cast<uint32_t>(MaxSeriesFrames(row.frames, r));
    longest = std::max(longest, AirtimeSeconds(frames * (settings.frameSize * 8 + 88), r) + row.seconds);
  }
  return static_cast<float>((settings.retryCount + 1) * (longest + kShortTimeout + kLongestRetryTimeout));
}

float DataLink::StallBoundSeconds() {
  Lock lock(mutex);
  return StallSeconds();
}

void DataLink::GiveUpStalledMessage() {
  Report("FS-1052: no byte of message %u acknowledged in %.0f s; link given up\r\n", tx[currentTx].messageNumber,
         static_cast<double>(StallSeconds()));
  if (lsm == DLP_LINK_IDLE_STATE) {
    PostDisconnect(kEventDisconnectIndication);
  } else {
    LinkStateMachine(LINK_RESPONSE_TIMEOUT, nullptr);
  }
}

uint32_t DataLink::FillDataSeries() {
  if (currentTx < 0) return 0;
  TxSlot& m = tx[currentTx];
  previousSeries = series;
  int n = 0;
  for (int i = 0; i < kFrameStore; ++i) {
    if (!store[i].inUse) continue;
    if (i != n) {
      store[n] = store[i];
      store[i].inUse = 0;
    }
    ++n;
  }
  const DataRateRecord& rate = m.broadcast ? broadcastRate : txRate;
  series.bytesPerFrame = settings.frameSize;
  series.relativeRate = 0;
  series.rate = rate.rateCode;
  series.interleaver = rate.longInterleaver;
  const int maxFrames = MaxSeriesFrames(txRate.framesPerSeries, rate);
  while (n < maxFrames && m.nextByte < m.sizeBytes) {
    DataFrameRecord& r = store[n];
    r = DataFrameRecord{};
    r.inUse = 1;
    r.byteOffset = m.nextByte;
    r.dataLength = series.bytesPerFrame;
    r.dataRate = 7;
    const uint32_t take = std::min(series.bytesPerFrame, m.sizeBytes - m.nextByte);
    std::memcpy(r.data, m.data.data() + m.nextByte, take);
    m.nextByte += series.bytesPerFrame;
    ++n;
  }
  series.frames = static_cast<uint32_t>(std::min(n, maxFrames));
  for (uint32_t i = 0; i < series.frames; ++i) store[i].sequenceNumber = series.frames - i;
  return series.frames;
}

void DataLink::ContinueSeries() {
  FillDataSeries();
  if (series == previousSeries) {
    StartTimer(DataAckTimeout(), T_D_TIMEOUT);
    sendData = true;
  } else {
    PrepareRateFrame();
    StartTimer(kReplyTimeout, T_D_TIMEOUT);
    dsm = DLP_DATA_NEGOTIATING_STATE;
    sendControl = true;
  }
}

void DataLink::HandleDataAck(const ControlFrameRecord& f) {
  CancelTimer(T_D_TIMEOUT);
  if (currentTx < 0) return;
  if (f.ackSequenceBit != expectedAckBit) {
    StepRateDown(txRate);
    ContinueSeries();
    return;
  }
  // An acknowledgement of frames beyond the series in flight answers
  // another series (one sent before it was refilled, at another rate):
  // its bits say nothing of this one's frames. It changes nothing; the
  // series is asked for again.
  for (uint32_t s = series.frames + 1; s <= 255; ++s) {
    if (!BitmapBit(f.bitmap, s)) continue;
    Trace("DATA ACK FOR ANOTHER SERIES IGNORED (SEQUENCE %u, %u SENT)\n", s, series.frames);
    AskForDataAck();
    return;
  }
  expectedAckBit ^= 1;
  uint32_t acked = 0;
  for (uint32_t s = 1; s <= 255; ++s) {
    if (!BitmapBit(f.bitmap, s)) continue;
    ++acked;
    AckFrame(s);
  }
  flowControl = (f.bitmap[31] >> 7) & 1;
  if (acked > 0) WatchProgress();
  AdaptRateAfterAck(series.frames, acked);
  if (IsTxMessageComplete()) {
    PostMessageConfirm();
    ClearFrameStore();
    if (SelectTxMessage() >= 0) {
      StartTxMessage();
      FillDataSeries();
      PrepareMessageFrame();
      StartTimer(kReplyTimeout, T_D_TIMEOUT);
      dsm = DLP_DATA_NEGOTIATING_STATE;
      sendControl = true;
    } else {
      dsm = DLP_DATA_IDLE_STATE;
    }
  } else if (peerNegotiation) {
    FillDataSeries();
    PrepareRateFrame();
    StartTimer(kReplyTimeout, T_D_TIMEOUT);
    dsm = DLP_DATA_NEGOTIATING_STATE;
    sendControl = true;
  } else {
    ContinueSeries();
  }
}

void DataLink::AckFrame(uint32_t s) {
  const int i = static_cast<int>(series.frames) - static_cast<int>(s);
  if (i < 0 || i >= kFrameStore || currentTx < 0 || !store[i].inUse) return;
  // A frame whose acknowledgement cannot be recorded stays to be sent again.
  if (!UpdateGapList(store[i].byteOffset, store[i].dataLength, tx[currentTx].ackPosition)) return;
  store[i].inUse = 0;
}

bool DataLink::UpdateGapList(uint32_t offset, uint32_t length, uint32_t& position) {
  if (offset + length > position) {
    Gap* free = nullptr;
    for (Gap& g : gaps) {
      if (g.offset < 0) {
        free = &g;
        break;
      }
    }
    if (free == nullptr) return false;
    free->offset = offset;
    free->length = length;
  }
  // Advance over every piece that now joins, and drop the pieces already
  // behind the position (repeats of frames received before).
  for (bool moved = true; moved;) {
    moved = false;
    for (Gap& g : gaps) {
      if (g.offset < 0 || g.offset > static_cast<int64_t>(position)) continue;
      position = std::max<uint32_t>(position, static_cast<uint32_t>(g.offset) + g.length);
      g = Gap{};
      moved = true;
    }
  }
  return true;
}

bool DataLink::IsTxMessageComplete() const {
  return currentTx >= 0 && tx[currentTx].ackPosition >= tx[currentTx].sizeBytes;
}

bool DataLink::IsRxMessageComplete() const {
  return currentRx >= 0 && rx[currentRx].position >= rx[currentRx].sizeBytes;
}

void DataLink::ClearOwnAck() {
  std::memset(ownBitmap, 0, sizeof ownBitmap);
  ownAckBit = 0;
  keptAckExists = false;
}

bool DataLink::HeardOfSeries() const {
  for (uint8_t byte : ownBitmap)
    if (byte != 0) return true;
  return false;
}

void DataLink::TakeFrameInfo(const ControlFrameRecord& f) {
  if (f.rateInfoPresent) {
    AdaptRate(f.relativeRate, f.dataRate, f.interleaver, rxRate);
    announced = SeriesParameters{f.relativeRate, f.dataRate, f.interleaver, f.bytesPerFrame, f.framesInNextSeries};
  }
  if (f.messageInfoPresent) {
    announcedSizeBits = f.txMessageSizeBits;
    announcedId = f.txMessageId;
    announcedConnection = f.txConnectionId;
    announcedPriority = f.txPriority;
    announcedNext = f.txNextBytePosition;
    announcedRxNext = f.rxNextBytePosition;
  }
}

int DataLink::AllocRxSlot(uint32_t id, uint32_t sizeBits, uint32_t priority) {
  const uint32_t sizeBytes = (sizeBits + 7) / 8;
  const size_t buffer = (static_cast<size_t>(sizeBytes) + 1022) / 1023 * 1023;
  size_t used = 0;
  for (const RxSlot& s : rx) used += s.inUse ? s.buffer.size() : 0;
  if (sizeBytes == 0 || used + buffer > kMaxRxBufferBytes) {
    Report("FS-1052: no room for a received message of %u bytes\r\n", sizeBytes);
    return -1;
  }
  for (int i = 0; i < kRxSlots; ++i) {
    RxSlot& s = rx[i];
    if (s.inUse) continue;
    s = RxSlot{};
    s.inUse = true;
    s.messageId = id;
    s.priority = priority;
    s.sizeBits = sizeBits;
    s.sizeBytes = sizeBytes;
    s.buffer.assign(buffer, 0);
    ClearGapList();
    return i;
  }
  return -1;
}

void DataLink::OpenRxMessage() {
  for (int i = 0; i < kRxSlots; ++i) {
    if (rx[i].inUse && rx[i].messageId == announcedId) {
      currentRx = i;
      return;
    }
  }
  currentRx = AllocRxSlot(announcedId, announcedSizeBits, announcedPriority);
}

void DataLink::StoreDataFrame(const DataFrameRecord& f) {
  if (currentRx < 0) return;
  RxSlot& m = rx[currentRx];
  const uint32_t length = std::min<uint32_t>(f.dataLength, kMaxBytesPerFrame);
  if (f.byteOffset < m.sizeBytes) {
    const uint32_t take = std::min(length, m.sizeBytes - f.byteOffset);
    std::memcpy(m.buffer.data() + f.byteOffset, f.data, take);
  }
  // Only a frame whose place is recorded is acknowledged; the others come
  // again.
  if (UpdateGapList(f.byteOffset, length, m.position)) SetBitmapBit(ownBitmap, f.sequenceNumber);
}

void DataLink::AcceptMessageHeader(const ControlFrameRecord& f) {
  int found = -1;
  for (int i = 0; i < kRxSlots; ++i)
    if (rx[i].inUse && rx[i].messageId == f.txMessageId) found = i;
  auto report = [&] {
    repSizeBits = f.txMessageSizeBits;
    repId = f.txMessageId;
    repConnection = f.txConnectionId;
    repPriority = f.txPriority;
    repNext = f.txNextBytePosition;
  };
  bool case4 = false;
  if (found >= 0 && rx[found].position < rx[found].sizeBytes) {
    report();
    repRxNext = rx[found].position == f.txNextBytePosition ? f.rxNextBytePosition : rx[found].position;
    PrepareHeraldAckWithMessage();
  } else if (found >= 0) {
    report();
    repNext = repRxNext = f.txMessageSizeBits / 8;
    PrepareHeraldAckWithMessage();
  } else if (f.txNextBytePosition != 0) {
    report();
    repRxNext = f.txMessageSizeBits / 8 + 1;
    PrepareHeraldAckWithMessage();
    case4 = true;
  } else {
    if (currentRx >= 0) rx[currentRx].nextByte = rx[currentRx].position;
    delivered = Delivered{};
    currentRx = AllocRxSlot(f.txMessageId, f.txMessageSizeBits, f.txPriority);
    if (f.controlMode != kBroadcast) PrepareHeraldAck();
  }
  if (!case4) {
    parser.SetReceiveParameters(static_cast<int32_t>(announced.bytesPerFrame),
                                static_cast<int32_t>(announced.frames));
    ownAckBit = 0;
    if (f.controlMode != kBroadcast) {
      dsm = DLP_DATA_RECEIVING_STATE;
      MessageStateMachine(M_NOW_RECEIVER);
    }
  }
  ClearOwnAck();
}

void DataLink::AcceptHeraldAck(const ControlFrameRecord& f) {
  for (int i = 0; i < kTxSlots; ++i) {
    TxSlot& s = tx[i];
    if (!s.inUse || s.messageId != f.txMessageId) continue;
    currentTx = i;
    if (f.rxNextBytePosition < s.sizeBytes) {
      if (f.rxNextBytePosition != 0) {
        if (f.rxNextBytePosition > s.ackPosition) WatchProgress();
        s.ackPosition = s.nextByte = f.rxNextBytePosition;
        repSizeBits = s.sizeBits;
        repId = s.messageId;
        repPriority = s.priority;
        repNext = s.nextByte;
        repConnection = repRxNext = 0;
        ClearFrameStore();
        ClearGapList();
        FillDataSeries();
        PrepareRateFrame();
        StartTimer(kReplyTimeout, T_D_TIMEOUT);
        dsm = DLP_DATA_NEGOTIATING_STATE;
        sendControl = true;
      } else {
        StartTimer(DataAckTimeout(), T_D_TIMEOUT);
        MessageStateMachine(M_NOW_TRANSMITTER);
        dsm = DLP_DATA_SENDING_STATE;
        sendData = true;
      }
    } else {
      PostMessageConfirm();
      ClearFrameStore();
      dsm = DLP_DATA_IDLE_STATE;
    }
    break;
  }
  ClearOwnAck();
}

bool DataLink::PreemptForHigherPriority() {
  const int p = SelectTxMessage();
  if (p < 0) return false;
  if (currentTx >= 0 && tx[p].priority > tx[currentTx].priority) {
    tx[currentTx].nextByte = tx[currentTx].ackPosition;
    StartTxMessage();
    retries = 0;
    return true;
  }
  if (currentRx >= 0 && tx[p].priority > rx[currentRx].priority) {
    rx[currentRx].nextByte = rx[currentRx].position;
    StartTxMessage();
    retries = 0;
    return true;
  }
  return false;
}

void DataLink::PostUpperEvent(uint32_t type, uint32_t priority, uint32_t number, const uint8_t* data,
                              uint32_t size) {
  auto e = std::make_unique<DataLinkEventRecord>();
  e->type = type;
  e->priority = priority;
  e->messageNumber = number;
  if (data != nullptr && size > 0) e->data.assign(data, data + size);
  e->size = size;
  e->remote = remoteAddress;
  e->own = ownAddress;
  events.push_back(std::move(e));
}

std::unique_ptr<DataLinkEventRecord> DataLink::PollUpperEvent() {
  Lock lock(mutex);
  if (events.empty()) return nullptr;
  auto e = std::move(events.front());
  events.pop_front();
  return e;
}

void DataLink::PostMessageReceived() {
  if (currentRx < 0) return;
  RxSlot& m = rx[currentRx];
  PostUpperEvent(kEventMessageReceived, m.priority, 0, m.buffer.data(), m.sizeBytes);
  delivered = Delivered{true, m.messageId, m.sizeBits, m.priority};
  m = RxSlot{};
  currentRx = -1;
  StartTimer(kReplyTimeout, M_TRAFFIC_RECEIVED);
}

void DataLink::PostMessageConfirm() {
  if (currentTx < 0) return;
  TxSlot& m = tx[currentTx];
  PostUpperEvent(kEventMessageConfirm, m.priority, m.messageNumber, nullptr, 0);
  m = TxSlot{};
  currentTx = -1;
  CancelTimer(T_M_TIMEOUT);
  StartTimer(1.0f, M_TRAFFIC_SENT);
}

void DataLink::FailAllTxMessages() {
  for (TxSlot& s : tx) {
    if (!s.inUse) continue;
    PostUpperEvent(kEventMessageFailed, s.priority, s.messageNumber, nullptr, 0);
    s = TxSlot{};
  }
  currentTx = -1;
  CancelTimer(T_M_TIMEOUT);
}

void DataLink::AnswerForDeliveredMessage() {
  repSizeBits = delivered.sizeBits;
  repId = delivered.messageId;
  repConnection = 0;
  repPriority = delivered.priority;
  repNext = repRxNext = delivered.sizeBits / 8;
  PrepareHeraldAckWithMessage();
}

void DataLink::FreeAllRxMessages() {
  for (RxSlot& s : rx) s = RxSlot{};
  currentRx = -1;
  delivered = Delivered{};
}

void DataLink::PostDisconnect(uint32_t type) {
  FailAllTxMessages();
  FreeAllRxMessages();
  PostUpperEvent(type, 0, 0, nullptr, 0);
  MachinesIdle();
}

}  // namespace DataLinkProtocol
