// The Icom CI-V and WJ CSMA drivers. See icom_civ.h.
#include "radio/drivers/other/icom_civ.h"

#include "core/database/config_block.h"
#include "radio/cat_transport.h"
#include "radio/drivers/driver_helpers.h"

namespace {

constexpr uint8_t kWjAddress = 0x10;
constexpr uint8_t kWjController = 0xF1;

int32_t TypeOf(int32_t radio_type) {
  return radio_type == kConfiguredRadio ? GetRadioType() : radio_type;
}

// One CI-V transaction to the radio of type t.
void Send(int32_t t, uint8_t cmd, std::initializer_list<uint8_t> data) {
  driver::SendCivCommand(CivAddressForRadio(t), driver::kCivController, cmd, data);
}

void SendWj(uint8_t cmd, std::initializer_list<uint8_t> data) {
  driver::SendCivCommand(kWjAddress, kWjController, cmd, data);
}

// Types whose frequency field has four bytes.
bool ShortFrequencyField(int32_t t) { return t == 15 || t == 107 || t == 168 || t == 169; }

}  // namespace

uint8_t CivAddressForRadio(int32_t radio_type) {
  switch (TypeOf(radio_type)) {
    case 15: case 168: case 169: return 0x04;
    case 38: return 0x08;
    case 35: return 0x1A;
    case 158: return 0x1B;
    case 21: return 0x1C;
    case 26: return 0x1E;
    case 29: return 0x26;
    case 11: return 0x28;
    case 41: return 0x2A;
    case 159: return 0x2B;
    case 27: case 107: return 0x2C;
    case 12: return 0x30;
    case 36: return 0x32;
    case 39: return 0x34;
    case 13: return 0x38;
    case 14: return 0x3A;
    case 17: return 0x3C;
    case 9: return 0x3E;
    case 16: return 0x40;
    case 18: return 0x44;
    case 28: return 0x46;
    case 40: return 0x4A;
    case 7: return 0x4E;
    case 22: return 0x50;
    case 148: return 0x52;
    case 19: return 0x56;
    case 8: return 0x58;
    case 37: return 0x5A;
    case 23: return 0x5C;
    case 10: return 0x5E;
    case 4: return 0x62;
    case 24: return 0x64;
    case 20: return 0x66;
    case 5: return 0x68;
    case 33: return 0x6A;
    case 34: return 0x6C;
    case 25: return 0x6E;
    case 30: return 0x70;
    case 42: return 0x72;
    case 32: return 0x74;
    case 31: return 0x76;
    case 154: return 0x7A;
    default: return 0x48;  // IC706 and every type without an address of its own
  }
}

void CivToBcd(uint32_t hz, uint8_t* out5) { driver::PutBcdLsbFirst(out5, hz, 5); }

uint8_t CivModeByte(uint32_t mode) {
  switch (mode) {
    case 1: case 22: return 0x01;
    case 2: return 0x03;
    case 3: return 0x05;
    case 4: return 0x06;
    case 5: return 0x02;
    case 6: case 7: return 0x04;
    case 10: return 0x08;
    case 23: return 0x12;
    case 24: return 0x13;
    default: return 0x00;  // LSB, LSB-D, CW-R, TUNE and the rest
  }
}

void CivSetFrequency(uint32_t hz, int32_t radio_type) {
  int32_t t = TypeOf(radio_type);
  uint8_t data[5];
  CivToBcd(hz, data);
  driver::SendCivCommand(CivAddressForRadio(t), driver::kCivController, 0x05, data,
                         ShortFrequencyField(t) ? 4 : 5);
}

void CivSetMode(uint32_t mode, int32_t radio_type) {
  int32_t t = TypeOf(radio_type);
  Send(t, 0x06, {CivModeByte(mode)});
  // The data-mode models leave a data mode only by their own command, which
  // this builder never sends.
  if (mode != 21 && mode != 22) return;
  switch (t) {
    case 5: case 20: case 23: case 24: case 25: CivDataModeOn(t); break;
    case 31: case 32: case 33: case 154: CivDataModeOnLong(t); break;
    default: break;
  }
}

