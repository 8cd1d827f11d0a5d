// Other-address and net dialogs: add and edit an address, the refused
// entries, deleting a net member, defining and editing a net, and the
// Address Information report.
#include "ui/dialogs/address_dialogs.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/ale_database.h"
#include "dialog_test_env.h"

namespace {

using dialog_test::PressOk;

class AddressDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    ClearOwnAddresses();
    ClearNets();
    for (int i = 0; i < kOtherAddressSlots; ++i) DeleteOtherAddress(i);
    for (int n = 1; n <= 100; ++n) DeleteChannel(n);
    dialog_test::Clear();
    OwnAddressRecord own{};
    std::strcpy(own.name, "SELF");
    AddOwnAddress(&own);
  }
};

// A time of 0 is stored as the book's default, and the operator is told so.
TEST_F(AddressDialogs, AddOtherAddressTakesDefaultsAndRefusesBadEntries) {
  struct Case {
    const char* name;
    const char* tt;
    const char* twr;
    bool refused;
    const char* said;  // the notice of what was stored
  } cases[] = {
      {"k9xyz", "0", "0", false, "TT (ms): 0 is stored as 1045.\nTWR (ms): 0 is stored as 2048.\n"},
      {"TWRONLY", "700", "0", false, "TWR (ms): 0 is stored as 2048.\n"},
      {"ASTYPED", "700", "900", false, ""},
      {"BAD NAME", "0", "0", true, nullptr},
      {"OKAY", "10001", "0", true, nullptr},   // adding takes 0..10000 ms
      {"OKAY", "", "0", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OtherAddressEditorDialog d(nullptr, "");
    d.Show();
    d.AddressBox()->SetValue(c.name);  // as typed
    d.TtBox()->ChangeValue(c.tt);
    d.TwrBox()->ChangeValue(c.twr);
    PressOk(d);
    EXPECT_EQ(d.IsShown(), c.refused);
    if (c.said) {
      EXPECT_EQ(d.LastWarning(), c.said);
    }
  }
  const OtherAddressRecord* r = FindOtherAddress("K9XYZ");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->tt, 1045u);
  EXPECT_EQ(r->twr, 2048u);
  EXPECT_EQ(r->dynamic, 0u);
  ASSERT_NE(FindOtherAddress("TWRONLY"), nullptr);
  EXPECT_EQ(FindOtherAddress("TWRONLY")->tt, 700u);
  ASSERT_NE(FindOtherAddress("ASTYPED"), nullptr);
  EXPECT_EQ(FindOtherAddress("ASTYPED")->twr, 900u);
  EXPECT_EQ(FindOtherAddress("OKAY"), nullptr);
}

TEST_F(AddressDialogs, ModifyOtherAddressRenamesAndSetsTimes) {
  AddOtherAddress("ALPHA", 0, 0, 0);
  AddOtherAddress("BRAVO", 0, 0, 0);
  const int slot = int(FindOtherAddress("ALPHA") - GetOtherAddressRecord(0));
  {
    OtherAddressEditorDialog d(nullptr, "ALPHA");
    d.Show();
    EXPECT_EQ(d.TtBox()->GetValue(), "1045");
    d.AddressBox()->ChangeValue("BRAVO");
    PressOk(d);
    EXPECT_TRUE(d.IsShown()) << "two stations of one name";
  }
  OtherAddressEditorDialog d(nullptr, "ALPHA");
  d.Show();
  d.AddressBox()->ChangeValue("ALPHA2");
  d.TtBox()->ChangeValue("30000");
  d.TwrBox()->ChangeValue("1500");
  PressOk(d);
  EXPECT_FALSE(d.IsShown());
  const OtherAddressRecord* r = GetOtherAddressRecord(slot);
  EXPECT_STREQ(r->name, "ALPHA2");
  EXPECT_EQ(r->tt, 30000u);
  EXPECT_EQ(r->twr, 1500u);
  EXPECT_EQ(FindOtherAddress("ALPHA"), nullptr);
}

TEST_F(AddressDialogs, AddNetDefinesItAndDeleteKeepsItsMembers) {
  AddOtherAddress("ALPHA", 0, 0, 0);
  {
    NetEditorDialog d(nullptr, NetEditorDialog::kAdd);
    d.Show();
    d.NameBox()->ChangeValue("NETONE");
    d.Slot(1)->SetValue("SELF");
    d.Slot(12)->SetValue("ALPHA");
    d.Slot(18)->SetValue("NEWONE");  // not in the book yet: added
    PressOk(d);
    EXPECT_FALSE(d.IsShown());
  }
  const NetRecord* net = FindNet("NETONE");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->member_count, 3);
  EXPECT_EQ(net->own_slot_1, 1u);
  EXPECT_NE(FindOtherAddress("NEWONE"), nullptr);

  // A member of a net cannot be deleted.
  DeleteOtherAddressDialog del(nullptr);
  del.List()->SetValue("ALPHA");
  PressOk(del);
  EXPECT_NE(FindOtherAddress("ALPHA"), nullptr);
  ASSERT_EQ(dialog_test::EngineBoxes().size(), 1u);
  EXPECT_EQ(dialog_test::EngineBoxes()[0], "OTHER Address In Use");

  // Without an own address the net is refused and the dialog stays open.
  dialog_test::Clear();
  NetEditorDialog bad(nullptr, NetEditorDialog::kAdd);
  bad.Show();
  bad.NameBox()->ChangeValue("NETTWO");
  bad.Slot(1)->SetValue("ALPHA");
  PressOk(bad);
  EXPECT_TRUE(bad.IsShown());
  EXPECT_EQ(FindNet("NETTWO"), nullptr);
  ASSERT_EQ(dialog_test::EngineBoxes().size(), 1u);
  EXPECT_EQ(dialog_test::EngineBoxes()[0], "Missing OWN Address");
}

