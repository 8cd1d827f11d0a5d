// SGC-2000 driver: short binary frames (a length nibble, a command code,
// parameters, an additive checksum), sent after the break-pulse wake-up
// steps of radio control; the reply handler and the radio clock read; and
// the family's operations, which start those steps. See sgc2000.h.
#include "radio/drivers/other/sgc2000.h"

#include <atomic>
#include <initializer_list>
#include <mutex>

#include "core/event_ids.h"
#include "core/database/config_block.h"
#include "core/station_clock.h"
#include "radio/cat_transport.h"
#include "radio/drivers/driver_helpers.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_models.h"
#include "radio/radio_ops.h"
#include "radio/radio_state.h"

namespace {

// Longest frame: header, code, ten parameter bytes, checksum.
constexpr int kMaxFrame = 12;

// The clock read: 0 idle, 1 date requested, 2 time requested, 3 done.
std::atomic<int> g_clock_step{0};
StationClock g_clock_record{0, 0, 0, 0, 0, 0, 0};

void QueueFrame(std::initializer_list<uint8_t> body) {
  uint8_t frame[kMaxFrame];
  int n = 0;
  for (uint8_t b : body) {
    if (n < kMaxFrame - 1) frame[n++] = b;
  }
  n = Sgc2000AppendChecksum(frame, n);
  if (n > 0) QueueCatBytes(frame, n);
}

uint8_t ModeByte(uint32_t mode) {
  switch (mode) {
    case 0: return 0x61;
    case 2: return 0xE1;
    case 3: return 0x81;
    case 5: return 0x01;
    case 6: return 0x91;
    case 8: return 0xC1;
    default: return 0x41;  // USB and every unlisted code
  }
}

int32_t FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

}  // namespace

int Sgc2000AppendChecksum(uint8_t* frame, int length) {
  const int n = frame[0] & 0x0F;
  // The header must say exactly what the frame holds, with room to spare.
  if (length != n + 1 || n + 2 > kMaxFrame) return 0;
  frame[n + 1] = driver::Sum8(frame + 1, static_cast<size_t>(n));
  return n + 2;
}

void Sgc2000ToBcd(uint32_t hz, uint8_t* out3) {
  // 100 Hz resolution and below 100 MHz: the field has six digits.
  uint32_t hundreds = hz / 100;
  if (hundreds > 999999) hundreds = 999999;
  out3[0] = driver::ToBcdByte(hundreds % 100);
  out3[1] = driver::ToBcdByte(hundreds / 100 % 100);
  out3[2] = driver::ToBcdByte(hundreds / 10000 % 100);
}

// No operation sends it: the radio's release code is not known, and a radio
// keyed by CAT that CAT cannot unkey would stay on the air. Its row keys it
// by the PTT lines instead.
void Sgc2000PttOn() { QueueFrame({0x01, 0x93}); }
// Sends nothing: sending the key frame again would not unkey the radio.
void Sgc2000PttOff() {}

void Sgc2000SetChannel(const ChannelRecord* rec) {
  if (rec == nullptr) return;
  uint8_t rx[3];
  uint8_t tx[3];
  Sgc2000ToBcd(rec->rx_frequency, rx);
  Sgc2000ToBcd(rec->tx_frequency, tx);
  QueueFrame({0x08, 0x85, rx[0], rx[1], rx[2], tx[0], tx[1], tx[2], ModeByte(rec->rx_mode)});
}

void Sgc2000SelectMemory(int32_t channel) {
  const uint32_t n = channel < 0 ? 0 : channel > 99 ? 99 : static_cast<uint32_t>(channel);
  QueueFrame({0x03, 0x81, driver::ToBcdByte(n), 0x00});
}

void Sgc2000WriteMemory(const ChannelRecord* rec) {
  if (rec == nullptr) return;
  uint8_t rx[3];
  uint8_t tx[3];
  Sgc2000ToBcd(rec->rx_frequency, rx);
  Sgc2000ToBcd(rec->tx_frequency, tx);
  uint8_t flags = rec->rx_mode == 1 ? 0x41 : 0x61;
  if (rec->rx_frequency != rec->tx_frequency) flags |= 0x04;
  const uint32_t n = rec->number > 99 ? 99 : rec->number;
  QueueFrame({0x0A, 0x84, driver::ToBcdByte(n), 0x00, rx[0], rx[1], rx[2], tx[0], tx[1], tx[2],
              flags});
}

