// Own-address and linking-protection key dialogs on a loaded database (no
// engine threads), driven by posted button events under Xvfb. What each OK
// did is read back from the database.
#include "ui/dialogs/own_address_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/ale_database.h"
#include "core/front_end.h"
#include "dialog_test_env.h"

namespace {

using dialog_test::PressOk;

// Drives the dialogs that add, delete, rename and list own addresses, the first-start prompt and
// the linking-protection key dialog. Tests fill the tables through database calls, write into a
// dialog's boxes and press OK, then read the tables back. A refused entry keeps the add, rename,
// prompt and key dialogs open, while deleting an address in use is reported through an engine
// message box. The own-address table is emptied before each test, so the first address added takes
// slot 0.
class OwnAddressDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    ClearOwnAddresses();
    dialog_test::Clear();
  }
  // Copies at most 15 characters into a zeroed record. The ASSERT returns only from this helper:
  // the calling test is marked failed but runs on.
  static void Add(const char* name) {
    OwnAddressRecord r{};
    std::strncpy(r.name, name, 15);
    ASSERT_NE(AddOwnAddress(&r), nullptr);
  }
};

TEST_F(OwnAddressDialogs, AddTakesValidAddressesOnly) {
  struct Case {
    const char* typed;
    bool added;       // an own address of that name afterwards
    bool stays_open;  // refused with a warning
  } cases[] = {
      {"k1abc", true, false},   // forced to capitals
      {"", false, false},       // an empty box adds nothing
      {"BAD NAME", false, true},
      {"A-B", false, true},
  };
  for (const Case& c : cases) {
    AddOwnAddressDialog d(nullptr);
    d.Show();
    d.Box()->SetValue(c.typed);  // as typed
    PressOk(d);
    std::string upper = c.typed;
    // The lookup uses the capitals the dialog should have stored: "k1abc" is searched for as
    // "K1ABC".
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    EXPECT_EQ(FindOwnAddress(upper.c_str()) != nullptr, c.added) << c.typed;
    EXPECT_EQ(d.IsShown(), c.stays_open) << c.typed;
    EXPECT_EQ(d.LastWarning().empty(), !c.stays_open) << c.typed;
  }
}

TEST_F(OwnAddressDialogs, DeleteRefusesAnAddressAChannelUses) {
  Add("ALPHA");
  Add("BRAVO");
  ChannelRecord ch{};
  ch.number = 7;
  ch.used = 1;
  // A channel refers to its own address by index, not by name, so deleting BRAVO would leave
  // channel 7 pointing at an empty slot.
  ch.own_address = FindOwnAddress("BRAVO")->index;
  ch.rx_frequency = ch.tx_frequency = 7000000;
  ASSERT_TRUE(StoreChannelRecord(&ch));

  DeleteOwnAddressDialog d(nullptr);
  ASSERT_EQ(d.List()->GetCount(), 2u);
  EXPECT_EQ(d.List()->GetString(0), "ALPHA");
  d.List()->SetValue("BRAVO");
  PressOk(d);
  EXPECT_NE(FindOwnAddress("BRAVO"), nullptr);
  ASSERT_EQ(dialog_test::EngineBoxes().size(), 1u);
  EXPECT_EQ(dialog_test::EngineBoxes()[0], "OWN Address In Use");

  DeleteOwnAddressDialog d2(nullptr);
  d2.List()->SetValue("ALPHA");
  PressOk(d2);
  EXPECT_EQ(FindOwnAddress("ALPHA"), nullptr);
  DeleteChannel(7);
}

TEST_F(OwnAddressDialogs, ModifyRenamesInPlaceAndRefusesDuplicatesAndBadNames) {
  Add("ALPHA");
  Add("BRAVO");
  // Taken before any rename and used for every check below: the new name must appear in this same
  // slot, or channels holding the index would lose their address.
  const int slot = FindOwnAddress("BRAVO")->index;
  struct Case {
    const char* typed;
    bool refused;
    const char* name_after;
  } cases[] = {
      {"ALPHA", true, "BRAVO"},     // another own address already has it
      {"BR AVO", true, "BRAVO"},    // not an ALE address
      {"CHARLIE", false, "CHARLIE"},
  };
  std::string current = "BRAVO";
  for (const Case& c : cases) {
    ModifyOwnAddressDialog d(nullptr, current);
    d.Show();
    EXPECT_EQ(d.Box()->GetValue(), current);
    d.Box()->ChangeValue(c.typed);
    PressOk(d);
    EXPECT_EQ(d.IsShown(), c.refused) << c.typed;
    EXPECT_STREQ(GetOwnAddressRecord(slot)->name, c.name_after) << c.typed;
    // The next dialog must open on the name the table now holds, which is still BRAVO after the
    // two refusals.
    current = c.name_after;
  }
  EXPECT_NE(FindOwnAddress("ALPHA"), nullptr);
}

