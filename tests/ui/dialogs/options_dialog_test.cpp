// The ALE options dialog: what it shows, what OK stores (read back through
// the configuration accessors), what it refuses, and when it sets the
// radio up again (the new model's commands on a pseudo-terminal).
#include "ui/dialogs/options_dialog.h"

#include <wx/modalhook.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "ui/dialogs/dialog_test_env.h"
#include "ui/dialogs/settings_dialogs.h"
#include "ui/dialogs/settings_test_util.h"
#include "ui/models/radio_type_names.h"
#include "ui/window_driver.h"

namespace {

using dialog_test::PressOk;

using settings_test::TextOf;
using settings_test::Type;

bool Checked(wxWindow* w) { return static_cast<wxCheckBox*>(w)->GetValue(); }

class OptionsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    ConfigBlock* c = GetConfig();
    c->radio_type = 0;
    c->scan_antenna = 1;
    c->sounding_mode = 1;
    c->resources_held = 0;
    c->radio_emulation = 0;
    c->gps_enabled = 0;
    // Ports that are not there, so no set-up touches the machine's own.
    for (uint32_t ConfigBlock::*p : {&ConfigBlock::cat_port, &ConfigBlock::ptt_port, &ConfigBlock::gps_port,
                                     &ConfigBlock::tuner_port, &ConfigBlock::emulation_port})
      c->*p = 1;
    std::filesystem::remove("com1");
    std::filesystem::create_symlink("/nonexistent-port", "com1");
    dialog_test::Clear();
  }
  void TearDown() override { std::filesystem::remove("com1"); }
};

TEST_F(OptionsDialog, ShowsTheStoredValues) {
  ConfigBlock* c = GetConfig();
  c->ptt_delay = 250;
  c->listen_time = 3600;
  c->polling = 1;
  c->lp_enabled = 1;
  c->rts_ptt = 0;
  c->release_sound_device = 1;
  c->cat_port = 4;
  c->release_cat_port = 0;
  c->radio_type = 6;
  c->scan_rate = 2;
  c->scan_antenna = 2;
  c->sounding_mode = 7;
  SetMotdText("qrv 14109");
  AleOptionsDialog d(nullptr);
  EXPECT_EQ(d.GetTitle(), "MIL-STD-188-141A Options");
  EXPECT_EQ(TextOf(d.Control("PTTD ms")), "250");
  EXPECT_EQ(TextOf(d.Control("Listen time ")), "3600");
  EXPECT_EQ(TextOf(d.Control("CAT Comm Port", 1)).rfind("4  /dev/ttyS3", 0), 0u);  // what port 4 opens
  EXPECT_FALSE(Checked(d.Control("CAT Comm Port")));
  EXPECT_TRUE(Checked(d.Control("PC Sound Device")));
  EXPECT_TRUE(Checked(d.Control("Polling")));
  EXPECT_FALSE(Checked(d.Control("Use RTS for PTT")));
  EXPECT_TRUE(Checked(d.Control("LP")));
  EXPECT_FALSE(d.Control("LP")->IsEnabled());
  EXPECT_EQ(TextOf(d.Control("Model")), RadioTypeName(6));
  EXPECT_EQ(TextOf(d.Control("")), "QRV 14109");
  EXPECT_TRUE(d.ScanRate(2)->GetValue());
  EXPECT_TRUE(d.Antenna(1)->GetValue());
  EXPECT_TRUE(d.Sounding(0)->GetValue());  // 7 is no mode the dialog knows
}

TEST_F(OptionsDialog, OkWithoutChangesStoresTheSameAndSkipsTheSetUp) {
  std::filesystem::remove("ALE.DAT");
  const ConfigBlock before = *GetConfig();
  AleOptionsDialog d(nullptr);
  d.Show();
  PressOk(d);
  EXPECT_EQ(d.GetReturnCode(), wxID_OK);
  EXPECT_FALSE(d.RanSetup());
  EXPECT_EQ(std::memcmp(&before, GetConfig(), sizeof before), 0);
  EXPECT_TRUE(std::filesystem::exists("ALE.DAT"));
}

