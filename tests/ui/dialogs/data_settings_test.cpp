// Data settings dialogs: the transfer key is never shown and only a full,
// non-zero hexadecimal key is taken; the switches and modem options read
// back through the accessors.
#include "ui/dialogs/data_settings_dialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/statbox.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/mail/mail_gateway.h"
#include "ui/dialogs/dialog_test_env.h"
#include "ui/dialogs/settings_test_util.h"
#include "ui/window_driver.h"

namespace {

using dialog_test::PressOk;

class DataSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    dialog_test::Clear();
  }
};

TEST_F(DataSettings, KeyIsMaskedAndStoredWhole) {
  const std::string digits = "0123456789abcdef" "fedcba9876543210" "00112233445566aa";
  {
    DataTransferKeyDialog d(nullptr);
    d.Show();
    d.Key()->ChangeValue(digits);
    PressOk(d);
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
  }
  const uint8_t* k = &GetConfig()->transfer_keys[0][0];
  EXPECT_EQ(k[0], 0x01);
  EXPECT_EQ(k[7], 0xEF);
  EXPECT_EQ(k[8], 0xFE);
  EXPECT_EQ(k[23], 0xAA);
  DataTransferKeyDialog again(nullptr);
  EXPECT_TRUE(again.Key()->HasFlag(wxTE_PASSWORD));
  const std::string shown = again.Key()->GetValue().ToStdString();
  EXPECT_EQ(shown, std::string(48, '*'));  // nothing of the key
  again.Show();
  PressOk(again);  // left as it is: the key stays
  EXPECT_EQ(k[23], 0xAA);
}

TEST_F(DataSettings, KeyRefusesShortNonHexAndZeroKeys) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {std::string(46, 'A'), "Key: enter 48 hexadecimal digits (0-9, A-F)"},
      {std::string(47, 'A') + "G", "Key: enter 48 hexadecimal digits (0-9, A-F)"},
      {"", "Key: enter 48 hexadecimal digits (0-9, A-F)"},
      {std::string(48, '0'), "Key: a key of zeros encrypts nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    settings_test::ExpectRefused<DataTransferKeyDialog>(
        c.message, [&](DataTransferKeyDialog& d) { d.Key()->ChangeValue(c.text); });
  }
}

TEST_F(DataSettings, FtpAndEmailSwitches) {
  {
    FtpConfigurationDialog d(nullptr);
    d.Show();
    d.Secure()->SetValue(true);
    PressOk(d);
  }
  EXPECT_EQ(GetConfig()->secure_ftp, 1u);
  GetConfig()->secure_email = 1;
  EmailConfigurationDialog d(nullptr);
  d.Show();
  EXPECT_TRUE(d.Secure()->GetValue());
  EXPECT_FALSE(d.Secure()->IsEnabled());  // nothing encrypts mail
  d.Enable()->SetValue(false);
  PressOk(d);  // stops listeners that were not running
  EXPECT_FALSE(IsEmailEnabled());
  EXPECT_EQ(GetConfig()->secure_email, 1u);
}

TEST_F(DataSettings, Modem110OptionsAndRate) {
  SetModemDataRate("600S");
  SetModemDataMode(2);
  SetModemEnableMode(7);
  {
    Modem110OptionsDialog d(nullptr);
    EXPECT_TRUE(d.Mode(2)->GetValue());
    EXPECT_FALSE(d.Mode(2)->IsEnabled());
    EXPECT_TRUE(d.Enable(0)->GetValue());
    d.Show();
    d.ChooseRate("2400S");
    EXPECT_EQ(d.Rate()->GetLabel(), "2400S");
    d.Mode(1)->SetValue(true);
    d.Finish(wxID_CANCEL);
  }
  // Cancel keeps the stored rate as it keeps the buttons' settings.
  EXPECT_STREQ(GetModemDataRate(), "600S");
  EXPECT_EQ(GetModemDataMode(), 2);
  Modem110OptionsDialog d(nullptr);
  EXPECT_EQ(d.Rate()->GetLabel(), "600S");
  d.Show();
  d.Mode(1)->SetValue(true);
  d.Enable(2)->SetValue(true);
  d.ChooseRate("2400S");
  PressOk(d);
  EXPECT_EQ(GetModemDataMode(), 1);
  EXPECT_EQ(GetModemEnableMode(), 2);
  EXPECT_STREQ(GetModemDataRate(), "2400S");
}

// The rate button is never blank: with no rate stored it reads "DATARATE",
// and its box names it whatever the rate.
TEST_F(DataSettings, Modem110RateButtonIsLabelled) {
  for (const char* stored : {"", "600S"}) {
    SCOPED_TRACE(stored);
    SetModemDataRate(stored);
    Modem110OptionsDialog d(nullptr);
    EXPECT_EQ(d.Rate()->GetLabel(), *stored ? stored : "DATARATE");
    auto* box = dynamic_cast<wxStaticBox*>(d.Rate()->GetParent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), "DATARATE");
  }
}

