// Event lines and console messages.
#include "core/display/event_lines.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ale/link_protection.h"
#include "ale/qamd_codec.h"
#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/tcp_echo.h"
#include "core/front_end.h"
#include "core/gps/position_table.h"

namespace {

// Null becomes an empty text because the results are passed to %s, where a null pointer is
// undefined behaviour.
const char* Safe(const char* s) { return s != nullptr ? s : ""; }

// A name or token that came with a command or from the air, as shown.
std::string Shown(const char* s) { return EscapeControls(Safe(s)); }

// The tag sits in a per-thread buffer that the next ChannelTag call overwrites, so one print can
// hold only one of them. TimeStamp has a buffer of its own and can share the print.
const char* Channel() { return ChannelTag(GetCurrentChannel()); }

// "[time][channel][WHAT][address]\n"
void StationLine(const char* what, const char* address) {
  // The width pads but doesn't cut: "ABC" is followed by 12 blanks, while an address over 15
  // characters widens the line.
  DisplayPrintf("[%s][%s][%s][%-15s]\n", TimeStamp(), Channel(), what, Safe(address));
}

// Same layout as StationLine, with the address padded to 6 characters instead of 15.
void AqcLine(const char* what, const char* address) {
  DisplayPrintf("[%s][%s][%s][%-6s]\n", TimeStamp(), Channel(), what, Safe(address));
}

// The three BEL characters carry no line end, so callers print their event line first; the bells
// then open a console line that this thread's next text goes on with.
void Bells() {
  if (IsBellsEnabled()) DisplayPrintf("\a\a\a");
}

// The bracket of 15 blanks stands where CallLine prints the called address, so SND and TO lines
// keep the same columns. A sinad of 7 prints as 07.
void Sounding(const char* kind, const char* tag, const char* address, int ber, int sinad) {
  if (!IsDisplaySoundsEnabled()) return;
  DisplayPrintf("[%s][%s][%s][               ][%s][%-15s][%s] BER %s SN %.2d\n", TimeStamp(),
                Channel(), kind, tag, Safe(address), LpLevelText(GetRxLpLevel()),
                FormatLqaCode(ber), sinad);
}

void AqcSounding(const char* tag, const char* address, int ber, int sinad, int noise) {
  if (!IsDisplaySoundsEnabled()) return;
  DisplayPrintf("[%s][%s][AQC SND][               ][%s][%-15s][%s] BER %s SN %.2d NOISE %.2d\n",
                TimeStamp(), Channel(), tag, Safe(address), LpLevelText(GetRxLpLevel()),
                FormatLqaCode(ber), sinad, noise);
}

// One line for a received call: the called address, then TIS or TWS, then the caller. A null or
// empty text leaves out the [AMD] part but not the rest of the line.
void CallLine(const char* tag, const char* to, const char* from, int ber, int sinad,
              const char* text) {
  std::string message;
  // ShownReceivedText has to see the raw text, since it looks for coded texts and gap marks;
  // escaping first could change the bytes it tests.
  if (text != nullptr && text[0] != '\0') message = "[AMD]" + EscapeControls(ShownReceivedText(text));
  DisplayPrintf("[%s][%s][TO ][%-15s][%s][%-15s][%s] BER %s SN %.2d %s\n", TimeStamp(), Channel(),
                Safe(to), tag, Safe(from), LpLevelText(GetRxLpLevel()), FormatLqaCode(ber), sinad,
                message.c_str());
}

// A fixed-size text field of a record read from disk may lack its NUL.
std::string Field(const char* field, size_t size) {
  // strnlen stops at the field's end, so a 16-byte field filled completely gives 16 characters and
  // no read beyond it.
  return std::string(field, strnlen(field, size));
}

void Box(const char* text) { GetFrontEnd().MessageBox(text, ""); }

}  // namespace

const char* LpLevelText(int level) {
  static const char* const kLevels[5] = {"AL0", "AL1", "AL2", "AL3", "AL4"};
  return level >= 0 && level < 5 ? kLevels[level] : "???";
}

// ---- Event lines ----

void ShowCallFailed(const char* address) { StationLine("FAILED  ", address); }

void ShowUnknownAddressError(const char* address) {
  // The temporary string from Shown lives until the whole print call ends, so its c_str() is valid
  // here but must not be kept.
  DisplayPrintf("[%s][FAILED  ] - UNKNOWN ADDRESS %s\n", TimeStamp(), Shown(address).c_str());
}

