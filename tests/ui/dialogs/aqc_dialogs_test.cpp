// The AQC-ALE order dialogs, observed through the link layer: the call
// addresses set, the sections queued for the frame (QAMD codes, command
// words) and the temporary channel (no engine threads, so nothing is sent).
#include "ui/dialogs/aqc_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ale/aqc_requests.h"
#include "ale/aqc_words.h"
#include "ale/call_placement.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "core/database/ale_database.h"
#include "core/pointer_queue.h"
#include "ui/dialogs/dialog_test_env.h"
#include "ui/dialogs/settings_test_util.h"

namespace {

using dialog_test::PressOk;
using settings_test::Type;

std::vector<std::string> CallAddresses() {
  std::vector<std::string> out;
  for (int i = 0; i < GetCallAddressCount(); ++i) out.emplace_back(GetCallAddress(i));
  return out;
}

// The traffic sections queued, as their codes (QAMD) or words (prepared).
struct Traffic {
  std::vector<uint8_t> qamd;
  std::vector<uint32_t> words;
  int sections = 0;
};
Traffic QueuedTraffic() {
  Traffic t;
  QueueForEach(GetTrafficQueue(), [&](void* p) {
    ++t.sections;
    const auto* s = static_cast<SectionRecord*>(p);
    if (s->type == kSectionQamd) {
      const auto* q = reinterpret_cast<const QamdSectionRecord*>(s);
      t.qamd.assign(q->codes, q->codes + q->length);
    } else if (s->type == kSectionPrepared) {
      const auto* w = reinterpret_cast<const PreparedSectionRecord*>(s);
      t.words.assign(w->words, w->words + w->count);
    }
  });
  return t;
}

void Key(QuickAmdDialog& d, int code) {
  wxKeyEvent e(wxEVT_CHAR);
  e.m_keyCode = code;
  e.SetEventObject(d.PreviewBox());
  d.PreviewBox()->ProcessWindowEvent(e);
}

class AqcDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    InitFrameComposer();
    FlushAllSections();
    ClearLinkedStations();
    SetCallAddressList(nullptr, 0);
    SetQamdMode(0);
    for (const char* name : {"K9AQC", "W1ALE", "K9AQCLONGNAME"})
      if (!FindOtherAddress(name)) {
        ASSERT_NE(AddOtherAddress(name, 0, 0, 0), nullptr);
      }
    linksm::SetState(LS_LINKED_IDLE);
    dialog_test::Clear();
  }
  void TearDown() override {
    FlushAllSections();
    ClearLinkedStations();
  }
};

TEST_F(AqcDialogs, TheComposerFillsAndEmptiesSlots) {
  MeetMeDialog d(nullptr);
  EXPECT_EQ(d.Addresses(), std::vector<std::string>{"?@?"});
  d.AddAddress("K9AQC");
  d.AddAddress("W1ALE");
  d.AddAddress("K9AQC");  // twice: two slots
  EXPECT_EQ(d.ListText(), " K9AQC W1ALE K9AQC");
  d.DeleteAddress("K9AQC");  // empties both
  EXPECT_EQ(d.Addresses(), std::vector<std::string>{"W1ALE"});
  for (int i = 0; i < kMaxAqcRequestAddresses + 3; ++i) d.AddAddress("K9AQC");
  EXPECT_EQ(d.Addresses().size(), static_cast<size_t>(kMaxAqcRequestAddresses));  // one order's worth
  // The book's names are offered in both lists.
  EXPECT_NE(d.AddList()->FindString("W1ALE"), wxNOT_FOUND);
  EXPECT_NE(d.DeleteList()->FindString("K9AQC"), wxNOT_FOUND);
}

