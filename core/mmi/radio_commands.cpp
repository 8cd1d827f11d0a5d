// Radio and tuner commands: RADCMD (a text command for the radio),
// HEXRADCMD (bytes for the radio), LDG (AT-200PC tuner commands on the tuner
// port) and the test keying XCVR=SWITCH:TX / XCVR=SWITCH:RX.
#include "core/mmi/radio_commands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ale/ale_timing.h"
#include "ale/call_placement.h"
#include "core/database/ale_database.h"
#include "core/display/display.h"
#include "core/mmi/mmi_internal.h"
#include "platform/serial_port.h"
#include "radio/cat_transport.h"
#include "radio/radio_keying.h"
#include "radio/radio_models.h"
#include "radio/radio_muting.h"

namespace {

constexpr size_t kRadioCommandMax = 79;

const char* Chan() { return ChannelTag(GetCurrentChannel()); }

int Radcmd(char** tok, int count) {
  if (count < 2) return kMmiNotEnough;
  if (count > 5) return kMmiSilent;
  int words = count - 1;
  std::string ending;
  if (count > 2) {
    const std::string last = tok[count - 1];
    if (last == "LF1") ending = "\n";
    else if (last == "CR1") ending = "\r";
    else if (last == "LF2") ending = "\n\n";
    else if (last == "CR2") ending = "\r\r";
    else if (last == "LFCR") ending = "\n\r";
    if (!ending.empty()) --words;
  }
  std::string command;
  for (int i = 1; i <= words; ++i) {
    if (i > 1) command += ' ';
    command += tok[i];
  }
  command += ending;
  if (command.size() > kRadioCommandMax) {
    // Cutting it would send the radio a different command.
    DisplayPrintf("[%s][%s][MMI ERROR: Radio command longer than %zu characters not sent]\n", TimeStamp(), Chan(),
                  kRadioCommandMax);
    return 0;
  }
  QueueCatBytes(reinterpret_cast<const uint8_t*>(command.data()), static_cast<int>(command.size()));
  std::string shown;
  for (int i = 1; i < count; ++i) shown += std::string(i > 1 ? " " : "") + tok[i];
  DisplayPrintf("[%s][%s][MMI CHANGE: Sent radio command %s]\n", TimeStamp(), Chan(), EscapeControls(shown).c_str());
  return 0;
}

int Hexradcmd(char** tok, int count) {
  if (count < 2) return kMmiNotEnough;
  if (count > 31) return kMmiSilent;
  uint8_t bytes[30];
  int n = 0;
  for (int i = 1; i < count && n < 30; ++i)
    bytes[n++] = static_cast<uint8_t>(std::strtoul(tok[i], nullptr, 16) & 0xFF);
  QueueCatBytes(bytes, n);
  DisplayPrintf("[%s][%s][MMI CHANGE: Sent HEX radio command: %i]\n", TimeStamp(), Chan(), n);
  return 0;
}

struct LdgWord {
  const char* word;
  uint8_t byte;
  const char* text;
};
constexpr LdgWord kLdgWords[] = {
    {"RESET", 0x39, "Reset all Relays, L, C and Hi/LoZ"},
    {"MANUAL", 0x3B, "set to Tuner Mode = Manual"},
    {"AUTO", 0x3A, "set to Tuner Mode = Automatic"},
    {"ANT1", 0x0A, "select Antenna Port 1"},
    {"ANT2", 0x0B, "select Antenna Port 2"},
    {"BYPASS", 0x2C, "set to Tuner Select = Bypass"},
    {"ACTIVE", 0x2D, "set to Tuner Select = Active"},
    {"VSWR11", 0x32, "VSWR Threshold set to VSWR 1.1:1"},
    // The tuner has no 1.2:1 threshold: the nearest one above, 1.3:1, is set
    // and the line says so.
    {"VSWR12", 0x33, "VSWR Threshold set to VSWR 1.3:1"},
    {"VSWR13", 0x33, "VSWR Threshold set to VSWR 1.3:1"},
    {"VSWR15", 0x34, "VSWR Threshold set to VSWR 1.5:1"},
    {"VSWR17", 0x35, "VSWR Threshold set to VSWR 1.7:1"},
    {"VSWR20", 0x36, "VSWR Threshold set to VSWR 2.0:1"},
    {"VSWR25", 0x37, "VSWR Threshold set to VSWR 2.5:1"},
    {"VSWR30", 0x38, "VSWR Threshold set to VSWR 3.0:1"},
    {"LOZ", 0x08, "set to Impedence = LOW Z"},
    {"HIZ", 0x09, "set to Impedence = HIGH Z"},
    {"INDUP", 0x01, "Inductor Incrrement"},
    {"INDDN", 0x02, "Inductor Decrement"},
    {"CAPUP", 0x03, "Capacitor Increment"},
    {"CAPDN", 0x04, "Capacitor Decrement"},
    {"MEMTUNE", 0x05, "set to Memory Tune"},
    {"FULLTUNE", 0x06, "set to Full Tune"},
    {"ALLUPDATE", 0x28, "set to Return All Relay Settings"},
    {"VER", 0x29, "request Firmware Version"},
    {"REQ_ARM_CLEAR", 0x2A, "set Request Arm Clear"},
    {"REQ_CLEAR_MEM", 0x2B, "set Request Clear Memory"},
    {"STORE", 0x2E, "set Store to Memory"},
    {"FWDPWR", 0x3C, "Request Forward Power"},
    {"REFPWR", 0x3D, "Request Reflected Power"},
    {"UPDATEON", 0x3F, "set Automatic Updates ON"},
    {"UPDATEOFF", 0x40, "set Automatic Updates OFF"},
    {"INDSET", 0x41, "set Inductor Value"},
    {"CAPSET", 0x42, "set Capacitor Value"},
    {"REQ_MEM_DUMP", 0x44, "set Request Memory Dump"},
};

// An RTS pulse on the tuner port: high for on_ms, then low for off_ms.
void Pulse(uint32_t on_ms, uint32_t off_ms) {
  platform::SerialPort& port = TunerPort();
  port.SetRts(true);
  RadioSleep(on_ms);
  port.SetRts(false);
  RadioSleep(off_ms);
}

int Ldg(char** tok, int count) {
  if (!TunerPort().IsOpen()) return 0;
  if (count < 2) return kMmiNotEnough;
  Pulse(15, 50);  // wake-up
  const std::string word = tok[1];
  if (word == "FREQ") {
    if (count < 3) return kMmiNotEnough;
    const long long hz = std::atoll(tok[2]);
    if (hz < 1800000 || hz > 54000000) {
      DisplayPrintf("[%s][%s][MMI ERROR: AT-200PC does not support frequency %lld khz]\n", TimeStamp(), Chan(), hz);
      return 0;
    }
    const uint32_t q = static_cast<uint32_t>(20480000000ULL / static_cast<uint64_t>(hz));
    Pulse(50, 50);
    const uint8_t b[3] = {0x43, static_cast<uint8_t>(q >> 8), static_cast<uint8_t>(q)};
    QueueTunerBytes(b, 3);
    RadioSleep(100);
    DisplayPrintf("[%s][%s][MMI CHANGE: AT-200PC Memory to %lld khz]\n", TimeStamp(), Chan(), hz);
    return 0;
  }
  for (const LdgWord& w : kLdgWords) {
    if (word != w.word) continue;
    Pulse(15, 15);
    QueueTunerBytes(&w.byte, 1);
    RadioSleep(100);
    DisplayPrintf("[%s][%s][MMI CHANGE: AT-200PC %s]\n", TimeStamp(), Chan(), w.text);
    return 0;
  }
  return 0;
}

}  // namespace

int RunRadioCommand(uint32_t code, char** tokens, int count) {
  switch (code) {
    case kKwRadcmd: return Radcmd(tokens, count);
    case kKwHexradcmd: return Hexradcmd(tokens, count);
    case kKwLdg: return Ldg(tokens, count);
    case kKwXcvrSwitchTx:
      DisplayPrintf("[%s][%s][MMI CHANGE: MULTIPSK TX TEST]\n", TimeStamp(), Chan());
      if (IsRadioLinked()) {
        NoteLinkActivity();  // voice to the linked stations
        StartTwaTimer();
      }
      RadioPttOnManual();
      return 0;
    case kKwXcvrSwitchRx:
      DisplayPrintf("[%s][%s][MMI CHANGE: MULTIPSK RX TEST]\n", TimeStamp(), Chan());
      RadioPttOffManual();
      return 0;
    default: return 0;
  }
}
