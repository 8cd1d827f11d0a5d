// Event lines and console messages, byte for byte, with a fixed clock.
#include "core/display/event_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ale/protocol_trace.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/reports.h"
#include "core/display/tcp_echo.h"
#include "core/station_clock.h"
#include "core/transfer/file_transfer.h"
#include "capture.h"

namespace {

StationClock Noon() { return StationClock{0, 56, 34, 12, 17, 12, 2026}; }

class EventLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAleDatabase();
    GetConfig()->freq_display = 0;
    ChannelRecord rec{};
    rec.number = 5;
    rec.permission = 3;
    rec.groups = 1;
    rec.rx_mode = 1;
    rec.rx_frequency = 7100000;
    rec.tx_frequency = 7100000;
    StoreChannelRecord(&rec);
    SelectChannel(5);
    SetUtcTimeSource(Noon);
    SetDisplayModeManual();
  }
  void TearDown() override {
    SetUtcTimeSource(nullptr);
    SetDisplayModeManual();
  }
  CallOrderCapture out_;
};

TEST_F(EventLinesTest, StampedLines) {
  struct Case {
    void (*print)();
    const char* want;
  } cases[] = {
      {[] { ShowCallFailed("K1ABC"); }, "[12:34:56][CHN 05][FAILED  ][K1ABC          ]\n"},
      {[] { ShowUnknownAddressError("XX"); }, "[12:34:56][FAILED  ] - UNKNOWN ADDRESS XX\n"},
      {[] { ShowLinked("K1ABC"); }, "[12:34:56][CHN 05][LINKED  ][K1ABC          ]\n"},
      {[] { ShowAqcLinked("AB"); }, "[12:34:56][CHN 05][AQC LINKED  ][AB    ]\n"},
      {[] { ShowCleared("K1ABC"); }, "[12:34:56][CHN 05][CLEARED ][K1ABC          ]\n"},
      {[] { ShowDbmFail(); }, "[12:34:56][CHN 05][DBM FAIL]\n"},
      {[] { ShowDtmFail(); }, "[12:34:56][CHN 05][DTM FAIL]\n"},
      {[] { ShowTimeOut("K1ABC"); }, "[12:34:56][CHN 05][TIME OUT][K1ABC          ]\n"},
      {[] { ShowPolled("K1ABC"); }, "[12:34:56][CHN 05][POLLED  ][K1ABC          ]\n"},
      {[] { ShowAmbushed("K1ABC"); }, "[12:34:56][CHN 05][AMBUSHED][K1ABC          ]\n"},
      {[] { ShowRespond("K1ABC"); }, "[12:34:56][CHN 05][RESPOND ][K1ABC          ]\n"},
      {[] { ShowMessageSent("K1ABC"); }, "[12:34:56][CHN 05][MSG SENT][K1ABC          ]\n"},
      {[] { ShowNoHandshake(); }, "[12:34:56] * NO HANDSHAKE RECEIVED\n"},
      {[] { ShowCallInProgress(); }, "[12:34:56] * CALL IN PROGRESS ON CHANNEL 5\n"},
      {[] { ShowScanningResumed(); }, "[12:34:56] * SCANNING RESUMED\n"},
      {[] { ShowTwsSounding("K1ABC", 23, 7); },
       "[12:34:56][CHN 05][SND][               ][TWS][K1ABC          ][AL0] BER 23 SN 07\n"},
      {[] { ShowTisSounding("K1ABC", 50, 30); },
       "[12:34:56][CHN 05][SND][               ][TIS][K1ABC          ][AL0] BER  F SN 30\n"},
      {[] { ShowAqcTwsSounding("K1ABC", 3, 12, 4); },
       "[12:34:56][CHN 05][AQC SND][               ][TWS][K1ABC          ][AL0] BER  3 SN 12 "
       "NOISE 04\n"},
      {[] { ShowCallTis("ME", "K1ABC", 49, 12, "HELLO"); },
       "[12:34:56][CHN 05][TO ][ME             ][TIS][K1ABC          ][AL0] BER  - SN 12 "
       "[AMD]HELLO\n"},
      {[] { ShowCallTws("ME", "K1ABC", 20, 9, ""); },
       "[12:34:56][CHN 05][TO ][ME             ][TWS][K1ABC          ][AL0] BER 20 SN 09 \n"},
      {[] { ShowAqcNak("AB"); }, "[12:34:56][CHN 05][NAK][AB    ]\n"},
      {[] { ShowOperatorAck("AB"); }, "[12:34:56][CHN 05][OPERATOR ACK][AB    ]\n"},
      {[] { ShowSendOperatorAckNow("AB"); }, "[12:34:56][CHN 05][SEND OPERATOR ACK NOW][AB    ]\n"},
      {[] { ShowSyntaxError("FOO"); }, "SYNTAX ERROR -FOO-\n"},
      {[] { ShowAmbiguousCommand("DI"); }, "AMBIGUOUS COMMAND -DI-\n"},
      {[] { ShowUnknownOtherAddress("X"); }, "UNKNOWN OTHER ADDRESS -X-\n"},
      {[] { ShowNotEnoughParameters(); }, "NOT ENOUGH PARAMETERS\n"},
      {[] { ShowFileNotFound("A.MAC"); }, " FILE NOT FOUND A.MAC\n"},
      {[] { ShowUnknownNetAddress("N1"); }, "* UNKNOWN NET ADDRESS N1\n"},
      {[] { ShowMyAddress("HOME"); }, "* MY ADDRESS HOME\n"},
      {[] { ShowTimeUpdate(); }, " TIME UPDATE 12-17-2026 12:34:56\n"},
  };
  for (const Case& c : cases) {
    c.print();
    EXPECT_EQ(out_.Take(), c.want);
  }
}

