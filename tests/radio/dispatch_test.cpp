// Tuning and the mode cache, keying by CAT and by the PTT port's lines,
// muting, the transmit split and scanning arrangement, reply dispatch with
// Kenwood model detection, and shutdown.
#include <gtest/gtest.h>

#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "radio/radio_reply.h"
#include "radio/radio_shutdown.h"
#include "radio_fixture.h"

namespace {

using Kind = platform::FakeSerialPort::Kind;

// CI-V frame: two FE preamble bytes, the radio's address 48, the controller's E0, command 05 for
// the frequency, then ten BCD digits with the lowest pair first, closed by FD. 7102000 Hz is 00 07
// 10 20 00 read from the top, so it goes out as 00 20 10 07 00.
const Bytes kFreq7102 = B({0xFE, 0xFE, 0x48, 0xE0, 0x05, 0x00, 0x20, 0x10, 0x07, 0x00, 0xFD});
const Bytes kModeUsb = B({0xFE, 0xFE, 0x48, 0xE0, 0x06, 0x01, 0xFD});
const Bytes kModeLsb = B({0xFE, 0xFE, 0x48, 0xE0, 0x06, 0x00, 0xFD});

// Counts the CI-V set-mode frames: byte 4, after the preamble and the two addresses, is the
// command, and 06 sets the mode. The size check keeps shorter writes from being read past their
// end.
int CountModeFrames(const std::vector<Bytes>& writes) {
  int n = 0;
  for (auto& w : writes) n += w.size() > 4 && w[4] == 0x06;
  return n;
}

// ---- Tuning and the mode cache ----

class TuneTest : public RadioTest {
 protected:
  void SetUp() override {
    RadioTest::SetUp();
    InitRadio(6);
  }
};

TEST_F(TuneTest, SameModeIsSentOnceAndForceSendsItAgain) {
  ChannelRecord* a = MakeChannel(1, 7102000, 1);
  ChannelRecord* b = MakeChannel(2, 7102000, 1);
  RadioTuneChannel(a);
  RadioTuneChannel(b);
  RadioTuneChannel(b);
  auto writes = CatWrites();
  // Three tunes make three frequency frames, but the mode goes out with the first alone: 3 + 1 =
  // 4. The cache compares modes, not channels, so going from channel 1 to 2 does not resend it.
  EXPECT_EQ(writes.size(), 4u);
  EXPECT_EQ(CountModeFrames(writes), 1);
  SetForceModeOnTune();
  RadioTuneChannel(b);
  // CatWrites returns the whole log since InitRadio, so 2 is the earlier mode frame plus the
  // forced one. The tune also uses the force flag up.
  EXPECT_EQ(CountModeFrames(CatWrites()), 2);
  EXPECT_FALSE(IsForceModeOnTune());
  EXPECT_EQ(GetCurrentChannel(), 2);
  EXPECT_EQ(GetCommandedRxFrequency(), 7102000u);
}

TEST_F(TuneTest, CacheComparesWithTheModeSentNotTheSlotAsEditedSince) {
  ChannelRecord* a = MakeChannel(1, 7102000, 1);
  ChannelRecord* b = MakeChannel(2, 7102000, 0);
  RadioTuneChannel(a);  // the radio is now in USB
  // The operator edits channel 1 to LSB; the radio is still in USB.
  SetChannelRxMode(1, 0);
  RadioTuneChannel(b);
  auto writes = CatWrites();
  // The writes are frequency, USB, frequency, LSB. Had the cache read channel 1's slot, it would
  // have found LSB there, taken the mode as already set and stopped at three writes. ASSERT,
  // because writes[3] is read next.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[3], kModeLsb);
}

TEST_F(TuneTest, CacheIsClearedByANewRadioSetUpTheEmulationAndThePanel) {
  ChannelRecord* a = MakeChannel(1, 7102000, 1);
  RadioTuneChannel(a);
  RadioSetupPorts();  // a new radio type or port
  RadioTuneChannel(a);
  EXPECT_EQ(CountModeFrames(CatWrites()), 2);

  RadioSetMode(0);  // the emulation puts the radio in LSB
  RadioTuneChannel(a);
  auto writes = CatWrites();
  EXPECT_EQ(writes.back(), kModeUsb) << "USB must go out again after the emulation's LSB";

  ChannelRecord panel = *a;
  panel.number = 0;
  panel.rx_mode = 0;
  RadioTuneChannelNow(&panel);
  size_t before = CatWrites().size();
  RadioTuneChannel(a);
  writes = CatWrites();
  ASSERT_EQ(writes.size(), before + 2);
  EXPECT_EQ(writes.back(), kModeUsb);
}

TEST_F(TuneTest, TuneNowStoresTheScratchChannelAndSendsBoth) {
  ChannelRecord panel{};
  panel.number = 0;
  panel.rx_frequency = 7102000;
  panel.tx_frequency = 7102000;
  panel.rx_mode = 1;
  panel.tx_mode = 1;
  RadioTuneChannelNow(&panel);
  // The same record again must still send frequency and mode, as this call does not skip an
  // unchanged mode the way RadioTuneChannel does: 2 calls x 2 frames = 4 writes.
  RadioTuneChannelNow(&panel);
  auto writes = CatWrites();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0], kFreq7102);
  EXPECT_EQ(writes[1], kModeUsb);
  EXPECT_EQ(GetChannelRecord(0)->rx_frequency, 7102000u);
}

