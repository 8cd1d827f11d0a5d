// AOR AR8600/ARONE/AR5000, ADAT and DX77T: builders and the operations that
// use them.
#include "driver_cases.h"
#include "radio/drivers/other/adat_dx77t.h"
#include "radio/drivers/other/aor_receivers.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_shutdown.h"

namespace {


// A case gives a name, the radio type, the calls to make and the writes expected in order. The
// AR8600 frequency has three decimals of MHz up to and including 3 MHz and five above it: 3000000
// gives RF3.000, while 3000001 gives RF3.00000, its last hertz being cut.
const ByteCase kAorCases[] = {
    {"Ar8600Frequency", 146,
     [](DriverTest&) { for (uint32_t f : {7100000u, 1800000u, 3000000u, 3000001u}) Ar8600SetFrequency(f); },
     {CrLf("RF7.10000"), CrLf("RF1.800"), CrLf("RF3.000"), CrLf("RF3.00000")}},
    {"Ar8600ModesAndFilters", 146,
     [](DriverTest&) {
       // Mode 22 has no command of its own here and gives MD4, the same as mode 0.
       for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 5u, 22u}) Ar8600SetMode(m);
       // Six widths make five writes. A limit includes its own value, so 500 gives BW0 and 501
       // already BW1; 220000 gives BW6, while 220001 is past the last limit and sends nothing.
       for (double w : {2700.0, 500.0, 501.0, 220000.0, 220001.0, 40000.0}) Ar8600SetBandwidth(w);
       Ar8600SendAt1(); Ar8600SendAt0(); Ar8600Shutdown();
     },
     {CrLf("MD4"), CrLf("MD3"), CrLf("MD5"), CrLf("MD1"), CrLf("MD0"), CrLf("MD7"), CrLf("MD4"), CrLf("BW1"),
      CrLf("BW0"), CrLf("BW1"), CrLf("BW6"), CrLf("BW4"), CrLf("AT1"), CrLf("AT0"), CrLf("EX")}},
    {"ArOne", 147,
     [](DriverTest&) {
       // The ARONE gets nine decimals at both frequencies, so 1800000 is not shortened as it is
       // for the AR8600.
       ArOneSetFrequency(14100000); ArOneSetFrequency(1800000); ArOneSetMode(5); ArOneSetBandwidth(6000);
       ArOneSendAt1(); ArOneSendAt0(); ArOneShutdown();
     },
     {CrLf("RF14.100000000"), CrLf("RF1.800000000"), CrLf("MD7"), CrLf("BW2"), CrLf("AT1"), CrLf("AT0"),
      CrLf("EX")}},
    {"Ar5000", 125,
     [](DriverTest&) {
       Ar5000SetFrequency(7100000); Ar5000SetFrequency(1800000);
       for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 5u, 15u}) Ar5000SetMode(m);
       // Ar5000Init queues nothing, so the shutdown's EX is the last write. It is also the one
       // command in this case that ends in CR LF instead of CR.
       Ar5000SendAt2(); Ar5000SendAt0(); Ar5000Shutdown(); Ar5000Init();
     },
     {Cr("RF7.100000"), Cr("RF1.800000"), Cr("MD2"), Cr("MD3"), Cr("MD4"), Cr("MD0"), Cr("MD0"), Cr("MD1"),
      Cr("MD2"), Cr("AT2"), Cr("AT0"), CrLf("EX")}},
    {"Ar8600TuneAndExit", 146,
     [](DriverTest& t) { RadioTuneChannel(t.Channel(7102000, 1)); RadioShutdown(); },
     {CrLf("RF7.10200"), CrLf("MD3"), CrLf("EX")}},
};
INSTANTIATE_TEST_SUITE_P(Aor, DriverBytes, ::testing::ValuesIn(kAorCases), CaseName);