void ShowLinked(const char* address) {
  StationLine("LINKED  ", address);
  Bells();
}

void ShowAqcLinked(const char* address) {
  AqcLine("AQC LINKED  ", address);
  Bells();
}

void ShowCleared(const char* address) { StationLine("CLEARED ", address); }
void ShowNotLinked(const char* address) { StationLine("NOT LINKED", address); }
void ShowCallAbandoned(const char* address) { StationLine("CALL ABANDONED", address); }
void ShowKilled(const char* address) { StationLine("KILLED  ", address); }
void ShowDbmFail() { DisplayPrintf("[%s][%s][DBM FAIL]\n", TimeStamp(), Channel()); }
void ShowDtmFail() { DisplayPrintf("[%s][%s][DTM FAIL]\n", TimeStamp(), Channel()); }
void ShowTimeOut(const char* address) { StationLine("TIME OUT", address); }
void ShowPolled(const char* address) { StationLine("POLLED  ", address); }
void ShowAmbushed(const char* address) { StationLine("AMBUSHED", address); }
void ShowRespond(const char* address) { StationLine("RESPOND ", address); }
void ShowMessageSent(const char* address) { StationLine("MSG SENT", address); }
void ShowAmdSent(const char* address) { StationLine("AMD SENT", address); }
void ShowNoHandshake() { DisplayPrintf("[%s] * NO HANDSHAKE RECEIVED\n", TimeStamp()); }

void ShowCallInProgress() {
  // Prints the plain channel number, also when the frequency-display option makes ChannelTag show
  // a frequency.
  DisplayPrintf("[%s] * CALL IN PROGRESS ON CHANNEL %d\n", TimeStamp(), GetCurrentChannel());
}

void ShowScanningResumed() { DisplayPrintf("[%s] * SCANNING RESUMED\n", TimeStamp()); }

void ShowTwsSounding(const char* address, int ber, int sinad) {
  Sounding("SND", "TWS", address, ber, sinad);
}

void ShowTisSounding(const char* address, int ber, int sinad) {
  Sounding("SND", "TIS", address, ber, sinad);
}

void ShowAqcTwsSounding(const char* address, int ber, int sinad, int noise) {
  AqcSounding("TWS", address, ber, sinad, noise);
}

void ShowAqcTisSounding(const char* address, int ber, int sinad, int noise) {
  AqcSounding("TIS", address, ber, sinad, noise);
}

void ShowCallTis(const char* to, const char* from, int ber, int sinad, const char* text) {
  CallLine("TIS", to, from, ber, sinad, text);
}

void ShowCallTws(const char* to, const char* from, int ber, int sinad, const char* text) {
  CallLine("TWS", to, from, ber, sinad, text);
}

namespace {

struct ReceivedText {
  std::string kind;
  std::string text;
};
// Filled and shown on the worker thread; the lock keeps a stray caller safe.
std::mutex g_received_lock;
// Texts wait here in order of arrival until ShowReceivedTexts takes them all.
std::vector<ReceivedText> g_received;

}  // namespace

// Copies length bytes, so the text needs no closing NUL and the caller may reuse its buffer at
// once. Null or empty texts are dropped; a null kind is stored as "".
void QueueReceivedText(const char* kind, const char* text, size_t length) {
  if (text == nullptr || length == 0) return;
  std::lock_guard<std::mutex> lock(g_received_lock);
  g_received.push_back(ReceivedText{kind != nullptr ? kind : "", std::string(text, length)});
}

void ShowReceivedTexts(const char* sender) {
  std::vector<ReceivedText> due;
  {
    std::lock_guard<std::mutex> lock(g_received_lock);
    // The swap empties the queue under the lock, and printing then runs without it. Each text is
    // shown once, and one queued meanwhile waits for the next call.
    due.swap(g_received);
  }
  // Reads at most 16 bytes of the sender, which may therefore lack its NUL.
  const std::string from = sender != nullptr ? Field(sender, 16) : "";
  for (const ReceivedText& r : due) {
    // Prints one prefixed line per line of the text. With "AB\r\nCD" the first pass finds the line
    // end at 3, sets next to 4, drops the CR and prints AB; the second prints CD. An empty line
    // still gets its prefix, but a closing line end adds no extra line.
    for (size_t at = 0; at < r.text.size();) {
      size_t end = r.text.find('\n', at);
      const size_t next = end == std::string::npos ? r.text.size() : end + 1;
      if (end == std::string::npos) end = r.text.size();
      // The test against at keeps an empty line from looking at the byte before its own start,
      // which for the first line would be outside the text.
      if (end > at && r.text[end - 1] == '\r') --end;
      // A line may be longer than one print holds: built whole.
      std::string line = "[" + std::string(TimeStamp()) + "]<<[" + from + "][" + r.kind + "]";
      // Tabs stay; a CR inside the line is shown as \x0D.
      line += EscapeControls(std::string_view(r.text).substr(at, end - at), "\t");
      line += '\n';
      DisplayLongAux(line.data(), static_cast<int>(line.size()));
      // A client of the TCP/IP interface gets what was heard as it gets the
      // console lines.
      if (IsTcpEchoOn()) QueueEchoText(line.data(), line.size());
      at = next;
    }
  }
}