TEST_F(TuneTest, EmulationOnlyReachesTheCivTypesThatTakeIt) {
  RadioSetFrequency(7102000);
  EXPECT_EQ(CatWrites().size(), 1u);
  InitRadio(9);  // IC707: the emulation's requests do nothing
  RadioSetFrequency(7102000);
  RadioSetMode(1);
  EXPECT_TRUE(CatWrites().empty());
}

TEST_F(TuneTest, WholeChannelRadiosGetTheWorkRecordInSlotZero) {
  InitRadio(110);  // PCR1000 takes frequency and mode together
  ChannelRecord* a = MakeChannel(1, 7102000, 1);
  RadioTuneChannel(a);
  // A radio that takes both values at once needs the other half from somewhere, and slot 0 holds
  // it. Setting the mode keeps 7102000 from the tune, and the later frequency change keeps mode 0.
  RadioSetMode(0);
  EXPECT_EQ(GetChannelRecord(0)->rx_frequency, 7102000u);
  EXPECT_EQ(GetChannelRecord(0)->rx_mode, 0u);
  RadioSetFrequency(14100000);
  EXPECT_EQ(GetChannelRecord(0)->rx_frequency, 14100000u);
  EXPECT_EQ(GetChannelRecord(0)->rx_mode, 0u);
}

TEST_F(TuneTest, ScanStepTunesOnlyWhileScanning) {
  MakeChannel(1, 7102000, 1);
  RadioScanStep();
  EXPECT_TRUE(CatWrites().empty());
  EXPECT_FALSE(timer_.Running(EV_RADIO_SCAN_COMMAND_SENT));
  SetScanningActive();
  RadioScanStep();
  EXPECT_TRUE(timer_.Running(EV_RADIO_SCAN_COMMAND_SENT));
  EXPECT_EQ(CatWrites().size(), 2u);
}

// A scan list of one: the step sends the channel's tuning again (the radio
// may have been turned off it by hand), but the radio has not moved.
TEST_F(TuneTest, ScanStepOntoTheChannelItIsOnMovesNothing) {
  ChannelRecord* a = MakeChannel(1, 7102000, 1);
  SetScanningActive();
  // The return value says whether the radio moved, and the command-sent timer is left running
  // after a move alone. The second step onto channel 1 sends again but returns false.
  EXPECT_TRUE(RadioScanStep());
  const size_t first = CatWrites().size();
  EXPECT_FALSE(RadioScanStep());
  EXPECT_FALSE(timer_.Running(EV_RADIO_SCAN_COMMAND_SENT));
  EXPECT_GT(CatWrites().size(), first);
  a->rx_frequency = 7103000;  // the slot edited meanwhile
  // The slot number is unchanged, but its frequency went from 7102000 to 7103000, so the step
  // counts as a move: the tuning is compared, not just the channel number.
  EXPECT_TRUE(RadioScanStep());
  EXPECT_TRUE(timer_.Running(EV_RADIO_SCAN_COMMAND_SENT));
}

TEST_F(TuneTest, TypesWithoutATuneSendNothing) {
  ChannelRecord* a = MakeChannel(1, 7102000, 1);
  for (int t : {54, 56, 58, 60, 131, 132, 159, 0}) {
    InitRadio(t);
    RadioTuneChannel(a);
    RadioTuneChannelNow(a);
    EXPECT_TRUE(CatWrites().empty()) << t;
  }
}

// ---- Keying ----

class KeyingTest : public RadioTest {};