TEST_F(OptionsDialog, OkStoresWhatChanged) {
  AleOptionsDialog d(nullptr);
  d.Show();
  Type(d.Control("PTTD ms"), "3");
  Type(d.Control("Sounding Period"), "300");
  Type(d.Control("Listen time "), "86400");
  Type(d.Control("Max Frame time"), "1800");
  Type(d.Control("Muted Audio"), "255");
  Type(d.Control("TX Audio Level"), "20");
  Type(d.Control(""), "net at 1800z");
  static_cast<wxCheckBox*>(d.Control("Polling"))->SetValue(!IsPollingEnabled());
  const bool polling = !IsPollingEnabled();
  static_cast<wxCheckBox*>(d.Control("PTT Comm Port"))->SetValue(true);
  d.ScanRate(1)->SetValue(true);
  d.Antenna(1)->SetValue(true);
  d.Sounding(3)->SetValue(true);
  PressOk(d);
  EXPECT_EQ(d.GetReturnCode(), wxID_OK);
  EXPECT_EQ(GetPttDelay(), 3);
  EXPECT_EQ(GetSoundingPeriod(), 300);
  EXPECT_EQ(GetListenTime(), 86400);
  EXPECT_EQ(GetDbmMaxFrameTime(), 1800);
  EXPECT_EQ(GetMutedAudioLevel(), 255);
  EXPECT_EQ(GetTxAudioLevel(), 20);
  EXPECT_STREQ(GetMotdText(), "NET AT 1800Z");
  EXPECT_EQ(IsPollingEnabled(), polling);
  EXPECT_TRUE(IsReleasePttPortEnabled());
  EXPECT_EQ(GetScanDwellMs(), 500u);
  EXPECT_EQ(GetScanAntenna(), 2);
  EXPECT_EQ(GetSoundingMode(), 3);
  EXPECT_FALSE(d.RanSetup());
}

// Out of range or not a number: the range message, the dialog stays open
// and not one byte of the settings changes.
TEST_F(OptionsDialog, RefusesBadNumbersAndStoresNothing) {
  struct Case {
    const char* label;
    int nth;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"Sounding Period", 0, "301", "Please enter an integer between 1 and 300."},
      {"PTTD ms", 0, "2", "Please enter an integer between 3 and 5000."},
      {"PTTD ms", 0, "100000", "Please enter an integer between 3 and 5000."},
      {"DTM Retries", 0, "abc", "Please enter an integer between 0 and 30."},
      {"Max frame time ", 0, "9", "Please enter an integer between 10 and 1800."},
      {"Sync Errors", 0, "4", "Please enter an integer between 0 and 3."},
      {"Listen time ", 0, "-1", "Please enter an integer between 1 and 86400."},
      {"TX Audio Level", 0, "256", "Please enter an integer between 0 and 255."},
      {"Muted Audio", 0, "256", "Please enter an integer between 0 and 255."},
      {"CAT Comm Port", 1, "10", "Please enter an integer between 1 and 9."},
      {"REM Comm Port", 0, "", "Please enter an integer between 1 and 9."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.label) + " = " + k.text);
    // The message names the field.
    settings_test::ExpectRefused<AleOptionsDialog>(
        FieldName(k.label) + ": " + k.message,
        [&](AleOptionsDialog& d) {
          Type(d.Control("PTTD ms"), "400");  // a good change that must not be stored either
          static_cast<wxCheckBox*>(d.Control("Use GPS"))->SetValue(true);
          Type(d.Control(k.label, k.nth), k.text);
        },
        [](AleOptionsDialog& d) { EXPECT_FALSE(d.RanSetup()); });
  }
}