TEST_F(EventLinesTest, OptionsChangeTheLines) {
  EnableBells();
  ShowLinked("K1ABC");
  EXPECT_EQ(out_.Take(), "[12:34:56][CHN 05][LINKED  ][K1ABC          ]\n\a\a\a");
  // The bells are a text of their own, on top of the console.
  EXPECT_EQ(GetConsoleText().substr(0, 3), "\a\a\a");
  DisableBells();

  GetConfig()->display_sounds = 0;
  ShowTwsSounding("K1ABC", 23, 7);
  ShowAqcTisSounding("K1ABC", 23, 7, 1);
  EXPECT_EQ(out_.Take(), "");
  ShowCallTws("ME", "K1ABC", 20, 9, nullptr);  // calls are still shown
  EXPECT_NE(out_.Take(), "");

  GetConfig()->freq_display = 1;
  ShowDbmFail();
  EXPECT_EQ(out_.Take(), "[12:34:56][FRQ 07100000][DBM FAIL]\n");
  EXPECT_STREQ(ChannelTag(5), "FRQ 07100000");
}

TEST_F(EventLinesTest, ReceivedAmds) {
  AmdRecord amd{};
  amd.used = 1;
  amd.crc_status = 0;  // a stored copy
  std::strcpy(amd.sender, "K1ABC");
  std::strcpy(amd.text, "HELLO WORLD");
  amd.channel = 5;
  ShowReceivedAmd(&amd);
  EXPECT_EQ(out_.Take(), "[12:34:56][CHN 05][AMD][K1ABC          ][HELLO WORLD]\n");
  EXPECT_EQ(out_.TakeData(), "[12:34:56]<<[K1ABC]HELLO WORLD\n");
  amd.crc_status = 3;
  ShowReceivedAmd(&amd);
  EXPECT_EQ(out_.Take(), "[12:34:56][CHN 05][AMD][K1ABC          ][HELLO WORLD][CRC BAD]\n");
  EXPECT_EQ(out_.TakeData(), "[12:34:56]<<[K1ABC]HELLO WORLD[CRC BAD]\n");
  ShowReceivedAqcAmd(&amd, 1);
  EXPECT_EQ(out_.Take(), "[12:34:56][CHN 05][AMD][K1ABC ][HELLO WORLD][CRC OK]\n");
  EXPECT_EQ(out_.TakeData(), "HELLO WORLD\n");
  ShowReceivedAqcAmd(&amd, 0);
  EXPECT_EQ(out_.Take(), "[12:34:56][CHN 05][AMD][K1ABC ][HELLO WORLD][NO CRC]\n");

  // A record from a damaged file without its NULs stays inside its fields.
  std::memset(amd.sender, 'S', sizeof amd.sender);
  std::memset(amd.text, 'T', sizeof amd.text);
  ShowReceivedAmd(&amd);
  std::string line = out_.Take();
  EXPECT_NE(line.find("[" + std::string(16, 'S') + "][" + std::string(91, 'T') + "]"),
            std::string::npos);
}