TEST_F(KeyingTest, RtsOnTheCatPortWhenThePortsAreShared) {
  GetConfig()->rts_ptt = 1;
  GetConfig()->dtr_ptt = 0;
  InitRadio(6);
  MakeChannel(1, 7102000, 1);
  SelectChannel(1);
  RadioPttOn();
  EXPECT_TRUE(Cat().Rts());
  EXPECT_EQ(IsTransmitting(), 1);
  EXPECT_EQ(GetStatusBarTexts().tx_rx, "TX");
  EXPECT_TRUE(CatWrites().empty()) << "lines, not CAT";
  RadioPttOff();
  EXPECT_FALSE(Cat().Rts());
  EXPECT_EQ(IsTransmitting(), 0);
  EXPECT_EQ(GetStatusBarTexts().tx_rx, "RX");
}

TEST_F(KeyingTest, DtrOfASeparatePttPort) {
  GetConfig()->rts_ptt = 0;
  GetConfig()->dtr_ptt = 1;
  GetConfig()->dtr_power = 0;
  StorePttPortNumber(2);
  InitRadio(6);
  MakeChannel(1, 7102000, 1);
  SelectChannel(1);
  RadioPttOn();
  EXPECT_TRUE(Ptt().Dtr());
  EXPECT_FALSE(Ptt().Rts());
  EXPECT_FALSE(Cat().Dtr());
  RadioPttOff();
  EXPECT_FALSE(Ptt().Dtr());
}

TEST_F(KeyingTest, SeparatePttPortKeysWhenTheCatPortIsClosed) {
  GetConfig()->rts_ptt = 1;
  StorePttPortNumber(2);
  Cat().SetOpenFails(true);
  InitRadio(6);
  ASSERT_FALSE(Cat().IsOpen());
  MakeChannel(1, 7102000, 1);
  SelectChannel(1);
  RadioPttOn();
  EXPECT_TRUE(Ptt().Rts());
  EXPECT_EQ(IsTransmitting(), 1);
  RadioPttOff();
  EXPECT_FALSE(Ptt().Rts());
}

// Keying by CAT needs the closed port, unlike the separate PTT port above, so IsTransmitting stays
// 0 and the operator is told. The second RadioPttOn must not repeat the notice.
TEST_F(KeyingTest, CatKeyingWithTheCatPortClosedKeysNothingAndSaysSoOnce) {
  GetConfig()->cat_ptt = 1;
  Cat().SetOpenFails(true);
  InitRadio(6);
  MakeChannel(1, 7102000, 1);
  SelectChannel(1);
  RadioPttOn();
  RadioPttOn();
  EXPECT_EQ(IsTransmitting(), 0);
  std::string console = TakeConsoleText();
  const std::string notice =
      "[RADIO: NO TRANSMITTER KEYED (CAT PORT 1 IS CLOSED): THE SOUND GOES TO THE AUDIO OUTPUT ONLY]\n";
  size_t first = console.find(notice);
  ASSERT_NE(first, std::string::npos) << console;
  // The search goes on from the end of the first notice and with its opening words alone, so a
  // second notice is caught whatever reason it gives.
  EXPECT_EQ(console.find("NO TRANSMITTER KEYED", first + notice.size()), std::string::npos);
}

TEST_F(KeyingTest, ReceiveOnlyChannelIsNeverKeyedButAlwaysUnkeyed) {
  GetConfig()->cat_ptt = 1;
  InitRadio(6);
  MakeChannel(1, 7102000, 1, 0, 99, 0);
  SelectChannel(1);
  RadioPttOn();
  RadioPttOnManual();
  EXPECT_TRUE(CatWrites().empty());
  EXPECT_EQ(IsTransmitting(), 0);
  RadioPttOff();
  auto writes = CatWrites();
  // 1C 00 sets the transmitter, 00 for receive and 01 for transmit. Receive is sent though nothing
  // was keyed here, so a refused keying does not block the way back to receive.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], B({0xFE, 0xFE, 0x48, 0xE0, 0x1C, 0x00, 0x00, 0xFD}));
  EXPECT_EQ(GetStatusBarTexts().tx_rx, "RX");
}

TEST_F(KeyingTest, ManualKeyingLeavesTheDataModeForVoice) {
  GetConfig()->cat_ptt = 1;
  InitRadio(20);  // IC746PRO
  MakeChannel(1, 7074000, 22);
  SelectChannel(1);
  NextScanChannel();  // the scan position is channel 1
  RadioPttOnManual();
  RadioPttOffManual();
  // Channel mode 22 is a data mode. Manual keying first sends plain USB (06 01) and then keys;
  // after the release it sends USB once more and 1A 06 01, which switches the data mode back on.
  // The order matters: the key frame follows the mode change, so the voice does not go out in the
  // data mode.
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{
                     "FE FE 66 E0 06 01 FD", "FE FE 66 E0 1C 00 01 FD", "FE FE 66 E0 1C 00 00 FD",
                     "FE FE 66 E0 06 01 FD", "FE FE 66 E0 1A 06 01 FD"}));
}