TEST_F(AqcDialogs, QuickAmdTypedAndPickedCodes) {
  QuickAmdDialog d(nullptr);
  d.Show();
  for (int c : {'h', 'e', 'l', 'l', 'o'}) Key(d, c);
  EXPECT_EQ(d.Codes(), (std::vector<uint8_t>{'H', 0x80, 'E', 0x80, 'L', 0x80, 'L', 0x80, 'O', 0x80}));
  EXPECT_EQ(d.PreviewBox()->GetValue(), "HELLO");
  Key(d, WXK_BACK);  // only the last 0x80 goes: the text stays
  EXPECT_EQ(d.Codes().size(), 9u);
  EXPECT_EQ(d.PreviewBox()->GetValue(), "HELLO");
  Key(d, '~');  // not an ALE character
  Key(d, WXK_F5);
  EXPECT_EQ(d.Codes().size(), 9u);

  QuickAmdDialog w(nullptr);
  w.Show();
  wxCommandEvent click(wxEVT_LISTBOX_DCLICK, w.Dictionary(0)->GetId());
  click.SetInt(0);
  w.Dictionary(0)->ProcessWindowEvent(click);
  EXPECT_EQ(w.Codes(), (std::vector<uint8_t>{0x02, 0x80}));
  EXPECT_EQ(w.PreviewBox()->GetValue(), "A");
  w.PickWord(1, 3);
  w.PickWord(2, 0);
  EXPECT_EQ(w.Codes(), (std::vector<uint8_t>{0x02, 0x80, 0x80, 0xE3, 0x81, 0xE0}));
  // Dictionary lines that are not loaded show their dictionary and code,
  // and the dialog says which files give the words.
  EXPECT_EQ(w.Dictionary(1)->GetString(0), "{1.96}");
  EXPECT_EQ(w.Dictionary(0)->GetCount(), 30u);
  EXPECT_EQ(w.Dictionary(2)->GetCount(), 32u);
  EXPECT_NE(dialog_test::StaticTexts(&w).find("dict1.txt and dict2.txt in the station folder"), std::string::npos)
      << dialog_test::StaticTexts(&w);
}

TEST_F(AqcDialogs, QuickAmdCodedTextIsBoundedToOneSection) {
  QuickAmdDialog d(nullptr);
  d.Show();
  for (int i = 0; i < 200; ++i) Key(d, 'A' + i % 26);
  EXPECT_EQ(d.Codes().size(), kQuickAmdMaxCodes);
  EXPECT_EQ(d.PreviewBox()->GetValue().size(), kQuickAmdMaxCodes / 2);
  d.AddAddress("K9AQC");
  PressOk(d);
  EXPECT_EQ(QueuedTraffic().qamd.size(), kQuickAmdMaxCodes);  // all of it queued
}

TEST_F(AqcDialogs, QuickAmdOkSendsToTheListOrNothingWhenEmpty) {
  {
    SetQamdMode(1);
    QuickAmdDialog d(nullptr);
    d.Show();
    PressOk(d);
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
    EXPECT_EQ(GetQamdMode(), 1u);  // as it was
    EXPECT_EQ(QueuedTraffic().sections, 0);
    SetQamdMode(0);
  }
  QuickAmdDialog d(nullptr);
  d.Show();
  Key(d, 'q');
  d.AddAddress("W1ALE");
  d.AddAddress("K9AQC");
  PressOk(d);
  EXPECT_EQ(CallAddresses(), (std::vector<std::string>{"W1ALE", "K9AQC"}));
  EXPECT_EQ(QueuedTraffic().qamd, (std::vector<uint8_t>{'Q', 0x80}));
  EXPECT_EQ(GetQamdMode(), 0u);
}

TEST_F(AqcDialogs, MeetMeSendsTheFrequenciesAndTakesTheTemporaryChannel) {
  MeetMeDialog d(nullptr);
  d.Show();
  Type(d.Control(0), "7102000");
  Type(d.Control(1), "10145500");
  static_cast<wxCheckBox*>(d.Control(2))->SetValue(true);  // RX LSB
  PressOk(d);
  EXPECT_EQ(d.GetReturnCode(), wxID_OK);
  EXPECT_EQ(CallAddresses(), std::vector<std::string>{"?@?"});
  const ChannelRecord* temp = GetChannelRecord(0);
  EXPECT_EQ(temp->rx_frequency, 7102000u);
  EXPECT_EQ(temp->tx_frequency, 10145500u);
  EXPECT_EQ(temp->rx_mode, 0u);
  EXPECT_EQ(temp->tx_mode, 1u);
  uint32_t words[3];
  PackAqcFrequencyWords(0, AqcFrequencyModeField(0, 1), 7102000, 10145500, words);
  EXPECT_EQ(QueuedTraffic().words, std::vector<uint32_t>(words, words + 3));
}

