// Operator reports.
#include "core/display/reports.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "radio/radio_models.h"

namespace {

// Prints the station database as console text, reading it afresh on each call and holding no state
// of its own. The helpers turn stored fields, slot numbers and packed quality words into printable
// text; the public reports lay that text out with DisplayPrintf. The display mode picks between
// readable tables and bracketed lines. Reports build on one another: the channel lists print their
// rows through ShowChannel, the net list can go through ShowNetAddress, and ShowAll runs five
// reports in a fixed order. Since a report is a run of separate print calls, the order of those
// calls is the order of the output.
const char* OnOff(bool on) { return on ? "E" : "D"; }
const char* YesNo(bool on) { return on ? "Y" : "N"; }
// True for UPLOAD as well as AUTO. Reports that compare the mode with AUTO themselves treat UPLOAD
// like MANUAL, so the two tests are not interchangeable.
bool Terse() { return GetDisplayMode() != MANUAL; }

// A name field of a record read from disk may lack its NUL, and a file made
// elsewhere may hold any byte in it: shown with its controls made visible.
std::string Name(const char* field, size_t size) { return EscapeControls(std::string_view(field, strnlen(field, size))); }

// The index is unsigned, so a negative number from a damaged record becomes a huge one and fails
// the single bound check before the cast to int. A slot out of range gives an empty name.
std::string OwnName(uint32_t index) {
  const OwnAddressRecord* own = index < uint32_t(kOwnAddressSlots) ? GetOwnAddressRecord(int(index)) : nullptr;
  return own != nullptr ? Name(own->name, sizeof own->name) : std::string();
}

std::string OtherName(uint32_t index) {
  const OtherAddressRecord* other =
      index < uint32_t(kOtherAddressSlots) ? GetOtherAddressRecord(int(index)) : nullptr;
  return other != nullptr ? Name(other->name, sizeof other->name) : std::string();
}

// Name of a net's member position j (the own address at the own slot).
std::string MemberName(const NetRecord* net, int j) {
  // The same number means a different station in each book, so the position decides which book is
  // read. With members 3 and 7 and own_slot_0 at 1, position 0 is other slot 3 and position 1 is
  // own slot 7. The caller keeps j inside the member list.
  if (uint32_t(j) == net->own_slot_0) return OwnName(net->member[j]);
  return OtherName(net->member[j]);
}

// Twenty or a thousand slots, four to a line, "%.2d %-15s " or dots.
template <typename Get>
void SlotTable(int slots, Get get) {
  // The callback returns true after filling the name, or false for a free slot, which still takes
  // up its place so the columns stay aligned.
  for (int i = 0; i < slots; ++i) {
    std::string name;
    if (get(i, &name)) {
      DisplayPrintf("%.2d %-15s ", i, name.c_str());
    } else {
      DisplayPrintf("%.2d ............... ", i);
    }
    // Slots 3, 7, 11 and so on end a line. A table whose size is a multiple of four therefore
    // closes its last line; another size would leave it open.
    if (i % 4 == 3) DisplayPrintf("\n");
  }
}

// Turns the stored scan-rate code into channels per second for the readable report; the terse line
// sends the code itself. A code above 2 reads as 2 channels per second.
int ChannelsPerSecond(uint32_t code) {
  switch (code) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 5;
    default: return 2;
  }
}

// The model row holds the report's name of each radio.
const char* RadioName(int type, bool terse) {
  const RadioReportName& name = RadioReportNameOf(type);
  return terse ? name.terse : name.full;
}

// SINAD and multipath columns: a number, or "- " when there is no value.
std::string LqaValue(uint32_t v, uint32_t none) {
  // The caller passes the marker for no value, because SINAD and multipath each have their own.
  return v == none ? std::string("- ") : std::to_string(v);
}

// One quality word packs BER, SINAD and multipath, which are unpacked here; the age is kept apart
// from it. The precision in the format limits a column to two characters but does not pad it.
void LqaLine(const char* who, uint32_t word, int32_t age) {
  std::string sinad = LqaValue(LqaSinad(word), kLqaNoValue);
  std::string mp = LqaValue(LqaMultipath(word), kLqaNoMultipath);
  DisplayPrintf("%s%.2s       %.2s     %.2s    %s\n", who, FormatLqaCode(int(LqaBer(word))),
                sinad.c_str(), mp.c_str(), FormatAge(age));
}