TEST_F(KeyingTest, ToggleTwiceReturnsToReceive) {
  GetConfig()->rts_ptt = 1;
  InitRadio(6);
  MakeChannel(1, 7102000, 1);
  SelectChannel(1);
  RadioPttToggle();
  EXPECT_EQ(IsTransmitting(), 1);
  RadioPttToggle();
  EXPECT_EQ(IsTransmitting(), 0);
  EXPECT_FALSE(Cat().Rts());
}

TEST_F(KeyingTest, Trp8250KeysByTheCatPortsRts) {
  GetConfig()->cat_ptt = 1;
  InitRadio(124);
  MakeChannel(1, 7102000, 1);
  SelectChannel(1);
  RadioPttOn();
  EXPECT_TRUE(Cat().Rts());
  RadioPttOff();
  EXPECT_FALSE(Cat().Rts());
}

TEST_F(KeyingTest, TransmitSplitOnKeyingOnlyWhenTheTxFrequencyChanged) {
  GetConfig()->cat_ptt = 1;
  InitRadio(19);  // IC746
  MakeChannel(1, 7102000, 1, 7200000, 0);
  SelectChannel(1);
  RadioPttOn();
  RadioPttOff();
  RadioPttOn();
  // First keying: 07 01 selects the second VFO, 05 sets 7.2 MHz, 06 00 sets the transmit mode LSB,
  // 07 00 returns to the first VFO, and then 1C 00 01 keys. The second keying is the last frame
  // alone, because the transmit frequency has not changed since.
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{
                     "FE FE 56 E0 07 01 FD", "FE FE 56 E0 05 00 00 20 07 00 FD",
                     "FE FE 56 E0 06 00 FD", "FE FE 56 E0 07 00 FD", "FE FE 56 E0 1C 00 01 FD",
                     "FE FE 56 E0 1C 00 00 FD", "FE FE 56 E0 1C 00 01 FD"}));
  // The split's waits are queue pauses, spaced from each write as sleeps
  // between the builders were; the unanswered keying commands go by the
  // 50 ms pacing. Nothing sleeps on the keying thread.
  std::vector<uint32_t> gaps;
  auto writes = Cat().EventsOf(platform::FakeSerialPort::Kind::kWrite);
  for (size_t i = 1; i < writes.size(); ++i) gaps.push_back(writes[i].time_ms - writes[i - 1].time_ms);
  // Seven writes leave six gaps: 200 ms after each of the first three split commands, 100 ms
  // between the return to the first VFO and the key frame, then 50 ms before and after the
  // unkeying.
  EXPECT_EQ(gaps, (std::vector<uint32_t>{200, 200, 200, 100, 50, 50}));
  EXPECT_TRUE(sleeps_.empty());
}

// ---- Muting ----

class MutingTest : public RadioTest {};

TEST_F(MutingTest, LinesOfTheSeparatePttPort) {
  GetConfig()->rts_mute = 1;
  GetConfig()->dtr_mute = 1;
  StorePttPortNumber(2);
  InitRadio(6);
  RadioMute();
  EXPECT_EQ(IsReceiverMutingEnabled(), 1);
  EXPECT_TRUE(Ptt().Rts());
  EXPECT_TRUE(Ptt().Dtr());
  // The operator's muting is on, so the link state drives RTS: a link lowers it to let the
  // receiver be heard, and scanning raises it again. Without RadioMute, as in the next test, the
  // same calls leave the radio alone.
  RadioLinkUnmute();
  EXPECT_FALSE(Ptt().Rts());
  EXPECT_EQ(IsRadioLinked(), 1);
  RadioScanMute();
  EXPECT_TRUE(Ptt().Rts());
  EXPECT_EQ(IsRadioLinked(), 0);
}

TEST_F(MutingTest, WithoutOperatorMutingLinkChangesOnlyMoveTheFlag) {
  GetConfig()->cat_mute = 1;
  InitRadio(30);
  RadioLinkUnmute();
  RadioScanMute();
  EXPECT_TRUE(CatWrites().empty());
}