// The setters keep 7 retries and a 4 minute resound period for 0: the
// dialog says what it stored for each, and stores the others as typed.
TEST_F(OptionsDialog, SaysWhatItStoresInsteadOfAZero) {
  AleOptionsDialog d(nullptr);
  d.Show();
  Type(d.Control("DTM Retries"), "0");
  Type(d.Control("DBM Retries"), "0");
  Type(d.Control("Resound Period"), "0");
  Type(d.Control("Sync Votes"), "0");
  dialog_test::PressOk(d);
  EXPECT_EQ(GetConfig()->dtm_retries, 7u);
  EXPECT_EQ(GetConfig()->resound_period, 4u);
  EXPECT_EQ(GetConfig()->sync_votes, 0u);
  EXPECT_EQ(d.LastWarning(),
            "DTM Retries: 0 is stored as 7.\nDBM Retries: 0 is stored as 7.\nResound Period: 0 is stored as 4.\n");
  AleOptionsDialog again(nullptr);
  again.Show();
  Type(again.Control("DTM Retries"), "12");
  dialog_test::PressOk(again);
  EXPECT_EQ(GetConfig()->dtm_retries, 12u);
  EXPECT_EQ(again.LastWarning(), "");
}

// A message of the day with a character the station cannot send is
// refused, naming the field and the character; nothing is stored.
TEST_F(OptionsDialog, RefusesAMessageOfTheDayItCannotSend) {
  for (const auto& [typed, shown] : {std::pair{"HI_{X}|~", "{"}, std::pair{"CQ~", "~"}}) {
    SCOPED_TRACE(typed);
    const ConfigBlock before = *GetConfig();
    AleOptionsDialog d(nullptr);
    d.Show();
    Type(d.Control(""), typed);
    dialog_test::PressOk(d);
    EXPECT_EQ(d.LastWarning().rfind(std::string("MOTD: \"") + shown + "\" is not an ALE character", 0), 0u)
        << d.LastWarning();
    EXPECT_TRUE(d.IsShown());
    EXPECT_EQ(std::memcmp(&before, GetConfig(), sizeof before), 0);
  }
  AleOptionsDialog d(nullptr);
  d.Show();
  Type(d.Control(""), "hi_ there @ 5?");
  dialog_test::PressOk(d);
  EXPECT_STREQ(GetMotdText(), "HI_ THERE @ 5?");
}

// The Radio Port dialog opened from the options: what it takes is kept
// with the options, stored on their OK and dropped on their Cancel.
class FillRadioPort : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    auto* d = dynamic_cast<RadioPortSetupDialog*>(dialog);
    if (!d) return wxID_NONE;
    Type(d->Control(1), "19200");
    Type(d->Control(5), "5A");
    dialog_test::PressOk(*d);
    return d->GetReturnCode();
  }
  void Exit(wxDialog*) override {}
};

TEST_F(OptionsDialog, RadioPortSettingsAreStoredOnlyWithTheOptionsOk) {
  FillRadioPort fill;
  fill.Register();
  GetConfig()->custom_baud = 4800;
  for (const int end : {wxID_CANCEL, wxID_OK}) {
    SCOPED_TRACE(end == wxID_OK ? "OK" : "Cancel");
    AleOptionsDialog d(nullptr);
    d.Show();
    window_driver::Click(d.RadioPortButton());
    EXPECT_EQ(GetConfig()->custom_baud, 4800u) << "not stored before the options' OK";
    if (end == wxID_OK)
      dialog_test::PressOk(d);
    else
      d.Finish(wxID_CANCEL);
  }
  fill.Unregister();
  EXPECT_EQ(GetConfig()->custom_baud, 19200u);
  EXPECT_EQ(GetConfig()->custom_bus_address, 0x5A);
}

TEST_F(OptionsDialog, PortAndLineChangesRunTheSetUp) {
  {
    AleOptionsDialog d(nullptr);
    d.Show();
    Type(d.Control("REM Comm Port"), "3");
    // A port picked from the list stores its number.
    auto* gps = static_cast<wxComboBox*>(d.Control("GPS Comm Port"));
    gps->SetValue(gps->GetString(4));
    PressOk(d);
    EXPECT_TRUE(d.RanSetup());
    EXPECT_EQ(GetEmulationPortNumber(), 3);
    EXPECT_EQ(GetGpsPortNumber(), 5);
    EXPECT_TRUE(IsRadioEmulationEnabled());
  }
  {
    AleOptionsDialog d(nullptr);
    d.Show();
    static_cast<wxCheckBox*>(d.Control("Use GPS"))->SetValue(true);
    PressOk(d);
    EXPECT_TRUE(d.RanSetup());
    EXPECT_TRUE(IsGpsEnabled());
  }
}