void ShowOtherBook() {
  SlotTable(kOtherAddressSlots, [](int i, std::string* name) {
    const OtherAddressRecord* r = GetOtherAddressRecord(i);
    if (r == nullptr || !r->used) return false;
    *name = Name(r->name, sizeof r->name);
    return true;
  });
  // The table has already closed its last row, so this adds a blank line after the book.
  DisplayPrintf("\n");
}

}  // namespace

void ShowOptions() {
  const ConfigBlock* c = GetConfig();
  if (Terse()) {
    // The terse fields carry no labels: a client knows them by position alone, so adding, dropping
    // or moving one changes the meaning of those after it.
    DisplayPrintf("[ P 00 ");
    DisplayPrintf("%d ", int(c->current_group));
    DisplayPrintf("%d ", int(c->scan_rate));
    // Integer division drops the part minute: 300 prints as 5 and 90 as 1.
    DisplayPrintf("%ld ", long(GetTwa() / 60));
    DisplayPrintf("%d ", GetSyncErrors());
    DisplayPrintf("%d ", GetSyncVotes());
    DisplayPrintf("%d ", GetFrameErrors());
    DisplayPrintf("%d ", GetFrameVotes());
    DisplayPrintf("%d ", GetSoundingPeriod());
    // Scanning is sent as E or D, while the four switches after it are sent as Y or N. The
    // readable form uses E and D throughout.
    DisplayPrintf("%s ", OnOff(IsScanningActive()));
    DisplayPrintf("%s ", YesNo(IsVoiceDetectEnabled()));
    DisplayPrintf("%s ", YesNo(IsLqaEnabled()));
    DisplayPrintf("%s ", YesNo(IsPollingEnabled()));
    DisplayPrintf("%s ", YesNo(IsGpsOptionEnabled()));
    DisplayPrintf("%s ", Name(c->self_address, sizeof c->self_address).c_str());
    DisplayPrintf("%s", RadioName(GetRadioType(), true));
    DisplayPrintf(" ]\n");
    return;
  }
  DisplayPrintf("VERSION       1.07    ");
  // The group is printed in hexadecimal, so group 10 appears as A; the terse line gives it in
  // decimal.
  DisplayPrintf("CURRENT GROUP %-2X\n", unsigned(c->current_group));
  DisplayPrintf("SCAN RATE     %dc/s   ", ChannelsPerSecond(c->scan_rate));
  DisplayPrintf("INACT (TWA)   %-2dm    ", GetTwa() / 60);
  DisplayPrintf("PTTD PERIOD   %-3dms  ", GetPttDelay());
  DisplayPrintf("SCL           %-2d\n", GetScanCallLength());
  DisplayPrintf("SYNC  ERRORS  %-1d      ", GetSyncErrors());
  DisplayPrintf("SYNC  VOTES   %-2d     ", GetSyncVotes());
  DisplayPrintf("FRAME ERRORS  %-1d      ", GetFrameErrors());
  DisplayPrintf("FRAME VOTES   %-2d\n", GetFrameVotes());
  DisplayPrintf("SOUND EVERY   %-3dm   ", GetSoundingPeriod());
  DisplayPrintf("RESOUND AFTER %-2dm    ", GetResoundPeriod());
  DisplayPrintf("LQA TIMEOUT   %-3dm\n", GetLqaTimeout());
  DisplayPrintf("DBM RETRIES   %-2d     ", GetDbmRetries());
  DisplayPrintf("DTM RETRIES   %-2d\n", GetDtmRetries());
  DisplayPrintf("SCANNING      %s      ", OnOff(IsScanningActive()));
  DisplayPrintf("VOICE DETECT  %s      ", OnOff(IsVoiceDetectEnabled()));
  DisplayPrintf("LQA           %s\n", OnOff(IsLqaEnabled()));
  DisplayPrintf("POLLING       %s      ", OnOff(IsPollingEnabled()));
  DisplayPrintf("GPS           %s      ", OnOff(IsGpsOptionEnabled()));
  DisplayPrintf("ECHO          %s      ", OnOff(IsEchoEnabled()));
  DisplayPrintf("BELLS         %s\n", OnOff(IsBellsEnabled()));
  DisplayPrintf("ALLCALLS      %s      ", OnOff(IsAllcallEnabled()));
  DisplayPrintf("ANYCALLS      %s      ", OnOff(IsAnycallEnabled()));
  DisplayPrintf("MOTD          %s\n", OnOff(IsMotdEnabled()));
  DisplayPrintf("LP            %s      ", OnOff(IsLpEnabled()));
  DisplayPrintf("TIME QUALITY  %-1d\n", TimeQualityClass());
  DisplayPrintf("TXAL          %-3d    ", GetTxAudioLevel());
  DisplayPrintf("RXAL          %-3d    ", GetRxAudioLevel());
  DisplayPrintf("MXAL          %-3d\n", GetMxAudioLevel());
  DisplayPrintf("MOTD          \"%s\"\n", Name(c->motd, sizeof c->motd).c_str());
  DisplayPrintf("RADIO TYPE    ");
  DisplayPrintf("%s", RadioName(GetRadioType(), false));
}