void CivDataModeOn(int32_t radio_type) {
  int32_t t = TypeOf(radio_type);
  Send(t, 0x1A, {static_cast<uint8_t>(t == 5 ? 0x04 : 0x06), 0x01});
}

void CivDataModeOff(int32_t radio_type) {
  int32_t t = TypeOf(radio_type);
  Send(t, 0x1A, {static_cast<uint8_t>(t == 5 ? 0x04 : 0x06), 0x00});
}

void CivDataModeOnLong(int32_t radio_type) {
  int32_t t = TypeOf(radio_type);
  Send(t, 0x1A, {static_cast<uint8_t>(t == 31 ? 0x04 : 0x06), 0x01, 0x01});
}

void CivDataModeOffLong(int32_t radio_type) {
  int32_t t = TypeOf(radio_type);
  Send(t, 0x1A, {static_cast<uint8_t>(t == 31 ? 0x04 : 0x06), 0x00, 0x00});
}

void CivSelectVfo(int32_t vfo, int32_t radio_type) {
  Send(TypeOf(radio_type), 0x07, {static_cast<uint8_t>(vfo == 1 ? 0x01 : 0x00)});
}

void CivSelectMainSub(int32_t vfo, int32_t radio_type) {
  Send(TypeOf(radio_type), 0x07, {static_cast<uint8_t>(vfo == 1 ? 0xD1 : 0xD0)});
}

void CivSendVfoA0(int32_t radio_type) { Send(TypeOf(radio_type), 0x07, {0xA0}); }
void CivSplitOn(int32_t radio_type) { Send(TypeOf(radio_type), 0x0F, {0x01}); }
void CivSplitOff(int32_t radio_type) { Send(TypeOf(radio_type), 0x0F, {0x00}); }
void CivPttOn(int32_t radio_type) { Send(TypeOf(radio_type), 0x1C, {0x00, 0x01}); }
void CivPttOff(int32_t radio_type) { Send(TypeOf(radio_type), 0x1C, {0x00, 0x00}); }
void CivTenTecPttOn(int32_t radio_type) { Send(TypeOf(radio_type), 0x16, {0x00, 0x01}); }
void CivTenTecPttOff(int32_t radio_type) { Send(TypeOf(radio_type), 0x16, {0x00, 0x02}); }

void CivSetVolume(int32_t level, int32_t radio_type) {
  uint32_t v = static_cast<uint32_t>(level);
  Send(TypeOf(radio_type), 0x14,
       {0x01, static_cast<uint8_t>(v / 100), driver::ToBcdByte(v % 100)});
}

void CivInit() {}

void CivParseReply(const uint8_t* line, int length) { driver::AdvanceOnCivReply(line, length); }

void CivSend03(int32_t radio_type) { Send(TypeOf(radio_type), 0x03, {}); }
void CivSend04(int32_t radio_type) { Send(TypeOf(radio_type), 0x04, {}); }
void CivSend07(int32_t radio_type) { Send(TypeOf(radio_type), 0x07, {}); }
void CivSend07B1(int32_t radio_type) { Send(TypeOf(radio_type), 0x07, {0xB1}); }
void CivSend07C0(int32_t radio_type) { Send(TypeOf(radio_type), 0x07, {0xC0}); }
void CivSend07C1(int32_t radio_type) { Send(TypeOf(radio_type), 0x07, {0xC1}); }

void CivSelectMemory(int32_t channel, int32_t radio_type) {
  Send(TypeOf(radio_type), 0x08, {driver::ToBcdByte(static_cast<uint32_t>(channel))});
}

