// STX-addressed radios (T4150/T4180, LCR2000, R3030 with one to three STX
// bytes, R2411U): builders and the operations that use them.
#include "driver_cases.h"
#include "radio/drivers/other/stx_ascii.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "radio/radio_shutdown.h"

namespace {

std::string Stx(const std::string& body, int n = 1) { return std::string(n, '\x02') + body + "\r"; }

const ByteCase kT4150Cases[] = {
    {"FrequencyLimitedTo10kHzTo30MHz", 161,
     [](DriverTest&) { for (uint32_t f : {7100000u, 5000u, 45000000u}) T4150SetFrequency(f); },
     {Stx("001F07100000"), Stx("001F00010000"), Stx("001F30000000")}},
    {"ReceiverModes", 161,
     [](DriverTest&) { for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 15u, 22u}) T4150SetMode(m); },
     {Stx("001ML"), Stx("001MU"), Stx("001MC"), Stx("001MF"), Stx("001MF"), Stx("001MA"), Stx("001ML"),
      Stx("001ML"), Stx("001MI"), Stx("001ML")}},
    // No letter for the data modes: nothing rather than an empty mode.
    {"TransmitterModes", 162,
     [](DriverTest&) { for (uint32_t m : {6u, 15u, 1u, 21u, 22u, 9u}) T4150SetTxMode(m); },
     {Stx("100MFS"), Stx("100MI"), Stx("100MU")}},
    {"Units", 161,
     [](DriverTest&) {
       T4150SetTxFrequency(7102000); T4150SetPaFrequency(14070150); T4150PttOn(); T4150PttOff();
       T4150PaPttOn(); T4150PaPttOff(); T4150SetPwr(1); T4150SetPap(1); T4150SetAtnp(3.5f);
     },
     {Stx("100F07102000"), Stx("123PAF14070150"), Stx("100T1"), Stx("100T0"), Stx("123PT1"), Stx("123PT0"),
      Stx("123PWR1"), Stx("123PAP1"), Stx("123ATNP3.50")}},
    // 40 is the gain's centre; levels above 255 are held there.
    {"RxGain", 161,
     [](DriverTest&) { for (int32_t l : {25, 40, 45, 100, 0, 39, 1, 255, 999, -3}) T4150SetRxGain(l); },
     {Stx("001GA-15"), Stx("001GA+ 0"), Stx("001GA+ 5"), Stx("001GA+60"), Stx("001GA-39"), Stx("001GA-1"),
      Stx("001GA-39"), Stx("001GA+215"), Stx("001GA+215"), Stx("001GA-39")}},
    {"Bandwidths", 161,
     [](DriverTest&) {
       for (double w : {2650.0, 50.0, 14001.0, 150.0, 3501.0, 4001.0, 11000.0}) T4150SetRxBandwidth(w);
       for (int32_t w : {2650, 90, 20000, 101, 651, 701, 3600}) T4150SetTxBandwidth(w);
     },
     {Stx("001W270"), Stx("001W10"), Stx("001W1600"), Stx("001W20"), Stx("001W400"), Stx("001W500"),
      Stx("001W1200"), Stx("100W2700"), Stx("100W100"), Stx("100W16000"), Stx("100W150"), Stx("100W700"),
      Stx("100W800"), Stx("100W4000")}},
    {"Vocabulary", 161,
     [](DriverTest&) {
       T4150SendG040(); T4150SendG000(); for (int32_t a : {0, 1, 3, 7}) T4150SetA1Y(a);
       T4150SetVolume(200); T4150SendTxto0(); T4150SendIs0(); T4150SendIs1(); T4150SendVox0();
     },
     {Stx("001G040"), Stx("001G000"), Stx("001A1 Y400 AT030"), Stx("001A1 Y300 AT030"),
      Stx("001A1 Y030 AT030"), Stx("001A1 Y200 AT030"), Stx("001GA-39"), Stx("100TXTO0"), Stx("100IS0"),
      Stx("100IS1"), Stx("100VOX0")}},
    {"Tune", 161, [](DriverTest& t) { RadioTuneChannel(t.Channel(7102000, 1)); },
     {Stx("001F07102000"), Stx("001MU")}},
    // The panel: receiver, amplifier at the transmit frequency, transmitter.
    {"PanelTune", 162, [](DriverTest& t) { RadioTuneChannelNow(t.Channel(7102000, 1, 7300000)); },
     {Stx("001F07102000"), Stx("001MU"), Stx("123PAF07300000"), Stx("100F07102000"), Stx("100MU")}},
    {"KeyAmplifierFirstUnkeyItLast", 161,
     [](DriverTest& t) { t.TuneFirst(); RadioPttOn(); RadioPttOff(); },
     {Stx("100F07102000"), Stx("100MU"), Stx("123PT1"), Stx("100T1"), Stx("100T0"), Stx("123PT0")}},
    {"Shutdown", 161, [](DriverTest&) { RadioShutdown(); },
     {Stx("001GA-15"), Stx("100X0"), Stx("001X0"), Stx("100BS0")}},
};
INSTANTIATE_TEST_SUITE_P(T4150, DriverBytes, ::testing::ValuesIn(kT4150Cases), CaseName);