void Sgc2000SendOp80() { QueueFrame({0x01, 0x80}); }
void Sgc2000SendOp8DA() { QueueFrame({0x02, 0x8D, 0x41}); }
void Sgc2000SendOp8DI() { QueueFrame({0x02, 0x8D, 0x49}); }

void Sgc2000SendOp82() {
  static const uint8_t kFrame[] = {0x00, 0x82, 0x18, 0x41, 0x59};
  QueueCatBytes(kFrame, sizeof kFrame);
}

void Sgc2000RequestDate() {
  g_clock_step.store(1);
  QueueFrame({0x01, 0x97});
}

void Sgc2000RequestTime() {
  g_clock_step.store(2);
  QueueFrame({0x01, 0x96});
}

void Sgc2000StoreAllChannels() {
  for (int n = 1; n <= 100; ++n) {
    const ChannelRecord* rec = GetChannelRecord(n);
    if (rec == nullptr || rec->used != 1) continue;
    RadioStoreChannelHook(rec);
    QueueCatPause(100);
  }
  Sgc2000RequestDate();
}

void Sgc2000ParseReply(const uint8_t* line, int length) {
  if (line == nullptr || length < 1) return;
  if ((line[0] & 0xF0) == 0) CatQueueAdvance();
  // An answer: code 0x81, three data bytes, the checksum last.
  if (length < 6) return;
  if (driver::Sum8(line + 1, static_cast<size_t>(length - 2)) != line[length - 1]) return;
  if (line[1] != 0x81) return;
  StationClock& c = g_clock_record;
  switch (g_clock_step.load()) {
    case 1: {
      c.day = FromBcd(line[2]);
      c.month = FromBcd(line[3]);
      const int32_t yy = FromBcd(line[4]);
      c.year = yy >= 70 ? 1900 + yy : 2000 + yy;
      Sgc2000RequestTime();
      break;
    }
    case 2:
      c.seconds = FromBcd(line[2]);
      c.minutes = FromBcd(line[3]);
      c.hours = FromBcd(line[4]);
      c.milliseconds = 0;
      g_clock_step.store(3);
      SetClockFromRadio(c);
      break;
    default: break;
  }
}

// ---- The family's operations: each starts a break-pulse wake-up step ----

namespace {

using Row = RadioModel;

void Tune(const Row&, const ChannelRecord&, const ChannelRecord*) {
  RadioStartTimer(EV_SGC2000_TUNE_TIMER, 10);
}

// The work record carries what the set step sends.
void SetWork(uint32_t rx, uint32_t tx, uint32_t rx_mode, uint32_t tx_mode) {
  std::lock_guard<std::recursive_mutex> g(WorkChannelLock());
  FillWorkChannelRecord(rx, tx, rx_mode, tx_mode);
  RadioStartTimer(EV_SGC2000_SET_TIMER, 10);
}

void TuneNow(const Row&, const ChannelRecord& rec) {
  SetWork(rec.rx_frequency, rec.tx_frequency, rec.rx_mode, rec.tx_mode);
}

void EmulatedFrequency(const Row&, uint32_t hz) {
  const uint32_t mode = RadioState().commanded_rx_mode.load();
  SetWork(hz, hz, mode, mode);
}

void EmulatedMode(const Row&, uint32_t mode) {
  const uint32_t hz = RadioState().commanded_rx_frequency.load();
  SetWork(hz, hz, mode, mode);
}

void Reply(const Row&, const uint8_t* line, int length) { Sgc2000ParseReply(line, length); }

const RadioOps kSgc2000Ops{
    .family = "SGC-2000",
    .tune = Tune,
    .tune_now = TuneNow,
    .set_frequency = EmulatedFrequency,
    .set_mode = EmulatedMode,
    .parse_reply = Reply,
};

// Keyed by the PTT lines: see Sgc2000PttOn.
const RadioModel kSgc2000Rows[] = {
    {.type = kRadioSgc2000, .name = "SGC2000", .settings = "9600,N,8,1",
     .steps = {step::StartTimer(EV_SGC2000_INIT_TIMER)}, .report = {"SG2000 ", "SG2000\n"},
     .scratch_channel_in_use = true, .ops = &kSgc2000Ops, .lines_keying = true}};

}  // namespace

std::span<const RadioModel> Sgc2000DriverRows() { return kSgc2000Rows; }