void CivSend09(int32_t radio_type) { Send(TypeOf(radio_type), 0x09, {}); }
void CivSend1100(int32_t radio_type) { Send(TypeOf(radio_type), 0x11, {0x00}); }
void CivSend1112(int32_t radio_type) { Send(TypeOf(radio_type), 0x11, {0x12}); }
void CivSend12(int32_t sub, int32_t radio_type) {
  Send(TypeOf(radio_type), 0x12, {static_cast<uint8_t>(sub)});
}
void CivSend1602(int32_t on, int32_t radio_type) {
  Send(TypeOf(radio_type), 0x16, {0x02, static_cast<uint8_t>(on ? 0x01 : 0x00)});
}
void CivSend1612(int32_t value, int32_t radio_type) {
  Send(TypeOf(radio_type), 0x16, {0x12, static_cast<uint8_t>(value)});
}
void CivSend162200(int32_t radio_type) { Send(TypeOf(radio_type), 0x16, {0x22, 0x00}); }
void CivSend16Switch(uint8_t sub, int32_t on, int32_t radio_type) {
  Send(TypeOf(radio_type), 0x16, {sub, static_cast<uint8_t>(on ? 0x01 : 0x00)});
}
void CivSend1A07(int32_t value, int32_t radio_type) {
  Send(TypeOf(radio_type), 0x1A, {0x07, static_cast<uint8_t>(value)});
}
void CivSend1C01(int32_t value, int32_t radio_type) {
  Send(TypeOf(radio_type), 0x1C, {0x01, static_cast<uint8_t>(value)});
}

void CivStoreMemory(const ChannelRecord* rec, int32_t radio_type) {
  if (rec == nullptr) return;
  int32_t t = TypeOf(radio_type);
  CivSelectMemory(rec->number, t);
  CivSetFrequency(rec->rx_frequency, t);
  CivSetMode(rec->rx_mode, t);
  CivSend09(t);
}

void CivEmulationOk() {
  static const uint8_t kOk[] = {0xFE, 0xFE, 0xE0, 0x66, 0xFB, 0xFD};
  QueueEmulationBytes(kOk, sizeof kOk);
  EmulationQueueAdvance();
}

void CivEmulationNg() {
  static const uint8_t kNg[] = {0xFE, 0xFE, 0xE0, 0x66, 0xFA, 0xFD};
  QueueEmulationBytes(kNg, sizeof kNg);
  EmulationQueueAdvance();
}

void CivEmulationFc() {
  static const uint8_t kFc[] = {0xFC, 0xFC, 0xFC, 0xFC, 0xFC};
  QueueEmulationBytes(kFc, sizeof kFc);
  EmulationQueueAdvance();
}

// ---- WJ CSMA ----

void WjCsmaToBcd(uint32_t hz, uint8_t* out5) { driver::PutBcdLsbFirst(out5, hz, 5); }

void WjCsmaSetFrequency(uint32_t hz) {
  uint8_t data[5];
  WjCsmaToBcd(hz, data);
  driver::SendCivCommand(kWjAddress, kWjController, 0x00, data, 5);
}

void WjCsmaSetMode(uint32_t mode) {
  uint8_t m = 0x00;
  uint8_t filter = 0x03;
  switch (mode) {
    case 1: m = 0x01; filter = 0x03; break;
    case 2: m = 0x03; filter = 0x02; break;
    case 3: m = 0x05; filter = 0x04; break;
    case 4: m = 0x05; filter = 0x05; break;
    case 5: m = 0x02; filter = 0x04; break;
    case 11: m = 0x03; filter = 0x01; break;
    case 15: m = 0x06; filter = 0x03; break;
    default: break;  // LSB and every code without a row
  }
  SendWj(0x01, {m, filter});
}

void WjCsmaRemoteOn() { SendWj(0x37, {0x01}); }
void WjCsmaRemoteOff() { SendWj(0x37, {0x00}); }
void WjCsmaInit() {}
void WjCsmaParseReply(const uint8_t* line, int length) { driver::AdvanceOnCivReply(line, length); }
void WjCsmaSend03() { SendWj(0x03, {}); }
void WjCsmaSend31(int32_t value) { SendWj(0x31, {static_cast<uint8_t>(value)}); }
void WjCsmaSend39(int32_t value) { SendWj(0x39, {static_cast<uint8_t>(value)}); }
