// Number boxes as the operator types into them, key by key (the toolkit's
// input simulator): a box whose minimum has two digits takes a number typed
// from empty, and a number past the maximum stays as typed until OK refuses
// it with the range message, the focus on the box and nothing stored.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/database/config_block.h"
#include "ui/dialogs/data_settings_dialogs.h"
#include "ui/dialogs/dialog_test_env.h"
#include "ui/dialogs/settings_dialogs.h"
#include "ui/window_driver.h"

namespace {

using window_driver::PumpUntil;

// Types text into box, key by key, once the box has the keyboard focus.
// False when the focus never came.
bool TypeKeys(wxDialog& d, wxWindow* box, const std::string& text) {
  d.Show();
  d.Raise();
  box->SetFocus();
  if (!PumpUntil([&] { return wxWindow::FindFocus() == box; }, 3000)) return false;
  static_cast<wxTextCtrl*>(box)->Clear();
  wxUIActionSimulator sim;
  sim.Text(text.c_str());
  PumpUntil([&] { return static_cast<wxTextCtrl*>(box)->GetValue().length() >= text.size(); }, 2000);
  return true;
}

class NumberTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    dialog_test::Clear();
  }
};

TEST_F(NumberTyping, ABoxWithATwoDigitMinimumTakesWhatIsTyped) {
  Fs1052OptionsDialog d(nullptr);
  d.Long()->SetValue(true);
  ASSERT_TRUE(TypeKeys(d, d.Number(0), "200")) << "no keyboard focus";
  EXPECT_EQ(static_cast<wxTextCtrl*>(d.Number(0))->GetValue(), "200");
  dialog_test::PressOk(d);
  EXPECT_EQ(d.LastWarning(), "");
  EXPECT_EQ(GetFs1052Options()->frame_size, 200u);
}

TEST_F(NumberTyping, ANumberPastTheMaximumIsRefusedOnOkNotCut) {
  const ConfigBlock before = *GetConfig();
  KoralDialog d(nullptr);
  ASSERT_TRUE(TypeKeys(d, d.Control(0), "256")) << "no keyboard focus";
  EXPECT_EQ(static_cast<wxTextCtrl*>(d.Control(0))->GetValue(), "256") << "no digit dropped";
  d.Control(2)->SetFocus();
  dialog_test::PressOk(d);
  EXPECT_NE(d.LastWarning().find(": Please enter an integer between 0 and 255."), std::string::npos);
  EXPECT_TRUE(d.IsShown());
  EXPECT_EQ(std::memcmp(&before, GetConfig(), sizeof before), 0) << "nothing stored";
  EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == d.Control(0); }, 2000)) << "the focus is on the box";
}

}  // namespace