void ShowChannelHeader() {
  if (GetDisplayMode() != MANUAL) return;
  DisplayPrintf("ID RX FREQ    MODE TX FREQ    MODE T/R GRPS SND SELF            ANT PWR USE KEY SND\n");
  DisplayPrintf("-- --------------- --------------- --- ---- --- --------------- --- --- --- --- ---\n");
}

void ShowChannel(const ChannelRecord* r) {
  // This test comes before the mode is looked at, so a null or unused record gives the same
  // message in each mode.
  if (r == nullptr || !r->used) {
    ShowNotInUse();
    return;
  }
  if (GetDisplayMode() == AUTO) {
    // Closed, so each record stands on a line of its own.
    DisplayPrintf("[ C %.2d ]\n", int(r->number));
    return;
  }
  std::string own = OwnName(r->own_address);
  // An own-address slot out of range leaves the name empty, and its column is filled with blanks.
  // The casts match each number to its conversion, which a variadic call does not do by itself.
  // The last column is printed as a blank.
  DisplayPrintf("%.2d %-9ldHz %s %-9ldHz %s %s %.4X %.3d %-15s %.3d %.3d  %s  %.3X %c\n",
                int(r->number), long(r->rx_frequency), ModeName(int(r->rx_mode)),
                long(r->tx_frequency), ModeName(int(r->tx_mode)), PermissionText(int(r->permission)),
                unsigned(r->groups), int(r->sounding_countdown), own.c_str(), int(r->antenna),
                int(r->power), UsageLetter(int(r->usage)), unsigned(r->lp_key), ' ');
}

void ShowChannels(int n) {
  // A start beyond the table prints nothing, not even the header, while a negative start counts as
  // 0.
  if (n > kMaxChannel) return;
  if (n < 0) n = 0;
  ShowChannelHeader();
  int shown = 0;
  // The limit counts rows printed, not channels looked at. With only 6 and 40 in use from 6
  // upward, both are shown and the search runs on to the end of the table.
  for (int ch = n; ch <= kMaxChannel && shown < 16; ++ch) {
    if (!IsChannelInUse(ch)) continue;
    ShowChannel(GetChannelRecord(ch));
    ++shown;
  }
  DisplayPrintf("\n");
}

void ShowGroupChannels() {
  ShowChannelHeader();
  for (int ch = 1; ch <= kMaxChannel; ++ch) {
    // Rows are not limited to 16 here, so a large group prints in full.
    if (IsChannelInCurrentGroup(ch)) ShowChannel(GetChannelRecord(ch));
  }
}

void ShowLqaEntry(const LqaEntry* e) {
  if (e == nullptr) return;
  DisplayPrintf("\n        BER    SINAD    MP    AGE\n");
  LqaLine("OWN     ", e->reported, e->reported_age);
  LqaLine("OTHER   ", e->measured, e->measured_age);
}

