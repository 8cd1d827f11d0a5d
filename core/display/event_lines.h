// Event lines and console messages: the console lines that record what
// happened on the air and the short messages of the command language, one
// routine each so every module uses the same wording. Event lines begin with
// the time stamp and, for most, the channel tag of the current channel.
// Takes the station database (current channel, options, AMD records); gives
// console and data-pane text through DisplayPrintf and DisplayPrintAux, and
// warning boxes through the front end (which never waits for the operator).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/database/ale_database.h"

// ---- Event lines ----

// Received DTM and DBM texts (kind "DTM" or "DBM"): each line as the sender
// typed it becomes one data-pane line with its sender and kind,
// "[%s]<<[%s][%s]%s\n" (time, sender, kind, the line). A text waits for the
// end of its frame, where the sender is known: QueueReceivedText keeps it,
// ShowReceivedTexts shows what waits with the frame's sender. length bytes
// of text; a line end of CR LF counts as one.
void QueueReceivedText(const char* kind, const char* text, size_t length);
void ShowReceivedTexts(const char* sender);

void ShowCallFailed(const char* address);
void ShowUnknownAddressError(const char* address);
// Then three bell characters, as a text of their own, when bells are on.
void ShowLinked(const char* address);
void ShowAqcLinked(const char* address);
void ShowCleared(const char* address);
// A clear that found no link with the stations it names: nothing was sent.
void ShowNotLinked(const char* address);
// A clear given while this station's own call was being placed: the call
// goes no further and no link comes up.
void ShowCallAbandoned(const char* address);
// The operator's kill: what was linked or called (empty: nothing was).
void ShowKilled(const char* address);
void ShowDbmFail();
void ShowDtmFail();
void ShowTimeOut(const char* address);
void ShowPolled(const char* address);
void ShowAmbushed(const char* address);
void ShowRespond(const char* address);
void ShowMessageSent(const char* address);
// A transmission that carried an AMD text has gone out (address: whom it
// was called to).
void ShowAmdSent(const char* address);
void ShowNoHandshake();
void ShowCallInProgress();
void ShowScanningResumed();

// Soundings heard; printed only while the display-sounds option is on.
// ber: BER code (FormatLqaCode), sinad: dB, noise: AQC noise value.
void ShowTwsSounding(const char* address, int ber, int sinad);
void ShowTisSounding(const char* address, int ber, int sinad);
void ShowAqcTwsSounding(const char* address, int ber, int sinad, int noise);
void ShowAqcTisSounding(const char* address, int ber, int sinad, int noise);
// A call heard; text: its AMD message, or null/empty for none.
void ShowCallTis(const char* to, const char* from, int ber, int sinad, const char* text);
void ShowCallTws(const char* to, const char* from, int ber, int sinad, const char* text);

// A received AMD: console line and data-pane line.
void ShowReceivedAmd(const AmdRecord* record);
// A received text as the console, the KORAL notice and the window show it:
// each character of a lost or doubtful word as '~', and a text that misses
// any followed by " (incomplete)"; a whole text as it is.
std::string ShownReceivedText(std::string_view text);
// crc: 1 good, 2 bad, other none.
void ShowReceivedAqcAmd(const AmdRecord* record, int crc);
void ShowAqcNak(const char* address);
void ShowAqcAck(const char* address);
void ShowOperatorNak(const char* address);
void ShowOperatorAck(const char* address);
void ShowSendOperatorAckNow(const char* address);

// The link-quality record of one station on one channel, AUTO display mode
// only. station: other-address slot 0..999.
void ShowLqaRecord(int station, int channel, const LqaEntry* entry);

// The "AL0".."AL4" text of a linking-protection level ("???" otherwise).
const char* LpLevelText(int level);

// ---- Console messages (no stamps) ----

void ShowSyntaxError(const char* token);
void ShowAmbiguousCommand(const char* token);
void ShowUnknownOtherAddress(const char* address);

void ShowNotEnoughParameters();
void ShowFileNotFound(const char* name);
void ShowNotInUse();
void ShowChannelNotInUse();
// "* <table> TABLE FULL (<slots> ENTRIES)": an ADD that found no free slot.
void ShowTableFull(const char* table, int slots);
void ShowUnknownOwnAddress(const char* name);
void ShowUnknownNetAddress(const char* name);
void ShowInvalidNetAddress(const char* name);
void ShowMyAddressNotSet();
void ShowMyAddress(const char* name);

void ShowChannelBusy();
void ShowEquipmentBusy();
void ShowDynamicAddressNotAllowed(const char* name);
void ShowNotWhileConnected();
void ShowNotWhileScanning();
void ShowScanningStopped();
void ShowNotImplemented();
void ShowTimeUpdate();

// ---- Warning boxes (never wait for the operator) ----

void ShowOnlyOneOwnAddress(const char* name);
void ShowMissingOwnAddress();
void ShowMissingNetAddress();
void WarnOtherAddressInUse();
void WarnOwnAddressInUse();