// A received DTM or DBM text waits for its frame's sender, then each line
// typed at the sender is one data-pane line with sender and kind.
TEST_F(EventLinesTest, ReceivedDataTextsShowEachLineWithSenderAndKind) {
  struct Case {
    const char* what;
    const char* kind;
    std::string text;
    std::string shown;
  } cases[] = {
      {"two typed lines", "DTM", "LINE ONE\nLINE TWO\n",
       "[12:34:56]<<[K1ABC][DTM]LINE ONE\n[12:34:56]<<[K1ABC][DTM]LINE TWO\n"},
      {"CR LF, and a text without a line end", "DBM", "FIRST\r\nREST",
       "[12:34:56]<<[K1ABC][DBM]FIRST\n[12:34:56]<<[K1ABC][DBM]REST\n"},
      {"an empty line typed", "DTM", "\n", "[12:34:56]<<[K1ABC][DTM]\n"},
      {"a line longer than one print", "DTM", std::string(5000, 'L'),
       "[12:34:56]<<[K1ABC][DTM]" + std::string(5000, 'L') + "\n"},
  };
  for (const Case& c : cases) {
    QueueReceivedText(c.kind, c.text.data(), c.text.size());
    EXPECT_EQ(out_.TakeData(), "") << c.what << ": not before the sender is known";
    ShowReceivedTexts("K1ABC");
    EXPECT_EQ(out_.TakeData(), c.shown) << c.what;
  }
  ShowReceivedTexts("K1ABC");
  EXPECT_EQ(out_.TakeData(), "") << "shown once";
}

// A received DTM or DBM line was shown but never reached the client of the
// TCP/IP interface, which gets every console line: it gets these too, while
// echo is on.
TEST_F(EventLinesTest, ReceivedDataTextsReachTheTcpClient) {
  std::mutex m;
  std::vector<std::string> sent;
  SetEchoPacingMs(0);
  AttachEchoSender([&](const std::string& text) {
    std::lock_guard<std::mutex> lock(m);
    sent.push_back(text);
    return true;
  });
  const std::string dtm = "LINE ONE\nLINE \x1b[2J TWO\n", dbm = "BLOCK\r\n";
  QueueReceivedText("DTM", dtm.data(), dtm.size());
  QueueReceivedText("DBM", dbm.data(), dbm.size());
  ShowReceivedTexts("K1ABC");
  DisableTcpEcho();
  QueueReceivedText("DTM", dtm.data(), dtm.size());
  ShowReceivedTexts("K1ABC");
  EnableTcpEcho();
  ASSERT_TRUE(WaitEchoDrained(10000));
  DetachEchoSender();
  SetEchoPacingMs(100);
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(sent, (std::vector<std::string>{"[12:34:56]<<[K1ABC][DTM]LINE ONE\n\r",
                                            "[12:34:56]<<[K1ABC][DTM]LINE \\x1B[2J TWO\n\r",
                                            "[12:34:56]<<[K1ABC][DBM]BLOCK\n\r"}));
}