TEST_F(MutingTest, VolumeIsRememberedWhileMutedAndUnmuteRestoresTheConfiguredLevel) {
  GetConfig()->cat_mute = 1;
  GetConfig()->muted_audio_level = 3;
  GetConfig()->unmuted_audio_level = 99;
  InitRadio(30);
  RadioSetVolume(200);
  RadioMute();
  RadioSetVolume(150);
  RadioUnmute();
  // Levels are four BCD digits, 200 as 02 00. The 150 set while muted sends nothing, and the
  // unmute sends the configured 99 rather than 200 or 150.
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{"FE FE 70 E0 14 01 02 00 FD", "FE FE 70 E0 14 01 00 03 FD",
                                           "FE FE 70 E0 14 01 00 99 FD"}));
  EXPECT_EQ(RadioResetVolume(), 99);
}

TEST_F(MutingTest, ToggleSaysWhatItDid) {
  InitRadio(30);
  RadioMuteToggle();
  RadioMuteToggle();
  std::string console = TakeConsoleText();
  size_t enabled = console.find("][RADIO: RECEIVER MUTING ENABLED]\n");
  size_t disabled = console.find("][RADIO: RECEIVER MUTING DISABLED]\n");
  ASSERT_NE(enabled, std::string::npos);
  ASSERT_NE(disabled, std::string::npos);
  EXPECT_LT(disabled, enabled) << "newest text in front";
}

TEST_F(MutingTest, LineMutingNeedsAnOpenCatPort) {
  GetConfig()->rts_mute = 1;
  Cat().SetOpenFails(true);
  InitRadio(6);
  RadioMute();
  EXPECT_EQ(IsReceiverMutingEnabled(), 0);
}

// ---- Scanning arrangement ----

TEST_F(RadioTest, ScanStartAndStopOfTheSplitIcoms) {
  InitRadio(31);  // IC7200: no split on, but split off
  RadioScanStart();
  EXPECT_TRUE(CatWrites().empty());
  RadioScanStop();
  auto writes = CatWrites();
  // Command 0F with 00 turns split off. It goes out on stopping even though starting sent no frame
  // to turn split on.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(Hex(writes[0]), "FE FE 76 E0 0F 00 FD");
}

// ---- Reply dispatch and Kenwood detection ----

struct KenwoodCase {
  const char* answer;
  int model;
  std::vector<const char*> lines;  // in the order printed
  size_t pauses;
};

class KenwoodIdTest : public RadioTest, public ::testing::WithParamInterface<KenwoodCase> {};

TEST_P(KenwoodIdTest, AnswerNamesTheModel) {
  const KenwoodCase& c = GetParam();
  InitRadio(53);
  Cat().QueueInput(T(c.answer));
  SerialPollPorts();
  EXPECT_EQ(GetKenwoodModelId(), c.model);
  EXPECT_EQ(CatPauses(200), c.pauses);
  EXPECT_TRUE(sleeps_.empty());
  std::string console = TakeConsoleText();
  size_t at = std::string::npos;  // newest in front: walk backwards
  for (const char* line : c.lines) {
    // rfind gives the last match that starts at or before the given position. The first line
    // printed lies farthest back, and each later one must be found nearer the front, which proves
    // the printing order.
    size_t found = console.rfind(std::string("[Radio Setup: ") + line + "]\n", at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << console;
    at = found;
  }
}

// ID007; carries an unknown number and ID; carries none, so the request to report the ID is listed
// for the first alone. Both end as model 21 with the same 13 pauses as a real ID021; answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, KenwoodIdTest,
    ::testing::Values(
        KenwoodCase{"ID019;", 19, {"Kenwood TS-2000 series detected and initialized"}, 12},
        KenwoodCase{"ID015;", 15, {"Kenwood TS-870S detected and initialized"}, 13},
        KenwoodCase{"ID010;", 10, {"Kenwood TS-450S detected and initialized"}, 5},
        KenwoodCase{"ID005;", 5, {"Kenwood R-5000 detected and initialized"}, 3},
        KenwoodCase{"ID021;", 21, {"Kenwood TS-590 series detected and initialized"}, 13},
        KenwoodCase{"ID007;", 21,
                    {"UNKNOWN Kenwood radio type detected",
                     "Please report the new Kenwood radio type and ID for future addition",
                     "UNKNOWN Kenwood radio initialized as TS-590"},
                    13},
        KenwoodCase{"ID;", 21,
                    {"UNKNOWN Kenwood radio type detected",
                     "UNKNOWN Kenwood radio initialized as TS-590"},
                    13}),
    [](const auto& info) {
      std::string s = info.param.answer;
      std::string out;
      // Test names in googletest are built from letters, digits and underscores, so ID019; becomes
      // ID019_. The cast keeps isalnum defined for negative char values.
      for (char ch : s) out += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return out;
    });