TEST_F(AddressDialogs, ModifyNetKeepsItConsistentAndListChangesNothing) {
  AddOtherAddress("ALPHA", 0, 0, 0);
  AddOtherAddress("BRAVO", 0, 0, 0);
  const char* names[] = {"NETONE", "SELF", "ALPHA"};
  ASSERT_EQ(DefineNet(names, 3), 1);
  const int index = FindNet("NETONE")->index;
  {
    NetEditorDialog list(nullptr, NetEditorDialog::kList, index);
    EXPECT_EQ(list.GetTitle(), "List Net Address");
    EXPECT_EQ(list.Slot(2)->GetValue(), "ALPHA");
    EXPECT_FALSE(list.Slot(2)->IsEnabled());
    EXPECT_EQ(list.FindWindow(wxID_CANCEL), nullptr);
  }
  NetEditorDialog d(nullptr, NetEditorDialog::kModify, index);
  d.Show();
  EXPECT_EQ(d.Slot(1)->GetValue(), "SELF");
  // The own address moves to slot 3; BRAVO takes slot 1; a name in no book
  // is dropped.
  d.Slot(1)->SetValue("BRAVO");
  d.Slot(3)->SetValue("SELF");
  d.Slot(4)->SetValue("NOBODY");
  PressOk(d);
  const NetRecord* net = GetNetRecord(index);
  EXPECT_EQ(net->member_count, 3);
  EXPECT_EQ(net->member[0], uint32_t(FindOtherAddress("BRAVO") - GetOtherAddressRecord(0)));
  EXPECT_EQ(net->own_slot_0, 2u);
  EXPECT_EQ(net->own_slot_1, 3u);
  EXPECT_EQ(net->member[2], uint32_t(FindOwnAddress("SELF")->index));
  EXPECT_EQ(FindOtherAddress("NOBODY"), nullptr);
}

// The labels of the next modal dialog, which it cancels.
class LabelTaker : public wxModalDialogHook {
 public:
  std::vector<std::string> labels;

 protected:
  int Enter(wxDialog* dialog) override {
    for (wxWindow* w : dialog->GetChildren())
      if (auto* t = dynamic_cast<wxStaticText*>(w)) labels.push_back(t->GetLabel().ToStdString());
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

TEST_F(AddressDialogs, ListOtherLabelsEachBoxOnce) {
  LabelTaker taker;
  taker.Register();  // asked before the environment's recorder
  RunListOtherAddresses(nullptr);
  taker.Unregister();
  EXPECT_EQ(std::count(taker.labels.begin(), taker.labels.end(), "Chan"), 1);
  EXPECT_EQ(std::count(taker.labels.begin(), taker.labels.end(), "Other Address"), 1);
}

// Addresses > Modify > Net and List > Net: OK on the list with a net
// chosen opens that net's editor (as a double click does); OK with none
// chosen opens none.
class NetPicker : public wxModalDialogHook {
 public:
  std::string pick;  // chosen in the list before its OK; empty: none
  std::vector<std::string> editors;  // title and net name of each editor opened

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* editor = dynamic_cast<NetEditorDialog*>(dialog)) {
      editors.push_back(editor->GetTitle().ToStdString() + " " + editor->NameBox()->GetValue().ToStdString());
      return wxID_CANCEL;
    }
    for (wxWindow* w : dialog->GetChildren())
      if (auto* list = dynamic_cast<wxListBox*>(w); list && !pick.empty()) list->SetStringSelection(pick);
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

TEST_F(AddressDialogs, SelectNetOkOpensTheChosenNetsEditor) {
  const char* one[] = {"NETONE", "SELF"};
  const char* two[] = {"NETTWO", "SELF"};
  ASSERT_EQ(DefineNet(one, 2), 1);
  ASSERT_EQ(DefineNet(two, 2), 1);
  struct Case {
    NetEditorDialog::Mode mode;
    const char* pick;
    const char* opened;  // null: no editor
  } cases[] = {
      {NetEditorDialog::kModify, "NETTWO", "Modify Net Address NETTWO"},
      {NetEditorDialog::kList, "NETONE", "List Net Address NETONE"},
      {NetEditorDialog::kModify, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    NetPicker picker;
    picker.pick = c.pick;
    picker.Register();  // asked before the environment's recorder
    RunSelectNet(nullptr, c.mode);
    picker.Unregister();
    if (c.opened)
      EXPECT_EQ(picker.editors, std::vector<std::string>{c.opened});
    else
      EXPECT_TRUE(picker.editors.empty());
  }
}

TEST_F(AddressDialogs, AddressInformationReport) {
  OtherAddressRecord* r = AddOtherAddress("ALPHA", 0, 0, 0);
  ASSERT_NE(r, nullptr);
  r->heard_age = 1500;
  r->last_channel = 3;
  ChannelRecord c{};
  c.number = 5;
  c.used = 1;
  c.groups = 0;  // in use, outside the current group
  ASSERT_TRUE(StoreChannelRecord(&c));
  const std::string report = AddressInformationReport("ALPHA", 0);
  const int slot = int(r - GetOtherAddressRecord(0));
  char row[80];
  std::snprintf(row, sizeof row, "%.2d ALPHA             S  2048    1045    01:01:00  03\r\n", slot);
  EXPECT_NE(report.find(row), std::string::npos) << report;
  EXPECT_NE(report.find("0    A    A    A    A    A    N    A"), std::string::npos) << report;
  EXPECT_EQ(report.find("LQA Cell for Channel"), std::string::npos) << "channel 0 not in the group";
  const std::string all = AddressInformationReport("", 0);
  EXPECT_EQ(all.substr(0, 3), "00 ");
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 250);
}

}  // namespace
