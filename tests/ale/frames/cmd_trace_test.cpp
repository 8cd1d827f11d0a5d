// The CMD decoder, the command capture and the protocol trace's console
// lines, seen from the outside: words in, states and console text out.
#include <gtest/gtest.h>

#include "core/display/display.h"
#include "frames_fixture.h"

namespace {

using Words = std::vector<uint32_t>;

class CmdDecoder : public FramesTest {
 protected:
  static int Decode(uint32_t word) {
    RxWordRecord r{};
    r.word = word;
    return CommandWordDecoder::OnCommandWord(r);
  }
  // The description printed for a captured message.
  static std::string Describe(const Words& words) {
    ClearCommandCapture();
    for (uint32_t w : words) CommandWordDecoder::CaptureWord(w);
    return CommandWordDecoder::DescribeCapture();
  }
};

TEST_F(CmdDecoder, FirstCharacterChoosesTheCommand) {
  EXPECT_EQ(Decode(W(kPreambleCmd, "HEL")), kRxMessageText);
  EXPECT_EQ(GetCommandKind(), kCommandText);
  EXPECT_EQ(Decode(MakeWord(kPreambleCmd, 0, 5, 6)), kRxMessageText);  // QAMD
  EXPECT_EQ(Decode(MakeWord(kPreambleCmd, 'd', 0, 1)), kRxDataBlock);
  EXPECT_EQ(GetCommandKind(), kCommandDtm);
  EXPECT_EQ(Decode(MakeWord(kPreambleCmd, 'm', 'e', 0)), kRxCommand);
  EXPECT_EQ(GetCommandKind(), kCommandDtm);  // an unknown 'm' command leaves it
  EXPECT_EQ(Decode(LqaCommandWord(1, 5, 5, 1)), kRxCommand);
  EXPECT_EQ(GetRxLqaWord(), LqaCommandWord(1, 5, 5, 1));
  EXPECT_EQ(Decode(W(kPreambleData, "ABC")), kRxIdle);  // not a CMD word
  EXPECT_EQ(Decode(MakeWord(kPreambleCmd, 't', 'w', 34)), kRxCommand);
  EXPECT_TRUE(IsCallSlotWidthSet());
  EXPECT_EQ(GetCallSlotWidthTw(), 18u);
}

TEST_F(CmdDecoder, CaptureIsOffWithoutTraceCommands) {
  DisableTraceCommands();
  ClearCommandCapture();
  CommandWordDecoder::CaptureWord(W(kPreambleCmd, "HEL"));
  EXPECT_EQ(GetCaptureCount(), 0);
}

TEST_F(CmdDecoder, Descriptions) {
  EnableTraceCommands();
  EXPECT_EQ(Describe({0xD85FFFu}),
            "LQA KA1 = NO RESPONSE REQUIRED,MULTIPATH = UNKNOWN,SINAD = UNKNOWN,BER = UNKNOWN");
  EXPECT_EQ(Describe({0xD84000u | 1u << 13 | 2u << 10 | 12u << 5 | 30u}),
            "LQA KA1 = RESPONSE REQUIRED,MULTIPATH = 2 MS,SINAD = 12 dB,BER = >= 0.3");
  EXPECT_EQ(Describe({MakeWord(kPreambleCmd, 'd', 0, 0) | 352u, W(kPreambleData, "ABC")}),
            "DTM KD1=0,KD2=0,KD3=0,KD4=0 ARQ RESERVED DC=160 \"ABC\"");
  EXPECT_EQ(Describe({0xDE0000u | 0x1234u}), "CRC 1234");
  EXPECT_EQ(Describe({MakeWord(kPreambleCmd, 't', 'q', 0)}), "QUIET CONTACT ");
  EXPECT_EQ(Describe({MakeWord(kPreambleCmd, 'm', 'n', 2)}), "MODEM NEGOTIATION SERIAL-TONE HF MIL-STD-188-110\n");
  EXPECT_STREQ(CommandWordDecoder::ModemName(32 + 16 + 8 + 6), "STANAG 4529 4800 BPS LONG INTERLEAVE");
  EXPECT_STREQ(CommandWordDecoder::ModemName(32), "STANAG 4285 75 BPS SHORT INTERLEAVE");
  EXPECT_STREQ(CommandWordDecoder::ModemName(39), "RESERVED");
}

TEST_F(CmdDecoder, CaptureKeepsTheFirst299AndTheLast) {
  EnableTraceCommands();
  ClearCommandCapture();
  CommandWordDecoder::CaptureWord(MakeWord(kPreambleCmd, 'd', 0, 0));
  for (uint32_t i = 1; i <= 300; ++i) CommandWordDecoder::CaptureWord(i);
  EXPECT_EQ(GetCaptureCount(), kCaptureWords);
  EXPECT_EQ(GetCapturedWord(298), 298u);
  EXPECT_EQ(GetCapturedWord(299), 300u);
}

// A frame fed in as words with the traces on prints the operator's lines.
TEST_F(CmdDecoder, TracedFrameOnTheConsole) {
  EnableTraceRxWords();
  EnableTraceEvents();
  EnableTraceCommands();
  uint32_t out[4];
  CrcReset();
  PutAmdText("HI", out);
  PutCrcWord(out + 1);
  const uint32_t crc = out[1] & 0xFFFFFF;
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), out[0] & 0xFFFFFF, crc, W(kPreambleTis, "XYZ")});
  std::string console;
  for (const auto& line : front_.Lines()) {
    // The link state machine traces the events it is handed; not ours here.
    if (line.rfind("Link SM Event = ", 0) == 0 || line.rfind("State = ", 0) == 0) continue;
    console += line;
  }
  char crc_line[32];
  snprintf(crc_line, sizeof crc_line, "[CMD CRC %.4X]\n", crc & 0xFFFF);
  char crc_word[32];
  snprintf(crc_word, sizeof crc_word, "[CMD %.2X %.2X %.2X]\n", (crc >> 14) & 0x7F, (crc >> 7) & 0x7F, crc & 0x7F);
  const std::string expected = std::string("[TO  ABC]\n") +  // first word
                               "[TO  ABC]\n" +                 // second word
                               "[TO  ABC]\n" +                 // first address assembled
                               "[AMD HI ]\n" +                 // the AMD word
                               "[TO  ABC]\n" +                 // second address, at the CMD
                               crc_word +                      // the CRC word: ends the text
                               "[[CMD AMD] HI  ]\n" + "[AMD  HI ]\n" + "[TIS XYZ]\n" + crc_line + "[TIS XYZ]\n" +
                               "[END OF FRAME]\n";
  ASSERT_GE(console.size(), expected.size());
  EXPECT_EQ(console.substr(0, expected.size()), expected);
  // Then the received message itself, with its CRC verdict.
  EXPECT_NE(console.find("[AMD][XYZ            ][HI ][CRC OK]\n", expected.size()), std::string::npos);
  EXPECT_EQ(GetRxCrcResult(), kRxCrcGood);
}

TEST_F(CmdDecoder, TransmitTraceShowsTheFrame) {
  EnableTraceTxWords();
  DisableLqa();
  SetScanCallLength(0);
  SetCallAddress("XYZ");
  SetFrameOwnAddress("ABC");
  ComposeFixedScanCall();
  std::string console;
  for (const auto& line : front_.Lines()) console += line;
  EXPECT_EQ(console, "[TX START]\n[TO  XYZ]\n[TO  XYZ]\n[TIS ABC]\n[TX END]\n");
}

}  // namespace