const ByteCase kStxReceiverCases[] = {
    {"Lcr2000", 87,
     [](DriverTest&) {
       Lcr2000SetFrequency(7100000); Lcr2000SetMode(15); Lcr2000SetVolume(7); Lcr2000SetRxGain(45);
       Lcr2000SetBandwidth(2650); Lcr2000SendG040(); Lcr2000SendG000(); Lcr2000SetA1Y(1); Lcr2000Init();
       Lcr2000Shutdown();
     },
     {Stx("001F07100000"), Stx("001MI"), Stx("001GA-39"), Stx("001GA+ 5"), Stx("001W270"), Stx("001G040"),
      Stx("001G000"), Stx("001A1 Y300 AT030"), Stx("001X1"), Stx("001X0")}},
    {"R3030OneStx", 112,
     [](DriverTest&) {
       R3030Stx1SetFrequency(7100000); R3030Stx1SetMode(15); R3030Stx1SetBandwidth(); R3030Stx1SendG000();
       R3030Stx1SendG040(); R3030Stx1SendA1(3); R3030Stx1Init(); R3030Stx1Shutdown();
     },
     {Stx("01F07100000"), Stx("01ML"), Stx("01W3"), Stx("01G000"), Stx("01G040"), Stx("01A1"), Stx("01X1"),
      Stx("01X0")}},
    {"R3030TwoStx", 113, [](DriverTest&) { R3030Stx2SetMode(5); R3030Stx2Init(); },
     {Stx("01MA", 2), Stx("01X1", 2)}},
    {"R3030ThreeStx", 114, [](DriverTest&) { R3030Stx3SetMode(1); R3030Stx3RemoteOff(); },
     {Stx("01MU", 3), Stx("01X0", 3)}},
    {"R3030Widths", 112,
     [](DriverTest&) {
       for (double w : {2700.0, 8000.0, 500.0, 501.0, 1000.0, 2000.0, 3200.0, 7999.0, -1.0}) R3030Stx1SetWidth(w);
     },
     {Stx("01W3"), Stx("01W6"), Stx("01W0"), Stx("01W1"), Stx("01W1"), Stx("01W2"), Stx("01W4"), Stx("01W5"),
      Stx("01W0")}},
    {"R2411", 150,
     [](DriverTest&) {
       R2411SetFrequency(14070150); R2411SetMode(2); R2411RemoteOn(); R2411RemoteOff(); R2411SetBandwidth(2700);
       R2411SendG040(); R2411SendG000(); for (int32_t a : {0, 1, 3, 2}) R2411SetAgc(a);
     },
     {Stx("1F14070150"), Stx("1MC"), Stx("1T"), Stx("1T"), Stx("1W3"), Stx("1AS"), Stx("1G040"), Stx("1G000"),
      Stx("1AO"), Stx("1AL"), Stx("1AS"), Stx("1AM")}},
    {"R3030Tune", 113, [](DriverTest& t) { RadioTuneChannel(t.Channel(7102000, 1)); },
     {Stx("01F07102000", 2), Stx("01MU", 2)}},
};
INSTANTIATE_TEST_SUITE_P(StxReceivers, DriverBytes, ::testing::ValuesIn(kStxReceiverCases), CaseName);

// The T4150's remote commands are spaced by queue pauses, never by a sleep
// of the caller's thread.
TEST_F(DriverTest, T4150InitSpacesItsCommandsThroughTheQueue) {
  SetUpModel(161);
  T4150Init();
  T4150Shutdown();
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_EQ(TextWrites(), (std::vector<std::string>{Stx("100BS1"), Stx("001X1"), Stx("100X1"), Stx("001X0"),
                                                 Stx("100X0"), Stx("100BS0")}));
  const std::vector<uint32_t> at = WriteTimes();
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 200u) << i;
}

// Probe: keying puts 200 ms between the amplifier and the transmitter.
TEST_F(DriverTest, T4150KeysTheAmplifier200msBeforeTheTransmitter) {
  SetUpModel(161);
  TuneFirst();
  RadioPttOn();
  const std::vector<std::string> w = TextWrites();
  const std::vector<uint32_t> at = WriteTimes();
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[2], Stx("123PT1"));
  EXPECT_EQ(w[3], Stx("100T1"));
  EXPECT_GE(at[3] - at[2], 200u);
}

}  // namespace