TEST_F(EventLinesTest, LqaRecordOnlyInAutoMode) {
  LqaEntry e{};
  e.measured = MakeLqaWord(20, 15, 2);
  e.measured_age = 3;
  e.reported = MakeLqaWord(49, 49, 7);
  e.reported_age = 0x7FFFFFFF;
  ShowLqaRecord(7, 5, &e);
  SetDisplayModeUpload();
  ShowLqaRecord(7, 5, &e);
  EXPECT_EQ(out_.Take(), "");
  SetDisplayModeAuto();
  ShowLqaRecord(7, 5, &e);
  EXPECT_EQ(out_.Take(), "[ L 07 5 20 15 2 3 49 49 7 2147483647 ]\n");
}

TEST_F(EventLinesTest, WarningBoxesDoNotWait) {
  WarnOwnAddressInUse();
  WarnOtherAddressInUse();
  ShowOnlyOneOwnAddress("HOME2");
  ShowMissingOwnAddress();
  ShowMissingNetAddress();
  std::vector<std::string> want = {"OWN Address In Use", "OTHER Address In Use",
                                   "Only One OWN Address Allowed HOME2", "Missing OWN Address",
                                   "Missing NET Address"};
  EXPECT_EQ(out_.Boxes(), want);
}

}  // namespace

namespace {

// What a linked station sent: a screen clear, a retitle, a bell, the bytes
// 0x01 and 0x08, DEL and a TAB.
const char kHostile[] = "CTRL \x1b[2J \x1b]0;PWNED\x07 \x01\x08\x7f\tEND";

// The one control byte a console line may hold besides TAB, CR and LF: none,
// C1 (also as C2 80 to C2 9F in UTF-8) included. The texts here hold no
// other UTF-8, so every byte from 80 to 9F is one.
std::string RawControlsIn(const std::string& text) {
  std::string found;
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || (c >= 0x7f && c <= 0x9f)) found += std::to_string(c) + " ";
  return found;
}

// A name as a file made elsewhere can hold it, CRC and all: copied into the
// record's field as it is.
template <size_t N>
void PutRawName(char (&field)[N], const char* name) {
  std::memset(field, 0, N);
  std::memcpy(field, name, std::min(std::strlen(name), N - 1));
}