// TuneFirst leaves its own writes out of the list, so the keying case begins with the bypass going
// off ahead of MOX:01. The bypass is switched off again after the release, before VRU.
const ByteCase kAdatCases[] = {
    // Cut to whole kHz, seven digits below 10 MHz, no more than eight.
    {"AdatFrequency", 155,
     [](DriverTest&) { for (uint32_t f : {7100500u, 14100000u, 500000u, 150000000u}) AdatSetFrequency(f); },
     {Cr("$FR1:7100000"), Cr("$FR1:14100000"), Cr("$FR1:0500000"), Cr("$FR1:99999000")}},
    {"AdatModesAndSwitches", 155,
     [](DriverTest&) {
       for (uint32_t m : {1u, 0u, 2u, 3u, 5u, 8u, 22u}) AdatSetMode(m);
       AdatVruOn(); AdatVruOff(); AdatBypassOn(); AdatBypassOff(); AdatPttOn(); AdatPttOff();
     },
     {Cr("$MOD:03"), Cr("$MOD:02"), Cr("$MOD:01"), Cr("$MOD:08"), Cr("$MOD:05"), Cr("$MOD:00"), Cr("$MOD:03"),
      Cr("$VRU>"), Cr("$VRU<"), Cr("$BYP>"), Cr("$BYP<"), Cr("$MOX:01"), Cr("$MOX:00")}},
    {"AdatKeyAndShutdown", 155,
     [](DriverTest& t) { t.TuneFirst(); RadioPttOn(); RadioPttOff(); RadioShutdown(); },
     {Cr("$BYP<"), Cr("$MOX:01"), Cr("$MOX:00"), Cr("$BYP<"), Cr("$VRU<")}},
    {"Dx77tFrequencyBothVfos", 3, [](DriverTest&) { Dx77tSetFrequency(7100000); Dx77tSetFrequencyA2(14100000); },
     {Cr("AL1A1"), Cr("AL0A07100000"), Cr("AL0B07100000"), Cr("AL1A2"), Cr("AL0A14100000"),
      Cr("AL0B14100000")}},
    {"Dx77tModes", 3, [](DriverTest&) { for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 22u}) Dx77tSetMode(m); },
     {Cr("AL2G0"), Cr("AL2G1"), Cr("AL2G2"), Cr("AL2G5"), Cr("AL2G5"), Cr("AL2G4"), Cr("AL2G3"), Cr("AL2G0")}},
    // The mode only on change; the first channel sets it even for LSB.
    {"Dx77tChannel", 3,
     [](DriverTest& t) {
       // The driver remembers the last mode sent, so it is cleared to make the result independent
       // of what ran before. LSB is the hard case because its code is 0, the same as a zeroed
       // variable. The second identical channel repeats the VFO commands without AL2G0.
       Dx77tForgetMode();
       ChannelRecord* lsb = t.Channel(7100000, 0);
       Dx77tSetChannel(lsb);
       Dx77tSetChannel(lsb);
     },
     {Cr("AL1A1"), Cr("AL0A07100000"), Cr("AL0B07100000"), Cr("AL2G0"), Cr("AL1A1"), Cr("AL0A07100000"),
      Cr("AL0B07100000")}},
    // As the station does it: set-up, then the first channel, an LSB one.
    {"Dx77tFirstTuneAfterSetUpSendsLsb", 3, [](DriverTest& t) { RadioTuneChannel(t.Channel(7100000, 0)); },
     {Cr("AL1A1"), Cr("AL0A07100000"), Cr("AL0B07100000"), Cr("AL2G0")}},
    {"Dx77tMemory", 3,
     [](DriverTest&) {
       ChannelRecord rec{};
       rec.number = 7;
       rec.rx_frequency = rec.tx_frequency = 7100000;
       rec.rx_mode = rec.tx_mode = 1;
       rec.attn = 1;
       StoreChannelRecord(&rec);
       // The text starts with the channel number, 007, followed by the attenuator digit. The two
       // expected texts differ in that digit alone, 1 and then 0, so modes 1 and 22 are stored
       // alike.
       Dx77tWriteMemory(7);
       rec.attn = 0;
       rec.rx_mode = 22;  // a data mode stores as its voice side
       StoreChannelRecord(&rec);
       Dx77tWriteMemory(7);
       Dx77tWriteMemory(101);  // no such channel: nothing
       Dx77tWriteMemory(-1);
     },
     {Cr("S0071020007100000000"), Cr("S0070020007100000000")}},
    {"Dx77tVocabulary", 3,
     [](DriverTest&) {
       // The functions share one signature, which lets a plain list of them be looped over; its
       // order must match the expected texts below.
       for (auto f : {Dx77tSendAl2I01, Dx77tSendAl2I02, Dx77tSendX, Dx77tSendAl2H00, Dx77tSendAl2H01,
                      Dx77tSendAl2H10, Dx77tSendAl2H11, Dx77tSendAl2K0, Dx77tSendAl2K1, Dx77tSendAl2E0,
                      Dx77tSendAl2E1, Dx77tSendAl2C0, Dx77tSendAl2C1, Dx77tSendAl2D0, Dx77tSendAl2D1,
                      Dx77tSendAl2F0, Dx77tSendAl2F1, Dx77tSendAl2M0, Dx77tSendAl2M1, Dx77tSendAl2N1,
                      Dx77tSendAl2J00, Dx77tSendAl2J01, Dx77tSendAl2We01, Dx77tSendAl2Wc01}) {
         f();
       }
     },
     {Cr("AL2I01"), Cr("AL2I02"), Cr("X"), Cr("AL2H00"), Cr("AL2H01"), Cr("AL2H10"), Cr("AL2H11"), Cr("AL2K0"),
      Cr("AL2K1"), Cr("AL2E0"), Cr("AL2E1"), Cr("AL2C0"), Cr("AL2C1"), Cr("AL2D0"), Cr("AL2D1"), Cr("AL2F0"),
      Cr("AL2F1"), Cr("AL2M0"), Cr("AL2M1"), Cr("AL2N1"), Cr("AL2J00"), Cr("AL2J01"), Cr("AL2WE01"),
      Cr("AL2WC01")}},
};
INSTANTIATE_TEST_SUITE_P(AdatDx77t, DriverBytes, ::testing::ValuesIn(kAdatCases), CaseName);

// The DX77T's second VFO goes 200 ms after the first through the queue; no
// thread sleeps.
TEST_F(DriverTest, Dx77tSpacesItsVfosThroughTheQueue) {
  SetUpModel(3);
  RadioTuneChannel(Channel(7102000, 1));
  EXPECT_TRUE(sleeps_.empty());
  const std::vector<std::string> w = TextWrites();
  const std::vector<uint32_t> at = WriteTimes();
  // ASSERT, because at[1] and at[2] are the times of AL0A and AL0B just when the writes are these
  // four.
  ASSERT_EQ(w, (std::vector<std::string>{Cr("AL1A1"), Cr("AL0A07102000"), Cr("AL0B07102000"), Cr("AL2G1")}));
  // At least 200 ms, not exactly, so that pacing by the queue may add to the pause.
  EXPECT_GE(at[2] - at[1], 200u);
}

}  // namespace