TEST_F(RadioTest, IdentificationTwiceSendsTheModelsCommandsTwice) {
  InitRadio(57);
  Cat().QueueInput(T("ID009;ID009;"));
  SerialPollPorts();
  EXPECT_EQ(GetKenwoodModelId(), 9);
  // Both answers arrive in one input and are handled in turn. The repeat is not skipped: 8 pauses
  // are 4 for each.
  EXPECT_EQ(CatPauses(200), 8u);
}

TEST_F(RadioTest, AnIdLineOnAnotherTypeGoesToItsParser) {
  InitRadio(6);
  SetCatTerminators(';', ';');
  Cat().QueueInput(T("ID019;"));
  SerialPollPorts();
  EXPECT_NE(GetKenwoodModelId(), 19);
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_EQ(CatPauses(200), 0u);
}

TEST_F(RadioTest, MicomInformationIsShownOncePerSetUp) {
  InitRadio(61);
  Bytes frame(80, 'A');
  const uint8_t head[] = {0x24, 0xCD, 0x81, 0x20, 0x00, 0x00, 0x00, 0xC8};
  std::copy(head, head + 8, frame.begin());
  frame.back() = 0x03;
  Cat().QueueInput(frame);
  Cat().QueueInput(frame);
  SerialPollPorts();
  std::string console = TakeConsoleText();
  size_t n = 0;
  for (size_t at = console.find("MICOM Serial Number"); at != std::string::npos;
       at = console.find("MICOM Serial Number", at + 1)) {
    ++n;
  }
  EXPECT_EQ(n, 1u);
  EXPECT_NE(console.find("[MICOM CH SW Ver: = AAAAA ]\n"), std::string::npos) << console;
  // A short frame never shows bytes beyond its end.
  Bytes card = B({0x24, 0x2A, 0x81, 0x1E, 'X', 0x03});
  // One data byte, X, then the closing 03. The field is filled out with blanks instead of reading
  // on, and the 03 itself appears as the four characters \x03.
  Cat().QueueInput(card);
  SerialPollPorts();
  console = TakeConsoleText();
  // ... and the radio's control bytes are shown made visible.
  EXPECT_NE(console.find("[MICOM Radio Card: = X\\x03       ]\n"), std::string::npos) << console;
}

// ---- Shutdown ----

struct ShutdownCase {
  int type;
  std::vector<const char*> frames;
  size_t pauses;  // 200 ms waits, queued between (or after) the frames
};

class ShutdownTest : public RadioTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(ShutdownTest, HandsTheRadioBackThenDropsTheMuteLines) {
  const ShutdownCase& c = GetParam();
  GetConfig()->unmuted_audio_level = 25;
  GetConfig()->rts_mute = 1;
  InitRadio(c.type);
  // Raised by hand rather than through RadioMute, so the log holds just the frames of the shutdown
  // itself.
  Cat().SetRts(true);
  RadioShutdown();
  EXPECT_EQ(HexWrites(), std::vector<std::string>(c.frames.begin(), c.frames.end()));
  EXPECT_EQ(CatPauses(200), c.pauses);
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_FALSE(Cat().Rts());
}

// The level 25 is 00 25 in the CI-V frames and the digits 0025 in the last Kenwood command. Type
// 27 has a pause after its one frame, and type 11 sends nothing but must still drop RTS.
INSTANTIATE_TEST_SUITE_P(
    Models, ShutdownTest,
    ::testing::Values(
        ShutdownCase{5, {"FE FE 68 E0 0F 00 FD", "FE FE 68 E0 14 01 00 25 FD"}, 1},
        ShutdownCase{6, {"FE FE 48 E0 0F 00 FD"}, 0},
        ShutdownCase{27, {"FE FE 2C E0 0F 00 FD"}, 1},
        ShutdownCase{158, {"FE FE 1B E0 14 01 00 25 FD"}, 0},
        ShutdownCase{11, {}, 0},
        // FR0; FT0; and the un-muted level, spaced by queue pauses.
        ShutdownCase{53, {"46 52 30 3B", "46 54 30 3B", "41 47 30 30 32 35 3B"}, 2}),
    [](const auto& info) { return "Type" + std::to_string(info.param.type); });

}  // namespace
