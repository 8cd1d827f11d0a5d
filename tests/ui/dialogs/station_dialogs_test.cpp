// Ambush list and editor, the received-AMD report, the linked-station list,
// read back from the database; the Report dialog and the capitals-only boxes.
#include "ui/dialogs/station_dialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <cstring>
#include <string>

#include "ale/call_placement.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "dialog_test_env.h"

namespace {

using dialog_test::PressOk;

class StationDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    ConfigBlock* c = GetConfig();
    for (auto& name : c->ambush_names) std::memset(name, 0, sizeof name);
    c->ambush_enabled = 0;
    for (int i = 0; i < kAmdSlots; ++i) GetAmdStore()[i] = AmdRecord{};
  }
};

TEST_F(StationDialogs, AmbushAddsDeletesAndEditsEntries) {
  {
    AmbushDialog d(nullptr);
    d.Show();
    for (const char* name : {"K9AMB", "K9AMB", ""}) {  // twice, and an empty one: added once
      d.AddressBox()->ChangeValue(name);
      d.AddAddress();
    }
    d.AddressBox()->ChangeValue("W1DEL");
    d.AddAddress();
    EXPECT_EQ(d.List()->GetCount(), 2u);
    d.List()->SetSelection(d.List()->FindString("W1DEL"));
    d.DeleteSelected();
    EXPECT_EQ(d.List()->GetCount(), 1u);
    d.Enable()->SetValue(true);
    PressOk(d);
  }
  EXPECT_EQ(GetConfig()->ambush_enabled, 1u);
  AmbushAddressDialog edit(nullptr, "K9AMB");
  EXPECT_EQ(edit.GetTitle(), "K9AMB");
  edit.Show();
  edit.Text()->SetValue("qrv on 7102");
  edit.Terminate()->SetValue(true);
  PressOk(edit);
  EXPECT_STREQ(GetAmbushText("K9AMB"), "QRV ON 7102");
  EXPECT_EQ(GetAmbushFlag("K9AMB"), 1u);
  AmbushDialog again(nullptr);
  EXPECT_EQ(again.List()->FindString("W1DEL"), wxNOT_FOUND);
  EXPECT_TRUE(again.Enable()->GetValue());
}

TEST_F(StationDialogs, AmdReportListsOldestFirstAndMarksBadCrc) {
  EXPECT_EQ(AmdReceivedReport(), " NO AMD HAS BEEN RECEIVED\r\n");
  AmdRecord* store = GetAmdStore();
  const int ring = GetAmdRingIndex();
  auto put = [&](int k, const char* sender, const char* text, uint32_t crc, uint32_t channel, int hour) {
    AmdRecord& r = store[(ring + k) % kAmdSlots];
    r.used = 1;
    const int32_t time[7] = {0, 30, 15, hour, 19, 12, 2026};
    std::memcpy(r.time, time, sizeof time);
    r.crc_status = crc;
    std::strcpy(r.sender, sender);
    std::strcpy(r.text, text);
    r.channel = channel;
  };
  put(5, "K9NEW", "SECOND", 2, 7, 11);
  put(0, "K9OLD", "FIRST", 3, 12, 10);
  EXPECT_EQ(AmdReceivedReport(),
            "[12-19-2026 10:15:30][CH 12][K9OLD          ][FIRST[CRC BAD]]\r\n"
            "[12-19-2026 11:15:30][CH 07][K9NEW          ][SECOND]\r\n");
}

TEST_F(StationDialogs, StationsLinkedListsTheTable) {
  ClearLinkedStations();
  AddOtherAddress("K9BBB", 0, 0, 0);
  AddOtherAddress("K9AAA", 0, 0, 0);
  AddLinkedStation("K9BBB");
  AddLinkedStation("K9AAA");
  StationsLinkedDialog d(nullptr);
  ASSERT_EQ(d.List()->GetCount(), 2u);
  EXPECT_EQ(d.List()->GetString(0), "K9AAA");
  ClearLinkedStations();
}

}  // namespace

namespace {

TEST(ReportDialogTest, TextsGoBackIntoTheirFields) {
  ConfigBlock* c = GetConfig();
  std::strcpy(c->report_comment, "OLD");
  ReportDialog d(nullptr);
  d.Show();
  EXPECT_EQ(d.comment, "OLD");
  d.manual = "manual text";
  d.comment = wxString(25, 'c');  // the whole field
  d.use_gps = true;
  d.TransferDataToWindow();
  dialog_test::PressOk(d);
  EXPECT_FALSE(d.IsShown());
  EXPECT_STREQ(c->report_manual_text, "MANUAL TEXT");
  EXPECT_EQ(std::string(c->report_comment), std::string(25, 'C'));
  EXPECT_EQ(c->report_comment[25], '\0');
  EXPECT_EQ(c->report_use_gps, 1u);
}

}  // namespace

namespace {

// Types as the operator does (the X server's keyboard) into the box, with
// the cursor at `at` (the focus selects the whole text first).
void TypeInto(wxWindow* box, const char* keys, long at = -1) {
  box->SetFocus();
  for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  if (at >= 0) dynamic_cast<wxTextEntry*>(box)->SetInsertionPoint(at);
  wxUIActionSimulator().Text(keys);
  for (int i = 0; i < 50; ++i) wxTheApp->Yield(true);
}

// The capitals-only boxes keep the keys in the order typed, also when the
// cursor stands inside the text, and the Report dialog stores what was typed.
TEST(CapitalsBoxes, TypedKeysKeepTheirOrder) {
  {
    ReportDialog d(nullptr);
    d.manual.clear();
    d.TransferDataToWindow();
    d.Show();
    wxTextCtrl* manual = nullptr;
    for (wxWindow* w : d.GetChildren())
      if ((manual = dynamic_cast<wxTextCtrl*>(w))) break;
    ASSERT_NE(manual, nullptr);
    TypeInto(manual, "abc 123");
    EXPECT_EQ(manual->GetValue(), "ABC 123");
    dialog_test::PressOk(d);
    EXPECT_STREQ(GetConfig()->report_manual_text, "ABC 123");
  }
  wxDialog holder(nullptr, wxID_ANY, "boxes");
  wxTextCtrl* address = NewAddressBox(&holder, "K1AC");
  wxComboBox* names = NewNameList(&holder, {"ALPHA"});
  holder.Show();
  TypeInto(address, "b", 3);
  EXPECT_EQ(address->GetValue(), "K1ABC");
  TypeInto(names, "gui station");
  EXPECT_EQ(names->GetValue(), "GUI STATION");
}

}  // namespace

#include "ui/dialogs/settings_test_util.h"
#include "ui/window_driver.h"

namespace {

// "Use GPS" stands inside its "GPS Configuration" box, and what is checked
// there is stored on OK.
TEST(ReportDialogTest, UseGpsStandsInTheGpsConfigurationBox) {
  GetConfig()->report_use_gps = 0;
  ReportDialog d(nullptr);
  d.Show();
  // Measured once a window manager has placed and sized it.
  ASSERT_TRUE(window_driver::PumpUntilPlaced(&d));
  wxCheckBox* use = settings_test::FindLabelled<wxCheckBox>(&d, "Use GPS");
  ASSERT_NE(use, nullptr);
  settings_test::ExpectInBox(use, "GPS Configuration");
  use->SetValue(true);
  dialog_test::PressOk(d);
  EXPECT_FALSE(d.IsShown());
  EXPECT_EQ(GetConfig()->report_use_gps, 1u);
}

}  // namespace