// Text from outside once reached the operator's terminal raw (a DTM line
// cleared the screen and retitled it). Every source shows it through the
// one helper: control characters as \xHH, TAB, CR and LF of a message text
// kept.
TEST_F(EventLinesTest, TextsFromOutsideShowTheirControlCharactersVisibly) {
  const std::string hostile = kHostile;
  struct Row {
    const char* source;
    std::function<void()> show;
    std::string want;  // in the console or data text
  } rows[] = {
      {"DTM line",
       [&] {
         QueueReceivedText("DTM", hostile.data(), hostile.size());
         ShowReceivedTexts("BBB");
       },
       "[12:34:56]<<[BBB][DTM]CTRL \\x1B[2J \\x1B]0;PWNED\\x07 \\x01\\x08\\x7F\tEND\n"},
      {"DBM text of two lines",
       [&] {
         const std::string two = hostile + "\r\nSECOND\x1b\n";
         QueueReceivedText("DBM", two.data(), two.size());
         ShowReceivedTexts("BBB");
       },
       "PWNED\\x07 \\x01\\x08\\x7F\tEND\n[12:34:56]<<[BBB][DBM]SECOND\\x1B\n"},
      {"data pane text", [&] { ShowOutsideText(hostile + "\r\n"); },
       "CTRL \\x1B[2J \\x1B]0;PWNED\\x07 \\x01\\x08\\x7F\tEND\r\n"},
      {"AMD",
       [&] {
         AmdRecord amd{};
         std::strcpy(amd.sender, "BBB");
         std::strcpy(amd.text, "HI\x1b[2J");
         ShowReceivedAmd(&amd);
       },
       "[AMD][BBB            ][HI\\x1B[2J]"},
      {"remote file name",
       [&] {
         const std::string reply = std::string("\x01OK download/x\x1b]0;T\x07.txt") + '\0';
         OnFileTransferMessage(reinterpret_cast<const uint8_t*>(reply.data()), int(reply.size()));
       },
       "[REMOTE][TRANSFER] OK download/x\\x1B]0;T\\x07.txt\n"},
      {"command token (a KORAL client's CMD line)", [&] { ShowSyntaxError("\x1b[2J"); },
       "SYNTAX ERROR -\\x1B[2J-\n"},
      {"file name of a command", [&] { ShowFileNotFound("a\x1b]0;T\x07"); }, " FILE NOT FOUND a\\x1B]0;T\\x07\n"},
      {"CAT emulation text",
       [&] {
         GetConfig()->trace_serial = 1;
         TraceCatRxText("FA\x1b[2J;", 7);
         GetConfig()->trace_serial = 0;
       },
       "CAT EMULATION RX: FA\\x1B[2J;\n"},
      {"invalid net name (a KORAL client's CMDADD NET)",
       [&] {
         const char* names[] = {"N\x1b[2J\x9b" "2J"};
         DefineNet(names, 1);
       },
       "* INVALID NET ADDRESS N\\x1B[2J\\x9B2J\n"},
      {"own and other names of a database file made elsewhere",
       [&] {
         OwnAddressRecord* own = GetOwnAddressRecord(0);
         own->used = 1;
         PutRawName(own->name, "AAA\x1b]0;T\x07");
         OtherAddressRecord* other = GetOtherAddressRecord(1);
         other->used = 1;
         PutRawName(other->name, "BB\xc2\x9b" "2J");
         ShowOwnAddresses();
         const char* args[] = {"OTHER", ""};
         ShowOtherAddresses(args, 1);
       },
       "00 AAA\\x1B]0;T\\x07 "},
      {"C1 controls of a DTM line, raw and in UTF-8",
       [&] {
         const std::string c1 = "A\x9b" "2J\xc2\x9b" "2J\x85Z";
         QueueReceivedText("DTM", c1.data(), c1.size());
         ShowReceivedTexts("BBB");
       },
       "[DTM]A\\x9B2J\\xC2\\x9B2J\\x85Z\n"},
      {"received-word and AMD traces",
       [&] {
         GetConfig()->trace_rx_words = 1;
         GetConfig()->trace_commands = 1;
         TraceRxWord((0x1bu << 14) | (uint32_t('[') << 7) | uint32_t('2'));
         TraceRxAmd("HI\x1b]0;T\x07");
         GetConfig()->trace_rx_words = 0;
         GetConfig()->trace_commands = 0;
       },
       "[AMD  HI\\x1B]0;T\\x07]\n"},
  };
  for (const Row& row : rows) {
    out_.Take();
    out_.TakeData();
    row.show();
    const std::string shown = out_.Take() + out_.TakeData();
    EXPECT_NE(shown.find(row.want), std::string::npos) << row.source << "\n" << shown;
    EXPECT_EQ(RawControlsIn(shown), "") << row.source << "\n" << shown;
  }
}

// A code point as UTF-8 (three bytes: U+0800 to U+FFFF).
std::string Utf8(unsigned cp) {
  return {char(0xE0 | cp >> 12), char(0x80 | (cp >> 6 & 0x3F)), char(0x80 | (cp & 0x3F))};
}