TEST_F(OptionsDialog, AnUnsetAntennaStaysUnsetUnlessChosen) {
  GetConfig()->scan_antenna = 0;
  AleOptionsDialog d(nullptr);
  d.Show();
  PressOk(d);
  EXPECT_EQ(GetScanAntenna(), 0);
}

TEST_F(OptionsDialog, AModelNameNoModelCarriesStoresZero) {
  GetConfig()->radio_type = 6;
  AleOptionsDialog d(nullptr);
  d.Show();
  Type(d.Control("Model"), "NO SUCH RADIO");
  PressOk(d);
  EXPECT_EQ(GetRadioType(), 0);
  EXPECT_TRUE(d.RanSetup());
}

// A new model on OK: its set-up commands reach the CAT port (a pty linked
// as the station folder's com2).
TEST_F(OptionsDialog, ChangingTheModelSetsTheRadioUpAgain) {
  settings_test::PtyPort radio("com2");
  GetConfig()->cat_port = 2;
  GetConfig()->ptt_port = 2;
  AleOptionsDialog d(nullptr);
  d.Show();
  // The IC-M710's set-up asks it for remote control.
  Type(d.Control("Model"), RadioTypeName(44));
  PressOk(d);
  EXPECT_TRUE(d.RanSetup());
  EXPECT_EQ(GetRadioType(), 44);
  EXPECT_TRUE(dialog_test::EngineBoxes().empty());
  const std::string got = radio.Drain();
  EXPECT_EQ(got.rfind("$PICOA,", 0), 0u) << got;
  EXPECT_NE(got.find(",REMOTE,ON*"), std::string::npos) << got;
}

}  // namespace

#include <wx/button.h>
#include <wx/statbox.h>

namespace {

// Laid out to be seen whole on a 1000 x 700 screen (room left for the
// window's frame), the "Radio Port" button inside the "Radio Type" box.
TEST_F(OptionsDialog, FitsTheSmallScreenWithTheRadioPortInsideItsBox) {
  AleOptionsDialog d(nullptr);
  d.Show();
  // Measured where the operator sees it, once a window manager has placed
  // it (it moves the dialog into its frame a while after Show).
  ASSERT_TRUE(window_driver::PumpUntilPlaced(&d));
  // The dialog's own area, with room for a manager's frame round it (the
  // size counts the frame too, once the manager has said how wide it is).
  const wxSize size = d.GetClientSize();
  EXPECT_LE(size.x, 990);
  EXPECT_LE(size.y, 660);
  // A sibling of the box was drawn over its title.
  settings_test::ExpectInBox(settings_test::FindLabelled<wxButton>(&d, "Radio Port"), "Radio Type");
}

}  // namespace

namespace {

// Each port box shows what its port opens, not only its number: the
// toolkit's own measure of the width a text needs fits the box.
TEST_F(OptionsDialog, PortBoxesShowWhatThePortOpens) {
  AleOptionsDialog d(nullptr);
  d.Show();
  for (const char* label : {"REM Comm Port", "GPS Comm Port", "LDG Comm Port", "CAT Comm Port", "PTT Comm Port"}) {
    SCOPED_TRACE(label);
    auto* port = static_cast<wxComboBox*>(d.Control(label, std::strcmp(label, "CAT Comm Port") == 0 ||
                                                                   std::strcmp(label, "PTT Comm Port") == 0
                                                               ? 1
                                                               : 0));
    port->SetValue(port->GetString(8));  // port 9, no link in the folder: /dev/ttyS8
    ASSERT_EQ(port->GetValue().rfind("9  /dev/ttyS8", 0), 0u);
    EXPECT_LE(port->GetSizeFromTextSize(port->GetTextExtent(port->GetValue()).x).x, port->GetSize().x);
  }
}

}  // namespace
