// Device settings dialogs: what each shows and stores (read back through
// the configuration block and its accessors), what each refuses.
#include "ui/dialogs/settings_dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "dsp/sound/audio_recorder.h"
#include "dsp/sound/sound_card.h"
#include "platform/serial_port.h"
#include "radio/at200pc_tuner.h"
#include "ui/dialogs/dialog_test_env.h"
#include "ui/dialogs/settings_test_util.h"

namespace {

using dialog_test::PressOk;
using settings_test::TextOf;
using settings_test::Type;

class DeviceDialogs : public ::testing::Test {
 protected:
  // Every test here writes to the one configuration block that GetConfig() returns, so the reset
  // runs before each of them. A test that needs a particular starting value sets it itself after
  // this.
  void SetUp() override {
    dialog_test::FreshStation();
    dialog_test::Clear();
  }
};

// Boxes 0 to 3 take the four parts of the address and box 4 the port. The second dialog is built
// but not shown, so its constructor alone must fill the boxes from the stored values.
TEST_F(DeviceDialogs, KoralStoresTheAddressInNetworkOrderAndShowsItAgain) {
  // With the file gone beforehand, its existence at the end proves that pressing OK wrote it.
  std::filesystem::remove("ALE.DAT");
  {
    KoralDialog d(nullptr);
    d.Show();
    const char* typed[] = {"192", "168", "1", "10", "8000"};
    for (int i = 0; i < 5; ++i) Type(d.Control(i), typed[i]);
    PressOk(d);
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
  }
  // Copying the field out byte by byte checks its layout in memory, whatever the host's byte
  // order: 192 is 0xC0 and must come first, 10 is 0x0A and must come last.
  uint8_t bytes[4];
  std::memcpy(bytes, &GetConfig()->api_address, 4);
  EXPECT_EQ(bytes[0], 0xC0);
  EXPECT_EQ(bytes[1], 0xA8);
  EXPECT_EQ(bytes[2], 0x01);
  EXPECT_EQ(bytes[3], 0x0A);
  // The port is kept in network order too: 8000 is 0x1F40, which reads as 0x401F on a
  // little-endian host.
  EXPECT_EQ(GetApiPort(), 0x401Fu);
  // Entering an address does not switch the interface on.
  EXPECT_FALSE(IsApiEnabled());
  EXPECT_TRUE(std::filesystem::exists("ALE.DAT"));
  KoralDialog again(nullptr);
  const char* shown[] = {"192", "168", "1", "10", "8000"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TextOf(again.Control(i)), shown[i]);
}

TEST_F(DeviceDialogs, KoralRefusesBadNumbersAndStoresNothing) {
  struct Case {
    int box;
    const char* text;
    const char* message;
  };
  // The numeric cases sit one past the upper limit; the others are text that is no number and an
  // empty box, which is refused rather than read as 0.
  const Case cases[] = {{0, "256", "IP Address: Please enter an integer between 0 and 255."},
                        {3, "x", "IP Address: Please enter an integer between 0 and 255."},
                        {4, "65536", "Port: Please enter an integer between 0 and 65535."},
                        {4, "", "Port: Please enter an integer between 0 and 65535."}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    settings_test::ExpectRefused<KoralDialog>(k.message, [&](KoralDialog& d) {
      // A valid edit goes in beside the bad one, so a dialog that stored box by box before
      // checking them all would leave a change behind.
      Type(d.Control(1), "7");
      Type(d.Control(k.box), k.text);
    });
  }
}

TEST_F(DeviceDialogs, TracingStoresEverySwitchAndHasNoCancel) {
  GetConfig()->fs1052.trace = 0x100;  // only the low byte is the switch
  TracingDialog d(nullptr);
  d.Show();
  EXPECT_EQ(d.FindWindow(wxID_CANCEL), nullptr);
  // Even boxes on and odd ones off: neighbouring switches get opposite values, so two that were
  // swapped would show up below.
  for (int i = 0; i < 8; ++i) d.Box(i)->SetValue(i % 2 == 0);
  PressOk(d);
  EXPECT_TRUE(IsTraceRxWordsEnabled());
  EXPECT_FALSE(IsTraceTxWordsEnabled());
  EXPECT_TRUE(IsTraceStatesEnabled());
  EXPECT_FALSE(IsTraceEventsEnabled());
  EXPECT_TRUE(IsTraceCommandsEnabled());
  EXPECT_FALSE(IsTraceTimersEnabled());
  // Ticking sets the low byte to 1 and the higher bits stay: 0x100 becomes 0x101.
  EXPECT_EQ(GetFs1052Options()->trace, 0x101u);
  EXPECT_FALSE(IsTraceSerialEnabled());
  TracingDialog again(nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(again.Box(i)->GetValue(), i % 2 == 0) << i;
}

TEST_F(DeviceDialogs, RadioPortStoresTheCustomSettings) {
  {
    RadioPortSetupDialog d(nullptr);
    d.Show();
    Type(d.Control(0), "shack ic-7300");
    Type(d.Control(1), "19200");
    Type(d.Control(2), "8");
    Type(d.Control(3), "2");
    Type(d.Control(4), "E");
    Type(d.Control(5), "5A");
    static_cast<wxCheckBox*>(d.Control(6))->SetValue(true);
    PressOk(d);
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
  }
  const ConfigBlock* c = GetConfig();
  EXPECT_STREQ(c->custom_note, "shack ic-7300");
  EXPECT_EQ(c->custom_baud, 19200u);
  // Data bits, stop bits and parity are kept as characters, so this is '8' and not the number 8.
  // The baud rate is a number, and the bus address is read as hexadecimal: "5A" is stored as 0x5A,
  // or 90.
  EXPECT_EQ(c->custom_data_bits, '8');
  EXPECT_EQ(c->custom_stop_bits, '2');
  EXPECT_EQ(c->custom_parity, 'E');
  EXPECT_EQ(c->custom_bus_address, 0x5A);
  EXPECT_EQ(c->custom_split_vfo, 1u);
  RadioPortSetupDialog again(nullptr);
  EXPECT_EQ(TextOf(again.Control(5)), "5A");
  EXPECT_EQ(TextOf(again.Control(1)), "19200");
}

TEST_F(DeviceDialogs, RadioPortRefusesWhatIsNotANumber) {
  struct Case {
    int box;
    const char* text;
    const char* message;
  };
  // "0x" fails because a prefix is not a digit, and "96OO" ends in two letters O, not zeros. An
  // empty baud rate is refused although a typed 0 is a valid choice.
  const Case cases[] = {
      {5, "G5", "Radio Address: enter one or two hexadecimal digits (0-9, A-F)"},
      {5, "0x", "Radio Address: enter one or two hexadecimal digits (0-9, A-F)"},
      {1, "96OO", "Baud Rate: enter a number (0 uses the radio model's own settings)"},
      {1, "", "Baud Rate: enter a number (0 uses the radio model's own settings)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    settings_test::ExpectRefused<RadioPortSetupDialog>(k.message, [&](RadioPortSetupDialog& d) {
      Type(d.Control(0), "changed");
      Type(d.Control(k.box), k.text);
    });
  }
}

TEST_F(DeviceDialogs, DllFilenameIsStored) {
  DllRadioFilenameDialog d(nullptr);
  d.Show();
  // The text box is found by walking the dialog's direct children; one nested inside a panel would
  // not be reached.
  for (wxWindow* w : d.GetChildren())
    if (dynamic_cast<wxTextCtrl*>(w)) Type(w, "libmyradio.so");
  PressOk(d);
  EXPECT_STREQ(GetConfig()->radio_plugin_file, "libmyradio.so");
}

// A TX level above the slider's 100 (the Options take 0 to 255) is said in
// numbers under the slider, not shown as 100 with nothing said.
TEST_F(DeviceDialogs, SoundcardSaysALevelAboveTheSlidersEnd) {
  setenv("ALE_AUDIO", "file:,played.wav", 1);
  GetConfig()->tx_audio_level = 200;
  GetConfig()->rx_audio_level = 40;
  SoundcardDialog d(nullptr);
  // The slider can only stand at its end, so the real level of 200 has to be read from the text.
  EXPECT_EQ(d.OutputLevel()->GetValue(), 100);
  const std::string texts = dialog_test::StaticTexts(&d);
  EXPECT_NE(texts.find("TX Audio Level 200 (the slider stops at 100)"), std::string::npos) << texts;
  EXPECT_NE(texts.find("RX Audio Level 40"), std::string::npos) << texts;
}

// The file back end has one device; the sound card reopens on each choice.
TEST_F(DeviceDialogs, SoundcardListsDevicesAndAppliesEachChangeAtOnce) {
  setenv("ALE_AUDIO", "file:,played.wav", 1);
  GetConfig()->wave_in_device = -1;
  GetConfig()->wave_out_device = 12345;  // a device that is gone
  SoundcardDialog d(nullptr);
  d.Show();
  // This must stop the test on failure: the count is unsigned, and an empty list would make the
  // subtraction below wrap round.
  ASSERT_GE(d.InputList()->GetCount(), 2u);
  const unsigned last = d.InputList()->GetCount() - 1;
  EXPECT_EQ(d.InputList()->GetString(last), " Default Device");
  // The stored -1 stands for the default device, which is the last entry and not the first.
  EXPECT_EQ(d.InputList()->GetSelection(), static_cast<int>(last));
  EXPECT_TRUE(d.InputList()->GetString(0).StartsWith(" "));
  EXPECT_EQ(d.OutputList()->GetSelection(), wxNOT_FOUND);
  // Opening the dialog must not replace a stored device that is missing from the list; only a
  // choice does that.
  EXPECT_EQ(GetConfig()->wave_out_device, 12345);
  // The first argument picks the direction, false for output and true for input, here and in
  // LevelReleased. OK is not pressed in this test, so each value checked below was stored by the
  // call itself.
  d.ChooseDevice(false, 0);
  EXPECT_NE(GetConfig()->wave_out_device, 12345);
  d.ChooseDevice(false, static_cast<int>(d.OutputList()->GetCount()) - 1);
  EXPECT_EQ(GetConfig()->wave_out_device, -1);
  d.LevelReleased(false, 37);
  EXPECT_EQ(GetTxAudioLevel(), 37);
  d.LevelReleased(true, 64);
  EXPECT_EQ(GetRxAudioLevel(), 64);
  d.ChooseInput(1);
  EXPECT_TRUE(d.MicIn()->GetValue());
  EXPECT_FALSE(d.LineIn()->GetValue());
  EXPECT_EQ(GetConfig()->record_input, 1u);
  d.ChooseInput(0);
  EXPECT_EQ(GetConfig()->record_input, 0u);
  CloseSoundCard();
  unsetenv("ALE_AUDIO");
}

// The tuner dialog asks for the firmware (A5 29 on the tuner's port) and
// shows what the tuner reported.
TEST_F(DeviceDialogs, At200pcShowsTheTunersFirmware) {
  settings_test::PtyPort tuner("com2");
  GetConfig()->ldg_tuner_enabled = 1;
  ASSERT_TRUE(At200pcOpenPort(2));
  ResetAt200pcTuner();
  // The last two bytes carry the version: 0x02 is the 2, and the two halves of 0x13 are the 1 and
  // the 3.
  tuner.Write(std::string("\xA5\x0B\x02\x13", 4));  // version 2.1.3
  // Waits at most half a second, 50 rounds of 10 ms, and ends as soon as a version has been read.
  for (int i = 0; i < 50 && GetTunerFirmwareVersion().empty(); ++i) {
    wxMilliSleep(10);
    PollTunerPort();
  }
  At200pcDialog d(nullptr);
  EXPECT_EQ(d.GetTitle(), "LDG AT200PC");
  EXPECT_EQ(d.VersionText(), "Firmware Version 2.1.3");
  // The length is given because the request ends in zero bytes, which would otherwise cut the
  // string short.
  EXPECT_EQ(tuner.Drain(), std::string("\xA5\x29\x00\x00", 4));
  platform::GetSerialPort(platform::SerialPortId::kTuner).Close();
}

}  // namespace