TEST_F(OwnAddressDialogs, ListingShowsFourSlotsALine) {
  Add("ALPHA");
  SetOwnAddressAt("ECHO", 5);
  OwnAddressesDialog d(nullptr);
  const std::string listing = d.Listing();
  // Each slot takes 19 characters: two digits, a space, the name padded to 15 and a space. Four
  // slots make 76, and the line end makes 77.
  EXPECT_EQ(listing.substr(0, 77),
            "00 ALPHA           01 ............... 02 ............... 03 ............... \n");
  EXPECT_EQ(listing.substr(77, 38), "04 ............... 05 ECHO            ");
  // Slot 5 is on the second line, so five line ends show that empty slots after the last used one
  // are listed too.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 5);
}

TEST_F(OwnAddressDialogs, FirstStartPromptNeedsAnAddress) {
  OwnAddressDialog d(nullptr);
  d.Show();
  EXPECT_EQ(d.GetTitle(), "Own Address");
  PressOk(d);
  EXPECT_TRUE(d.IsShown()) << "an empty box keeps the dialog open";
  d.Box()->SetValue("w1aw");
  PressOk(d);
  EXPECT_FALSE(d.IsShown());
  EXPECT_NE(FindOwnAddress("W1AW"), nullptr);
}

class KeysDialog : public OwnAddressDialogs {};

TEST_F(KeysDialog, StoredKeysAreNeverShownAndStayUnlessChanged) {
  // The 14 digits split into six high and eight low: 000012 and 0000ABCD. Levels are one bit each
  // from AL0 up, so 0b11011 loses bits 3 and 4 on OK and is stored as 0b011.
  SetLpKey(0, 0x0000120000ABCDULL, 0b11011);  // AL0, AL1, AL3, AL4
  ClearLpKey(1);
  LinkingProtectionKeysDialog d(nullptr);
  d.Show();
  EXPECT_TRUE(d.KeyBox(0)->HasFlag(wxTE_PASSWORD));
  // The box holds a fixed placeholder instead of the key. Pressing OK with it untouched must keep
  // the stored key, as the checks on k[0] show.
  EXPECT_EQ(d.KeyBox(0)->GetValue(), LinkingProtectionKeysDialog::kStoredKey);
  EXPECT_EQ(d.KeyBox(0)->GetValue().find("ABCD"), wxString::npos);
  EXPECT_TRUE(d.Level(0, 0)->GetValue());
  EXPECT_TRUE(d.Level(0, 1)->GetValue());
  EXPECT_FALSE(d.Level(0, 2)->IsEnabled());
  EXPECT_TRUE(d.KeyBox(1)->IsEmpty());
  EXPECT_TRUE(d.Level(1, 0)->GetValue()) << "an unset key shows AL0";
  EXPECT_FALSE(d.Level(1, 1)->GetValue());

  d.KeyBox(1)->SetValue("0123456789abcd");
  PressOk(d);
  EXPECT_FALSE(d.IsShown());
  const LpKeyRecord* k = GetLpKeyTable();
  EXPECT_EQ(k[0].valid, 1u);
  EXPECT_EQ(k[0].key_high, 0x12u);
  EXPECT_EQ(k[0].key_low, 0xABCDu);
  EXPECT_EQ(k[0].levels, 0b011u) << "AL3 and AL4 are dropped";
  EXPECT_EQ(k[1].valid, 1u);
  EXPECT_EQ(k[1].key_high, 0x012345u);
  EXPECT_EQ(k[1].key_low, 0x6789ABCDu);
  EXPECT_EQ(k[1].levels, 0b001u);
}

// A key cut short (13 digits) or not hexadecimal is refused with a message
// naming its box, nothing stored; an empty box switches the key off, its
// value kept.
TEST_F(KeysDialog, EmptyBoxSwitchesOffAndAShortOrNonHexKeyIsRefused) {
  SetLpKey(2, 0x11111111111111ULL, 1);
  SetLpKey(3, 0x22222222222222ULL, 1);
  for (const char* typed : {"0123456789ABCG", "0123456789ABC", "12AB"}) {
    SCOPED_TRACE(typed);
    LinkingProtectionKeysDialog d(nullptr);
    d.Show();
    // Box 2 is valid and comes before the bad box 3, so a dialog that stored keys while still
    // checking them would already have switched key 2 off.
    d.KeyBox(2)->ChangeValue("");  // would switch off
    d.KeyBox(3)->ChangeValue(typed);
    PressOk(d);
    EXPECT_TRUE(d.IsShown());
    // rfind from position 0 returns 0 only when the warning starts with this text.
    EXPECT_EQ(d.LastWarning().rfind("KEY 3: enter 14 hexadecimal digits", 0), 0u) << d.LastWarning();
    EXPECT_EQ(GetLpKeyTable()[2].valid, 1u) << "nothing half-written";
    EXPECT_EQ(GetLpKeyTable()[3].key_low, 0x22222222u);
  }
  LinkingProtectionKeysDialog d(nullptr);
  d.Show();
  d.KeyBox(2)->ChangeValue("");
  PressOk(d);
  EXPECT_FALSE(d.IsShown());
  const LpKeyRecord& k = GetLpKeyTable()[2];
  EXPECT_EQ(k.valid, 0u);
  EXPECT_EQ(k.key_low, 0x11111111u) << "the value stays, switched off";
  EXPECT_EQ(GetLpKeyTable()[3].valid, 1u);
}

}  // namespace