// Makes gaps in a received text visible: each gap mark becomes '~', and one " (incomplete)" is
// added however many there are. A coded text is returned untouched, because a code could equal the
// gap mark.
std::string ShownReceivedText(std::string_view text) {
  std::string shown(text);
  if (IsQamdText(shown.c_str())) return shown;  // codes, not characters
  bool incomplete = false;
  for (char& c : shown) {
    if (c != kRxTextGapChar) continue;
    c = '~';
    incomplete = true;
  }
  if (incomplete) shown += " (incomplete)";
  return shown;
}

void ShowReceivedAmd(const AmdRecord* record) {
  if (record == nullptr) return;
  std::string sender = Field(record->sender, sizeof record->sender);
  const std::string heard = Field(record->text, sizeof record->text);
  // Here 2 means good and 3 bad, and other values print no tag. ShowReceivedAqcAmd numbers its crc
  // differently, so the two must not be mixed.
  const char* crc = record->crc_status == 2 ? "[CRC OK]" : record->crc_status == 3 ? "[CRC BAD]" : "";
  // A position is taken only from a text heard whole.
  if (IsQamdText(heard.c_str()) || heard.find(kRxTextGapChar) == std::string::npos) ParsePositionReport(heard.c_str(), sender.c_str());
  // Escaped only after the position report was parsed, which needs the text as heard.
  const std::string text = EscapeControls(ShownReceivedText(heard));
  // The tag comes from the channel stored in the record, not from the current one.
  DisplayPrintf("[%s][%s][AMD][%-15s][%s]%s\n", TimeStamp(), ChannelTag(int(record->channel)),
                sender.c_str(), text.c_str(), crc);
  DisplayPrintAux("[%s]<<[%s]%s%s\n", TimeStamp(), sender.c_str(), text.c_str(), crc);
}

void ShowReceivedAqcAmd(const AmdRecord* record, int crc) {
  if (record == nullptr) return;
  std::string sender = Field(record->sender, sizeof record->sender);
  std::string text;
  // The cast matters: where plain char is signed, a byte of 128 reads as -128 and would never
  // match.
  if (static_cast<unsigned char>(record->text[0]) == 128) {
    // The codes after the marker, up to the field's end or a NUL.
    const char* codes = record->text + 1;
    // One less than the field size, because codes starts one byte into the field; the full size
    // would read a byte beyond it.
    int count = int(strnlen(codes, sizeof record->text - 1));
    static_assert(kQamdDecodedMax > 0);
    char decoded[kQamdDecodedMax];
    // Assigning to a std::string copies the characters, so text stays usable after the decoded
    // buffer goes out of scope.
    text = DecodeQamdText(reinterpret_cast<const uint8_t*>(codes), decoded, count);
  } else {
    text = Field(record->text, sizeof record->text);
  }
  // 1 is good and 2 is bad; unlike in ShowReceivedAmd, other values are shown too, as [NO CRC].
  const char* tag = crc == 1 ? "[CRC OK]" : crc == 2 ? "[CRC BAD]" : "[NO CRC]";
  ParsePositionReport(text.c_str(), sender.c_str());
  text = EscapeControls(text);
  DisplayPrintf("[%s][%s][AMD][%-6s][%s]%s\n", TimeStamp(), ChannelTag(int(record->channel)),
                sender.c_str(), text.c_str(), tag);
  DisplayPrintAux("%s\n", text.c_str());
}

