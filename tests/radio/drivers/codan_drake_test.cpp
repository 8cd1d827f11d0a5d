// CODAN, RF-350ALK, Drake R8, WJ-8711 and RF3200: builders and the operations
// that use them.
#include "driver_cases.h"
#include "radio/drivers/other/codan_rf350alk_drake.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"

namespace {

// CODAN frequencies are whole kHz in at least four digits: 14070150 gives 14070, the rest being
// cut, and 500000 gives 0500. USB and AM have words of their own; the other modes tried, 22
// included, go out as lsb.
const ByteCase kCodanCases[] = {
    {"Frequency", 2,
     [](DriverTest&) { for (uint32_t f : {7100000u, 14070150u, 500000u, 7102000u}) CodanSetFrequency(f); },
     {"freq 7100\r", "freq 14070\r", "freq 0500\r", "freq 7102\r"}},
    // Five digits of kHz hold no more than 99,999 kHz.
    {"FrequencyClampedToFiveDigits", 2, [](DriverTest&) { CodanSetFrequency(150000000); }, {"freq 99999\r"}},
    {"ModeTable", 2, [](DriverTest&) { for (uint32_t m : {1u, 5u, 0u, 2u, 15u, 22u}) CodanSetMode(m); },
     {"mode usb\r", "mode am\r", "mode lsb\r", "mode lsb\r", "mode lsb\r", "mode lsb\r"}},
    {"Tune", 2, [](DriverTest& t) { RadioTuneChannel(t.Channel(7102000, 1)); }, {"freq 7102\r", "mode usb\r"}},
    {"KeyAndUnkey", 2, [](DriverTest& t) { t.TuneFirst(); RadioPttOn(); RadioPttOff(); }, {"ptt on voice\r", "ptt off\r"}},
    {"MuteAndUnmute", 2, [](DriverTest&) { RadioMute(); RadioUnmute(); }, {"mute selcall\r", "mute off\r"}},
    {"Vocabulary", 2,
     [](DriverTest&) { CodanMuteVoice(); CodanSoundOn(); CodanSoundOff(); CodanSoundNow(); CodanSound(); },
     {"mute voice\r", "sound on\r", "sound off\r", "sound now\r", "sound\r"}},
};
INSTANTIATE_TEST_SUITE_P(Codan, DriverBytes, ::testing::ValuesIn(kCodanCases), CaseName);

// The frequency is seven digits of 10 Hz, 14070150 as 1407015, and is raised to 10 kHz at the
// bottom, so 5000 and 0 both give F0001000. Memory 0 is raised to 1, and 100 takes a third digit.
// Keying sends its letter with a line feed and then bare; unkeying sends it bare both times.
const ByteCase kRf350AlkCases[] = {
    {"Frequency", 97,
     [](DriverTest&) { for (uint32_t f : {14070150u, 7100000u, 5000u, 0u}) Rf350AlkSetFrequency(f); },
     {"F1407015\n", "F0710000\n", "F0001000\n", "F0001000\n"}},
    {"ModeTable", 97,
     [](DriverTest&) { for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 15u, 22u}) Rf350AlkSetMode(m); },
     {"M2\n", "M1\n", "M4\n", "M2\n", "M2\n", "M3\n", "M2\n", "M6\n", "M2\n"}},
    {"Memory", 97, [](DriverTest&) { for (int32_t n : {0, 7, 42, 100}) Rf350AlkSelectMemory(n); },
     {"C01\n", "C07\n", "C42\n", "C100\n"}},
    {"Letters", 97,
     [](DriverTest&) {
       // Mind the sense of the digits: mute is 0 and unmute is 1, while the bypass is 1 for on and
       // 0 for off.
       Rf350AlkMute(); Rf350AlkUnmute(); Rf350AlkBypassOn(); Rf350AlkBypassOff(); Rf350AlkSendApos1();
       Rf350AlkSendApos0(); Rf350AlkSendQuote1(); Rf350AlkSendQuote0(); Rf350AlkQuery(); Rf350AlkSendR1();
       Rf350AlkSendR0();
     },
     {"(0\n", "(1\n", ",1\n", ",0\n", "'1\n", "'0\n", "\"1\n", "\"0\n", "?\n", "R1\n", "R0\n"}},
    {"KeyAndUnkey", 97, [](DriverTest&) { Rf350AlkPttOn(); Rf350AlkPttOff(); }, {"K\n", "K", "U", "U"}},
    // The reply parser leaves the queue alone: the pacing timer moves it.
    {"RepliesDoNotAdvance", 97,
     [](DriverTest& t) { Rf350AlkMute(); Rf350AlkUnmute(); t.Reply("OK\n"); EXPECT_EQ(t.WrittenNow(), 1u); },
     {"(0\n", "(1\n"}},
};
INSTANTIATE_TEST_SUITE_P(Rf350Alk, DriverBytes, ::testing::ValuesIn(kRf350AlkCases), CaseName);