void ShowOtherAddresses(const char* const* arguments, int count) {
  // The count includes the command word, so the station is argument 1. A missing or null one
  // becomes an empty string, which keeps the tests below free of null checks.
  const char* station = count >= 2 && arguments != nullptr && arguments[1] ? arguments[1] : "";
  if (count == 1 || (count == 2 && station[0] == '\0')) {
    ShowOtherBook();
    return;
  }
  if (count != 3) return;
  const OtherAddressRecord* r = FindOtherAddress(station);
  if (r == nullptr) {
    ShowUnknownOtherAddress(station);
    return;
  }
  // AUTO still reports an unknown station above, but prints nothing for a known one.
  if (GetDisplayMode() == AUTO) return;
  // A null argument or text that is not a number gives 0 and so asks for channel 0.
  int channel = arguments[2] ? std::atoi(arguments[2]) : 0;
  const ChannelRecord* ch = GetChannelRecord(channel);
  if (channel < 0 || ch == nullptr) return;  // beyond the table
  if (!ch->used) {
    ShowChannelNotInUse();
    return;
  }
  // The slot number is the distance from record 0, which holds only while the records lie in one
  // array and FindOtherAddress returns a pointer into it.
  int slot = int(r - GetOtherAddressRecord(0));
  DisplayPrintf("ID OTHER ADDRESS   TYPE TWR(ms) TT(ms)  DD:HH:MM  CH\n");
  DisplayPrintf("-- --------------- ---- ------- ------- --------  --\n");
  DisplayPrintf("%.2d ", slot);
  DisplayPrintf("%-15s ", Name(r->name, sizeof r->name).c_str());
  // Only the value 1 counts as dynamic; another value shows as S.
  DisplayPrintf("%s ", r->dynamic == 1 ? "  D " : "  S ");
  DisplayPrintf("%-7d ", int(r->twr));
  DisplayPrintf("%-7d ", int(r->tt));
  DisplayPrintf("%s  ", FormatAge(r->heard_age));
  DisplayPrintf("%.2d\n", int(r->last_channel));
  DisplayPrintf("\n");
  ShowChannelHeader();
  ShowChannel(ch);
  DisplayPrintf("\n");
  // The channel was checked against the channel table above; this index relies on the station
  // having an entry for each channel of that table.
  ShowLqaEntry(&r->lqa[channel]);
}

void ShowOwnAddresses() {
  if (Terse()) {
    for (int i = 0; i < kOwnAddressSlots; ++i) {
      const OwnAddressRecord* r = GetOwnAddressRecord(i);
      // Free slots are skipped here, so the slot number has to be printed with each name. The
      // readable table shows them as dots.
      if (r != nullptr && r->used) DisplayPrintf("[ S %.2d %s ]\n", i, Name(r->name, sizeof r->name).c_str());
    }
    return;
  }
  SlotTable(kOwnAddressSlots, [](int i, std::string* name) {
    const OwnAddressRecord* r = GetOwnAddressRecord(i);
    if (r == nullptr || !r->used) return false;
    *name = Name(r->name, sizeof r->name);
    return true;
  });
}

void ShowNetAddresses() {
  if (Terse()) {
    for (int i = 0; i < kNetSlots; ++i) {
      const NetRecord* r = GetNetRecord(i);
      if (r != nullptr && r->used) ShowNetAddress(r);
    }
    return;
  }
  SlotTable(kNetSlots, [](int i, std::string* name) {
    const NetRecord* r = GetNetRecord(i);
    if (r == nullptr || !r->used) return false;
    *name = Name(r->name, sizeof r->name);
    return true;
  });
}

void ShowNetAddress(const NetRecord* net) {
  if (net == nullptr || !net->used) {
    ShowNotInUse();
    return;
  }
  // A count from a damaged file never reads past the member list.
  int count = net->member_count <= kNetMembers ? net->member_count : kNetMembers;
  std::string name = Name(net->name, sizeof net->name);
  if (GetDisplayMode() == AUTO) {
    DisplayPrintf("[ N %.2d ", int(net->index));
    DisplayPrintf("%s ", name.c_str());
    // Places past the member count are sent as exclamation marks, so a client reads the same
    // number of fields for each net. With three members, three names come first and marks fill the
    // rest.
    for (int j = 0; j < kNetMembers; ++j) {
      if (j < count) {
        DisplayPrintf("%s ", MemberName(net, j).c_str());
      } else {
        DisplayPrintf("! ");
      }
    }
    DisplayPrintf("]\n");
    return;
  }
  DisplayPrintf("NET  [%-.2d] : %-15s \n", int(net->index), name.c_str());
  DisplayPrintf("Slot [00] : \n");
  // Set only when the own position is among the members printed. It also guards the Self line,
  // which uses own_slot_0 as an index: with four members, position 2 prints as Self [03], while
  // position 9 prints no Self line.
  bool own_listed = false;
  for (int j = 0; j < count; ++j) {
    DisplayPrintf("Slot [%-.2d] : %-15s\n", j + 1, MemberName(net, j).c_str());
    if (uint32_t(j) == net->own_slot_0) own_listed = true;
  }
  if (own_listed) {
    DisplayPrintf("Self [%-.2d] : %-15s\n", int(net->own_slot_0) + 1,
                  OwnName(net->member[net->own_slot_0]).c_str());
  }
}