void ShowAqcNak(const char* address) { AqcLine("NAK", address); }
void ShowAqcAck(const char* address) { AqcLine("ACK", address); }
void ShowOperatorNak(const char* address) { AqcLine("OPERATOR NAK", address); }
void ShowOperatorAck(const char* address) { AqcLine("OPERATOR ACK", address); }
void ShowSendOperatorAckNow(const char* address) { AqcLine("SEND OPERATOR ACK NOW", address); }

// Prints only in AUTO display mode. After station and channel come two groups of four in the same
// order, first measured and then reported: BER, SINAD, multipath, age. The first three are
// unpacked from one value.
void ShowLqaRecord(int station, int channel, const LqaEntry* e) {
  if (GetDisplayMode() != AUTO || e == nullptr) return;
  DisplayPrintf("[ L %.2d %d %d %d %d %d %d %d %d %d ]\n", station, channel,
                int(LqaBer(e->measured)), int(LqaSinad(e->measured)),
                int(LqaMultipath(e->measured)), int(e->measured_age), int(LqaBer(e->reported)),
                int(LqaSinad(e->reported)), int(LqaMultipath(e->reported)), int(e->reported_age));
}

// ---- Console messages ----

void ShowSyntaxError(const char* token) { DisplayPrintf("SYNTAX ERROR -%s-\n", Shown(token).c_str()); }
// The dashes mark where the token begins and ends, so an empty or null one shows as "--".
void ShowAmbiguousCommand(const char* token) { DisplayPrintf("AMBIGUOUS COMMAND -%s-\n", Shown(token).c_str()); }
void ShowUnknownOtherAddress(const char* address) {
  DisplayPrintf("UNKNOWN OTHER ADDRESS -%s-\n", Shown(address).c_str());
}
void ShowNotEnoughParameters() { DisplayPrintf("NOT ENOUGH PARAMETERS\n"); }
void ShowFileNotFound(const char* name) { DisplayPrintf(" FILE NOT FOUND %s\n", Shown(name).c_str()); }
void ShowNotInUse() { DisplayPrintf("* NOT IN USE\n"); }
void ShowChannelNotInUse() { DisplayPrintf("* CHANNEL NOT IN USE\n"); }
void ShowTableFull(const char* table, int slots) {
  DisplayPrintf("* %s TABLE FULL (%d ENTRIES)\n", Safe(table), slots);
}
void ShowUnknownOwnAddress(const char* name) { DisplayPrintf("* UNKNOWN OWN ADDRESS %s\n", Shown(name).c_str()); }
void ShowUnknownNetAddress(const char* name) { DisplayPrintf("* UNKNOWN NET ADDRESS %s\n", Shown(name).c_str()); }
void ShowInvalidNetAddress(const char* name) { DisplayPrintf("* INVALID NET ADDRESS %s\n", Shown(name).c_str()); }
void ShowMyAddressNotSet() { DisplayPrintf("* MY ADDRESS NOT SET\n"); }
void ShowMyAddress(const char* name) { DisplayPrintf("* MY ADDRESS %s\n", Safe(name)); }

void ShowChannelBusy() { DisplayPrintf("* CHANNEL BUSY\n"); }
void ShowEquipmentBusy() { DisplayPrintf("* EQUIPMENT BUSY\n"); }
void ShowDynamicAddressNotAllowed(const char* name) {
  DisplayPrintf("* DYNAMIC ADDRESS NOT ALLOWED %s\n", Shown(name).c_str());
}
void ShowNotWhileConnected() { DisplayPrintf("* NOT WHILE CONNECTED\n"); }
void ShowNotWhileScanning() { DisplayPrintf("* NOT WHILE SCANNING\n"); }
void ShowScanningStopped() { DisplayPrintf("* SCANNING STOPPED\n"); }
void ShowNotImplemented() { DisplayPrintf("* SORRY NOT IMPLEMENTED YET\n"); }
void ShowTimeUpdate() { DisplayPrintf(" TIME UPDATE %s\n", DateTimeStamp()); }

// ---- Warning boxes ----

void ShowOnlyOneOwnAddress(const char* name) {
  std::string text = std::string("Only One OWN Address Allowed ") + Safe(name);
  Box(text.c_str());
}
// The warnings from here on go to the front end as message boxes and add nothing to the console
// text themselves.
void ShowMissingOwnAddress() { Box("Missing OWN Address"); }
void ShowMissingNetAddress() { Box("Missing NET Address"); }
void WarnOtherAddressInUse() { Box("OTHER Address In Use"); }
void WarnOwnAddressInUse() { Box("OWN Address In Use"); }