// The Drake frequency is held between 0.1 and 30 MHz: 5000 goes out as 0.10000 and 40000000 as
// 30.00000. The RF3200 is tuned by memory, so its tune sends the channel's number and no
// frequency; memory 0 becomes 01.
const ByteCase kReceiverCases[] = {
    {"DrakeFrequency", 127,
     [](DriverTest&) { for (uint32_t f : {7100000u, 7102000u, 40000000u, 5000u}) DrakeR8SetFrequency(f); },
     {"F 7.10000\r", "F 7.10200\r", "F 30.00000\r", "F 0.10000\r"}},
    {"DrakeModeTable", 128,
     [](DriverTest&) { for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 15u, 22u}) DrakeR8SetMode(m); },
     {"M2\r", "M1\r", "M4\r", "M5\r", "M1\r", "M6\r", "M3\r", "M1\r", "M1\r"}},
    // The mode goes out only when it changes; the first channel always sets it,
    // LSB (code 0) included.
    {"DrakeChannelSendsTheModeOnChange", 129,
     [](DriverTest& t) {
       // Clears the remembered mode, so the first LSB channel sends M2 whatever ran before. The
       // repeat sends the frequency alone, and the change to mode 5 sends M6.
       DrakeR8ForgetMode();
       ChannelRecord* lsb = t.Channel(7102000, 0);
       DrakeR8SetChannel(lsb);
       DrakeR8SetChannel(lsb);
       DrakeR8SetChannel(t.Channel(14070150, 5));
     },
     {"F 7.10200\r", "M2\r", "F 7.10200\r", "F 14.07015\r", "M6\r"}},
    // As the station does it: set-up, then the first channel, an LSB one.
    {"DrakeFirstTuneAfterSetUpSendsLsb", 129, [](DriverTest& t) { RadioTuneChannel(t.Channel(7102000, 0)); },
     {"F 7.10200\r", "M2\r"}},
    {"WjFrequencyAndMode", 93,
     [](DriverTest&) {
       Wj8711SetFrequency(14070150);
       // No mode is remembered here: 15 and 22 both map to DET 5, and it goes out twice in a row.
       for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 15u, 22u}) Wj8711SetMode(m);
     },
     {"FRQ 14.070150\n", "DET 5\n", "DET 4\n", "DET 3\n", "DET 2\n", "DET 2\n", "DET 1\n", "DET 4\n", "DET 5\n",
      "DET 5\n"}},
    {"WjTune", 94, [](DriverTest& t) { RadioTuneChannel(t.Channel(7102000, 1)); }, {"FRQ 7.102000\n", "DET 4\n"}},
    {"Rf3200Memory", 165, [](DriverTest&) { for (int32_t n : {5, 12, 0, 100}) Rf3200SelectMemory(n); },
     {"CH 05\r", "CH 12\r", "CH 01\r", "CH 100\r"}},
    {"Rf3200TuneRecallsTheChannelsMemory", 165, [](DriverTest& t) { RadioTuneChannel(t.Channel(7102000, 1)); },
     {"CH 01\r"}},
};
INSTANTIATE_TEST_SUITE_P(Receivers, DriverBytes, ::testing::ValuesIn(kReceiverCases), CaseName);

// The keep-alive letter repeats every 3 s and follows the keying.
TEST_F(DriverTest, Rf350AlkRepeatsItsKeyingLetterEveryThreeSeconds) {
  SetUpModel(97);
  TuneFirst();
  // Timer starts up to here belong to the set-up and the first tune and are left out of the count.
  const size_t before = timer_.Starts().size();
  // In receive the tick sends U; after the keying below the same call sends K, so the letter
  // follows the transmit state.
  RadioTick();
  timer_.Advance(100);
  RadioPttOn();
  RadioTick();
  // The split and the keying each take the filter bypass off first.
  EXPECT_EQ(TextWrites(), (std::vector<std::string>{"U", ",0\n", ",0\n", "K\n", "K", "K"}));
  const auto starts = timer_.Starts();
  size_t polls = 0;
  for (size_t i = before; i < starts.size(); ++i) {
    // A true comparison adds 1, so this counts the starts of that one timer with a 3000 ms period.
    polls += starts[i].first == EV_RADIO_TX_POLL_TIMER && starts[i].second == 3000;
  }
  // One start comes from each of the two ticks and one from RadioPttOn, which sends the first bare
  // K itself.
  EXPECT_EQ(polls, 3u);
}

}  // namespace