TEST_F(DataSettings, Fs1052OptionsStoreRateCodesAndKeepUnknownValues) {
  Fs1052Options o = *GetFs1052Options();
  o.arq_min_rate = 110;  // no entry of the list
  o.frame_size_mode = 9;
  o.broadcast_rate = 13;
  o.trace = 1;
  SetFs1052Options(&o);
  {
    Fs1052OptionsDialog d(nullptr);
    EXPECT_EQ(d.MinRate()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(d.BroadcastRate()->GetSelection(), wxNOT_FOUND);
    d.Show();
    d.DefaultRate()->SetStringSelection("600 BPS");
    d.Long()->SetValue(true);
    d.MaxRate()->SetStringSelection("2400 BPS");
    PressOk(d);
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
  }
  const Fs1052Options* now = GetFs1052Options();
  EXPECT_EQ(now->arq_default_rate, 7u);
  EXPECT_EQ(now->arq_min_rate, 110u);
  EXPECT_EQ(now->arq_max_rate, 2400u);
  EXPECT_EQ(now->frame_size_mode, 9u);
  EXPECT_EQ(now->broadcast_rate, 13u);
  EXPECT_EQ(now->trace, 1u);
  Fs1052OptionsDialog d(nullptr);
  d.Show();
  d.Short()->SetValue(true);
  d.ArqMode(2)->SetValue(true);
  d.BroadcastRate()->SetStringSelection("150L");
  PressOk(d);
  EXPECT_EQ(now->arq_default_rate, 6u);
  EXPECT_EQ(now->broadcast_rate, 3u);
}

// The broadcast rate and the number of transmissions sit in the "Broadcast
// Mode" box.
TEST_F(DataSettings, Fs1052BroadcastSettingsAreGrouped) {
  Fs1052OptionsDialog d(nullptr);
  for (wxWindow* w : {static_cast<wxWindow*>(d.BroadcastRate()), d.Number(2)}) {
    auto* box = dynamic_cast<wxStaticBox*>(w->GetParent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), "Broadcast Mode");
  }
}

TEST_F(DataSettings, Fs1052OptionsRefuseOutOfRangeNumbers) {
  struct Case {
    size_t box;
    const char* text;
    const char* message;
  };
  const Case cases[] = {{0, "55", "Frame Size: Please enter an integer between 56 and 1023."},
                        {0, "1024", "Frame Size: Please enter an integer between 56 and 1023."},
                        {1, "0", "Retry Count: Please enter an integer between 1 and 100."},
                        {2, "51", "Transmissions: Please enter an integer between 1 and 50."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    settings_test::ExpectRefused<Fs1052OptionsDialog>(c.message, [&](Fs1052OptionsDialog& d) {
      d.Long()->SetValue(true);
      settings_test::Type(d.Number(c.box), c.text);
    });
  }
  Fs1052OptionsDialog d(nullptr);
  d.Show();
  static_cast<wxTextCtrl*>(d.Number(0))->ChangeValue("56");
  PressOk(d);
  EXPECT_EQ(GetFs1052Options()->frame_size, 56u);
}

}  // namespace

#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

// The "DATARATE" menu opens under its button: a click just below the
// button's lower left corner picks the menu's first rate.
TEST_F(DataSettings, Modem110RateMenuOpensUnderItsButton) {
  SetModemDataRate("600S");
  Modem110OptionsDialog d(nullptr);
  d.Show();
  // Where the operator sees the button: once the window manager has placed
  // the dialog.
  ASSERT_TRUE(window_driver::PumpUntilPlaced(&d));
  const wxPoint corner = d.Rate()->GetScreenRect().GetBottomLeft();
  // The menu runs its own loop: timers click in it, and close it when the
  // click missed it.
  class Step : public wxTimer {
   public:
    std::function<void()> run;
    void Notify() override { run(); }
  } click, close;
  click.run = [&] {
    wxUIActionSimulator sim;
    sim.MouseMove(corner + wxPoint(12, 10));
    wxMilliSleep(50);
    sim.MouseClick();
  };
  close.run = [] { wxUIActionSimulator().Char(WXK_ESCAPE); };
  click.StartOnce(400);
  close.StartOnce(1500);
  wxCommandEvent press(wxEVT_BUTTON, d.Rate()->GetId());
  press.SetEventObject(d.Rate());
  d.Rate()->ProcessWindowEvent(press);
  for (int i = 0; i < 30; ++i) wxTheApp->Yield(true);
  EXPECT_EQ(d.Rate()->GetLabel(), "75NL") << "the click below the button missed the menu";
  PressOk(d);
  EXPECT_STREQ(GetModemDataRate(), "75NL");
}

}  // namespace