// Bidi embeddings, overrides and isolates and the zero-width characters
// once reached the terminal and the logs as they were, so that a line could
// read otherwise than it was (a name shown backwards, a word hidden): each
// is written \uHHHH on every path, its neighbours stay as they are.
TEST_F(EventLinesTest, BidiAndZeroWidthCharactersAreShownAsEscapes) {
  std::vector<unsigned> hidden;
  for (unsigned cp = 0x200B; cp <= 0x200F; ++cp) hidden.push_back(cp);
  for (unsigned cp = 0x202A; cp <= 0x202E; ++cp) hidden.push_back(cp);
  for (unsigned cp = 0x2066; cp <= 0x2069; ++cp) hidden.push_back(cp);
  hidden.push_back(0xFEFF);
  const unsigned shown_as_is[] = {0x200A, 0x2010, 0x2029, 0x202F, 0x2065, 0x206A, 0xFEFE, 0x20AC};
  const struct {
    const char* path;
    std::function<void(const std::string&)> show;
  } paths[] = {
      {"DTM line",
       [](const std::string& t) {
         QueueReceivedText("DTM", t.data(), t.size());
         ShowReceivedTexts("BBB");
       }},
      {"AMD",
       [](const std::string& t) {
         AmdRecord amd{};
         std::strcpy(amd.sender, "BBB");
         std::snprintf(amd.text, sizeof amd.text, "%s", t.c_str());
         ShowReceivedAmd(&amd);
       }},
      {"data pane text", [](const std::string& t) { ShowOutsideText(t); }},
      {"command token", [](const std::string& t) { ShowSyntaxError(t.c_str()); }},
      {"file name of a command", [](const std::string& t) { ShowFileNotFound(t.c_str()); }},
      {"net name",
       [](const std::string& t) {
         const std::string name = "N" + t;
         const char* names[] = {name.c_str()};
         DefineNet(names, 1);
       }},
  };
  for (const auto& p : paths) {
    for (unsigned cp : hidden) {
      out_.Take();
      out_.TakeData();
      p.show("A" + Utf8(cp) + "Z");
      const std::string shown = out_.Take() + out_.TakeData();
      char want[16];
      std::snprintf(want, sizeof want, "A\\u%04XZ", cp);
      EXPECT_NE(shown.find(want), std::string::npos) << p.path << " U+" << std::hex << cp << "\n" << shown;
      EXPECT_EQ(shown.find(Utf8(cp)), std::string::npos) << p.path << " U+" << std::hex << cp;
    }
    for (unsigned cp : shown_as_is) {
      out_.Take();
      out_.TakeData();
      p.show("A" + Utf8(cp) + "Z");
      const std::string shown = out_.Take() + out_.TakeData();
      EXPECT_NE(shown.find("A" + Utf8(cp) + "Z"), std::string::npos) << p.path << " U+" << std::hex << cp;
    }
  }
}

TEST(EscapeControls, EveryControlCharacterButTheKeptOnes) {
  EXPECT_EQ(EscapeControls(std::string_view("\0\x1f\x20~\x7f", 5)), "\\x00\\x1F ~\\x7F");
  EXPECT_EQ(EscapeControls("a\tb\r\nc\x1b"), "a\\x09b\\x0D\\x0Ac\\x1B");
  EXPECT_EQ(EscapeControls("a\tb\r\nc\x1b", "\t\r\n"), "a\tb\r\nc\\x1B");
}

// The C1 controls reach an 8-bit terminal as raw bytes (0x9B is CSI) and a
// UTF-8 one as C2 80 to C2 9F: both are made visible; every other character
// of UTF-8, and Latin-1 text, stays as it is.
TEST(EscapeControls, C1ControlsInBothFormsButNoOtherCharacter) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"\x80", "\\x80"},
      {"a\x9b" "2Jb", "a\\x9B2Jb"},
      {"\x9f\xa0\xff", "\\x9F\xa0\xff"},                            // Latin-1 from A0 on is text
      {"\xc2\x9b" "2J", "\\xC2\\x9B2J"},                             // CSI in UTF-8
      {"\xc2\x85\xc2\xa0", "\\xC2\\x85\xc2\xa0"},                  // NEL; a no-break space stays
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb"},  // e-acute, euro, radio
      {"\xe2\x82", "\xe2\\x82"},                                     // a cut sequence: its C1 byte shows
      {"\xc2", "\xc2"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.text), c.shown) << c.shown;
  // Characters named as also are written the same way, the others stay.
  EXPECT_EQ(EscapeControls("X][FAKE][\x1b", {}, "[]"), "X\\x5D\\x5BFAKE\\x5D\\x5B\\x1B");
  EXPECT_EQ(EscapeControls("HELLO THERE", {}, "[]"), "HELLO THERE");
}

}  // namespace