void ShowKeys() {
  DisplayPrintf("ID   KEY            APP LEVEL\n");
  DisplayPrintf("--   ---            ---------\n");
  const LpKeyRecord* keys = GetLpKeyTable();
  static const char* const kLevels[5] = {"AL0 ", "AL1 ", "AL2 ", "AL3 ", "AL4 "};
  for (int k = 0; k < kLpKeySlots; ++k) {
    DisplayPrintf("%.2d   ", k);
    DisplayPrintf("**************");  // the key itself is never shown
    // Bit n of levels stands for level n, so binary 101 prints AL0 and AL2. A null key table
    // prints the rows without levels. A level that is not set leaves a single space, so later ones
    // move left.
    for (int level = 0; level < 5; ++level)
      DisplayPrintf(" %s", keys != nullptr && (keys[k].levels >> level) & 1 ? kLevels[level] : "");
    DisplayPrintf("\n");
  }
}

void ShowHelp() {
  if (GetDisplayMode() == AUTO) return;
  // Each form as it is typed (upper case: the words, lower case: what to
  // put there, [..]: may be left out), and only forms that work.
  static const char* const kLines[] = {
      "ADD     OWN address | OTHER address | NET name member ... | CHANNEL rx [mode]\n",
      "DELETE  OWN address | OTHER address | NET name | CHANNEL n\n",
      "NET     [name]\n",
      "OTHER   [address [channel]]\n",
      "SELF\n",
      "ENABLE  SCANNING | SOUNDING | VOICE | GPS | ALLCALL | ANYCALL | POLL\n",
      "DISABLE SCANNING | SOUNDING | VOICE | GPS | ALLCALL | ANYCALL | POLL\n",
      "CALL    address ...\n",
      "AMD     address ... text\n",
      "CLEAR   address ...\n",
      "KILL\n",
      "STATUS\n",
      "OPTIONS\n",
      "SET     FVOTES n | FERRORS n | SVOTES n | SERRORS n\n",
      "SET     TXAL n | RXAL n | CHANNELS channel\n",
      "HELP    [topic]\n",
      "EXIT\n",
  };
  // Printed through a format of its own, so a percent sign added to a help line would not be taken
  // as a conversion.
  for (const char* line : kLines) DisplayPrintf("%s", line);
}

void ShowAll() {
  ShowOptions();
  ShowGroupChannels();
  ShowOtherBook();
  ShowOwnAddresses();
  ShowNetAddresses();
}

void ShowLqaGrid(const OtherAddressRecord* station) {
  if (station == nullptr) return;
  static const char kColumns[] = "|     0    1    2    3    4    5    6    7    8    9  |\n";
  // The size counts the newline and the closing NUL; taking off both makes the rule exactly as
  // wide as the column line.
  std::string dashes(sizeof kColumns - 2, '-');
  DisplayPrintf("%s\n", dashes.c_str());
  DisplayPrintf("%s", kColumns);
  for (int row = 0; row < 10; ++row) {
    std::string cells;
    for (int col = 0; col < 10; ++col) {
      // Rows are tens and columns are units, so channel 37 is row 3, column 7, and the grid covers
      // 0 to 99.
      int ch = row * 10 + col;
      // A marks a channel not in use and N one in use outside the current group. Each cell is five
      // characters wide, so the score text has to be two characters to stay under its column
      // number.
      if (!IsChannelInUse(ch)) {
        cells += "  A  ";
      } else if (IsChannelInCurrentGroup(ch)) {
        cells += std::string("  ") + FormatLqaScore(int(LqaSinad(station->lqa[ch].measured))) + " ";
      } else {
        cells += "  N  ";
      }
    }
    DisplayPrintf("|%d| %s|\n", row, cells.c_str());
  }
  DisplayPrintf("%s\n", dashes.c_str());
}