TEST_F(AqcDialogs, NumbersOutsideTheirRangesAreRefused) {
  struct Case {
    int dialog;  // 0 Meet Me, 1 Slot Assignment
    size_t field;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, "0", "RX Frequency (Hz): Please enter an integer between 1000000 and 30000000."},  // left as opened
      {0, 1, "30000001", "TX Frequency (Hz): Please enter an integer between 1000000 and 30000000."},
      {0, 0, "7 MHz", "RX Frequency (Hz): Please enter an integer between 1000000 and 30000000."},
      {1, 0, "32", "Slot Number: Please enter an integer between 0 and 31."},
      {1, 1, "2048", "Slot Width (TW): Please enter an integer between 0 and 2047."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    auto run = [&](auto& d) {
      d.Show();
      Type(d.Control(0), k.dialog == 0 ? "7102000" : "3");
      Type(d.Control(1), k.dialog == 0 ? "7102000" : "100");
      Type(d.Control(k.field), k.text);
      PressOk(d);
      EXPECT_EQ(d.LastWarning(), k.message);
      EXPECT_TRUE(d.IsShown());
      EXPECT_EQ(QueuedTraffic().sections, 0);
    };
    if (k.dialog == 0) {
      MeetMeDialog d(nullptr);
      run(d);
    } else {
      SlotAssignmentDialog d(nullptr);
      run(d);
    }
  }
}

TEST_F(AqcDialogs, ChannelDefinitionAndSlotAssignment) {
  ChannelRecord ch{};
  ch.number = 12;
  ch.used = 1;
  ch.rx_frequency = 5371500;
  ch.tx_frequency = 5372500;
  ch.rx_mode = 0;
  ch.tx_mode = 1;
  ASSERT_TRUE(StoreChannelRecord(&ch));
  {
    ChannelDefinitionDialog d(nullptr);
    d.Show();
    EXPECT_NE(d.Channel()->FindString("12  RX   5371500Hz - TX   5372500Hz"), wxNOT_FOUND);
    d.Channel()->SetValue("12  RX   5371500Hz - TX   5372500Hz");
    d.AddAddress("K9AQC");
    PressOk(d);
    uint32_t words[3];
    PackAqcFrequencyWords(12, AqcFrequencyModeField(0, 1), 5371500, 5372500, words);
    EXPECT_EQ(QueuedTraffic().words, std::vector<uint32_t>(words, words + 3));
    EXPECT_EQ(CallAddresses(), std::vector<std::string>{"K9AQC"});
    FlushAllSections();
  }
  {
    ChannelDefinitionDialog d(nullptr);  // a number that names no channel: nothing
    d.Show();
    d.Channel()->SetValue("101");
    PressOk(d);
    EXPECT_EQ(QueuedTraffic().sections, 0);
  }
  SlotAssignmentDialog d(nullptr);
  d.Show();
  Type(d.Control(0), "31");
  Type(d.Control(1), "2047");
  d.AckThis()->SetValue(true);
  PressOk(d);
  EXPECT_EQ(QueuedTraffic().words, std::vector<uint32_t>{PackAqcSlotWord(31, 2047)});
  EXPECT_EQ(CallAddresses(), std::vector<std::string>{"?@?"});
}

TEST_F(AqcDialogs, LinkedStationOrdersTakeAWholeAddress) {
  AddLinkedStation("K9AQCLONGNAME");  // longer than six characters
  {
    AqcLinkedStationDialog d(nullptr, AqcLinkedStationDialog::kTerminateOther);
    EXPECT_EQ(d.GetTitle(), "Terminate Other Address");
    ASSERT_EQ(d.List()->GetCount(), 1u);
    d.Show();
    d.List()->SetValue(d.List()->GetString(0));
    PressOk(d);
    EXPECT_EQ(CallAddresses(), std::vector<std::string>{"K9AQCLONGNAME"});
  }
  SetCallAddressList(nullptr, 0);
  AqcLinkedStationDialog d(nullptr, AqcLinkedStationDialog::kAckRequest);
  d.Show();
  PressOk(d);  // empty: nothing
  EXPECT_EQ(GetCallAddressCount(), 0);
  EXPECT_EQ(QueuedTraffic().sections, 0);
}

}  // namespace