namespace {

// Recorder Parameters: what is entered reaches the settings and the running
// recorder, which then records into the folder given; a length out of range
// is refused with nothing changed; a recording stops at its length.
TEST_F(DeviceDialogs, RecorderParametersSwitchTheRecorderOnAndItRecords) {
  namespace fs = std::filesystem;
  fs::create_directories("recorder");
  {
    RecorderParametersDialog d(nullptr);
    d.Show();
    EXPECT_FALSE(static_cast<wxCheckBox*>(d.Control(0))->GetValue()) << "off by default";
    static_cast<wxCheckBox*>(d.Control(0))->SetValue(true);
    Type(d.Control(1), "recorder/");
    Type(d.Control(2), "1");
    PressOk(d);
    EXPECT_FALSE(d.IsShown());
  }
  EXPECT_TRUE(IsRecorderEnabled());
  EXPECT_STREQ(GetRecorderPath(), "recorder/");
  EXPECT_EQ(GetRecorderMaxPeriod(), 1);
  EXPECT_TRUE(AudioRecorder::IsEnabled());

  // A file left by an earlier run could satisfy the size check below.
  fs::remove("recorder/F7.wav");
  AudioRecorder::Start("F7.wav", "DLG");
  ASSERT_TRUE(AudioRecorder::IsActive());
  const std::vector<int16_t> block(210, 100);
  // One second is 8000 samples. 38 blocks of 210 make 7980 and the 39th passes the limit with
  // 8190, so 40 rounds are just enough, and a recorder that ignored its length would still be
  // active afterwards.
  for (int i = 0; i < 40 && AudioRecorder::IsActive(); ++i) AudioRecorder::Append(block.data(), 210);
  EXPECT_FALSE(AudioRecorder::IsActive()) << "ended after one second";
  // 44 bytes of WAV header and two bytes for each sample.
  EXPECT_GT(fs::file_size("recorder/F7.wav"), 44u + 2 * 8000);

  for (const char* bad : {"86401", "x"}) {
    SCOPED_TRACE(bad);
    settings_test::ExpectRefused<RecorderParametersDialog>(
        "Max Period in Secs: Please enter an integer between 0 and 86400.", [&](RecorderParametersDialog& d) {
          // Unticking the switch as well shows that a refused length holds back the other settings
          // too.
          static_cast<wxCheckBox*>(d.Control(0))->SetValue(false);
          Type(d.Control(2), bad);
        });
  }
  {
    RecorderParametersDialog d(nullptr);
    d.Show();
    EXPECT_EQ(TextOf(d.Control(1)), "recorder/") << "shows what is stored";
    static_cast<wxCheckBox*>(d.Control(0))->SetValue(false);
    PressOk(d);
  }
  EXPECT_FALSE(IsRecorderEnabled());
  EXPECT_FALSE(AudioRecorder::IsEnabled());
  AudioRecorder::Start("F8.wav", "DLG");
  EXPECT_FALSE(AudioRecorder::IsActive()) << "switched off: nothing recorded";
}

}  // namespace
