// The Radio Control panel: keypad entries tune the scratch channel (the
// model's bytes on a pseudo-terminal linked as com2), the limits, the step
// buttons, the volume slider by model and SAVE.
#include "ui/dialogs/radio_control_dialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/event_queue.h"
#include "core/mmi/command_path.h"
#include "core/worker_thread.h"
#include "radio/radio_models.h"
#include "radio/radio_state.h"
#include "ui/dialogs/dialog_test_env.h"
#include "ui/dialogs/settings_test_util.h"

namespace {

constexpr int kKenwood = 53;

wxButton* FindButton(wxWindow* in, const wxString& label) {
  for (wxWindow* w : in->GetChildren()) {
    if (auto* b = dynamic_cast<wxButton*>(w); b && b->GetLabel() == label) return b;
    if (wxButton* b = FindButton(w, label)) return b;
  }
  return nullptr;
}

// Presses the buttons with these labels, in order.
void Press(RadioControlDialog& d, const std::vector<const char*>& labels) {
  for (const char* l : labels) {
    wxButton* b = FindButton(&d, l);
    ASSERT_NE(b, nullptr) << l;
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
  }
}

uint32_t ScratchHz() { return GetChannelRecord(0)->rx_frequency; }

class RadioControl : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    ClearChannels();
    ConfigBlock* c = GetConfig();
    c->radio_type = kKenwood;
    c->cat_port = c->ptt_port = 2;
    RadioSetupPorts();
    radio_.Drain();  // the model's set-up
    RadioState().kenwood_model_id.store(19);  // what a TS-480 answers
    dialog_test::Clear();
  }
  settings_test::PtyPort radio_{"com2"};
};

TEST_F(RadioControl, KeypadEntriesTuneTheScratchChannel) {
  RadioControlDialog d(nullptr);
  d.Show();
  Press(d, {"7", "*", "1", "Mhz"});
  EXPECT_EQ(d.EntryText(), " 7100000");
  EXPECT_EQ(ScratchHz(), 7100000u);
  EXPECT_EQ(GetChannelRecord(0)->tx_frequency, 7100000u);
  const std::string got = radio_.Drain();
  EXPECT_NE(got.find("FA00007100000;"), std::string::npos) << got;
  EXPECT_EQ(GetCurrentChannel(), 0);
}

// An entry outside the panel's limits is refused with a message naming
// them: nothing is stored or sent, the entry stays for the operator to mend.
TEST_F(RadioControl, EntriesAreReadInDecimalAndRefusedOutsideTheLimits) {
  constexpr uint32_t kOpening = 10000000;  // the scratch channel as the panel opens
  struct Case {
    std::vector<const char*> keys;
    uint32_t hz;          // stored and tuned
    const char* refused;  // the entry as the message names it; null: taken
  };
  const Case cases[] = {
      {{"1", "4", "0", "7", "4", "*", "5", "Khz"}, 14074500, nullptr},
      {{"1", "*", "0", "0", "0", "0", "0", "0", "5", "Mhz"}, 1000000, nullptr},  // truncated
      {{"1", "0", "0", "0", "0", "ENTER"}, kPanelLowestHz, nullptr},
      {{"8", "8", "Mhz"}, kPanelHighestHz, nullptr},
      {{"*", "5", "Mhz"}, 500000, nullptr},
      {{"7", "*", "*", "3", "Mhz"}, 7000000, nullptr},  // the number ends at the second point
      {{"1", "0", "0", "ENTER"}, kOpening, "100 Hz"},
      {{"9", "0", "Mhz"}, kOpening, "90 MHz"},
      {{"9", "9", "9", "9", "9", "9", "9", "9", "9", "ENTER"}, kOpening, "999999999 Hz"},
      {{"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "ENTER"}, kOpening, "999999999999 Hz"},
      {{"CLEAR", "ENTER"}, kOpening, "0 Hz"},  // no number reads as 0
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(k.keys.begin(), k.keys.end())));
    RadioControlDialog d(nullptr);
    d.Show();
    radio_.Drain();
    Press(d, k.keys);
    EXPECT_EQ(ScratchHz(), k.hz);
    if (!k.refused) {
      EXPECT_EQ(d.EntryText(), " " + std::to_string(k.hz));
      EXPECT_EQ(d.LastWarning(), "");
      continue;
    }
    EXPECT_EQ(d.LastWarning(), std::string("Frequency ") + k.refused +
                                   " is outside the panel's range, 10000 to 88000000 Hz: nothing was tuned.");
    EXPECT_EQ(radio_.Drain().find("FA"), std::string::npos) << "tuned";
    EXPECT_NE(d.EntryText(), " " + std::to_string(kOpening)) << "the entry was not kept";
  }
}

TEST_F(RadioControl, EditingKeysAndANewEntryAfterEnter) {
  RadioControlDialog d(nullptr);
  d.Show();
  Press(d, {"DEL", "5", "DEL"});
  EXPECT_EQ(d.EntryText(), "5");  // a single digit stays
  Press(d, {"CLEAR"});
  EXPECT_EQ(d.EntryText(), "");
  Press(d, {"3", "5", "0", "0", "0", "ENTER", "8"});
  EXPECT_EQ(d.EntryText(), "8");  // replaces the shown frequency
  EXPECT_EQ(ScratchHz(), 35000u);
  // Mhz, Khz and ENTER do nothing unless the operator has typed.
  Press(d, {"Mhz", "Mhz"});
  EXPECT_EQ(ScratchHz(), 8000000u);
}

TEST_F(RadioControl, StepsStopAtTheLimitsWithoutSending) {
  RadioControlDialog d(nullptr);
  d.Show();
  Press(d, {"8", "7", "9", "9", "9", "5", "0", "0", "ENTER"});
  radio_.Drain();
  Press(d, {"UP"});  // 1 kHz step from opening
  EXPECT_EQ(d.EntryText(), " 88000000");
  EXPECT_EQ(ScratchHz(), 87999500u);
  EXPECT_EQ(radio_.Drain(), "");
  Press(d, {"1", "0", "0", "0", "0", "ENTER"});
  d.SetStepHz(10);
  Press(d, {"UP"});
  EXPECT_EQ(ScratchHz(), 10010u);
  Press(d, {"DN", "DN"});
  EXPECT_EQ(d.EntryText(), " 10000");
  EXPECT_EQ(ScratchHz(), 10000u);
}

TEST_F(RadioControl, OpeningShowsTheCurrentChannelAndStoresAFreshScratchRecord) {
  ChannelRecord ch{};
  ch.number = 5;
  ch.used = 1;
  ch.rx_frequency = ch.tx_frequency = 3596000;
  ch.rx_mode = ch.tx_mode = 22;
  ASSERT_TRUE(StoreChannelRecord(&ch));
  SelectChannel(5);
  RadioControlDialog d(nullptr);
  EXPECT_EQ(d.GetTitle(), "Radio Control ");
  EXPECT_EQ(d.EntryText(), " 3596000");
  EXPECT_EQ(d.ModeText(), "USB-D");
  EXPECT_EQ(ScratchHz(), 10000000u);
  EXPECT_EQ(GetChannelRecord(0)->rx_mode, 1u);
  EXPECT_EQ(radio_.Drain(), "");  // stored, not tuned
  // The frame's refresh: shown unless the operator is typing.
  ch.rx_frequency = 7050000;
  ch.rx_mode = 0;
  d.ShowChannel(&ch);
  EXPECT_EQ(d.EntryText(), " 7050000");
  EXPECT_EQ(d.ModeText(), " LSB ");
  Press(d, {"4"});
  d.ShowChannel(GetChannelRecord(5));
  EXPECT_EQ(d.EntryText(), "4");
}

TEST_F(RadioControl, ModeButtonsStoreAndSendTheMode) {
  RadioControlDialog d(nullptr);
  d.Show();
  Press(d, {"LSB"});
  EXPECT_EQ(d.ModeText(), " LSB ");
  EXPECT_EQ(GetChannelRecord(0)->rx_mode, 0u);
  EXPECT_EQ(GetChannelRecord(0)->tx_mode, 0u);
  const std::string got = radio_.Drain();
  EXPECT_NE(got.find("MD1;"), std::string::npos) << got;
  Press(d, {"AM"});
  EXPECT_EQ(d.ModeText(), " AM  ");
  EXPECT_EQ(GetChannelRecord(0)->rx_mode, 5u);
}

// Two models take the panel's mode through their whole-channel function:
// the chosen mode goes out, not the data mode their ALE tune sends, and it
// goes out whatever was sent before.
TEST_F(RadioControl, ModeButtonsSendTheChosenModeOnTheWholeChannelModels) {
  const std::string usb("\x01\x00\x00\x00\x07", 5);
  const std::string data("\x0A\x00\x00\x00\x07", 5);
  for (const int type : {71, 138}) {  // FT817DIG, VX1700J2B
    SCOPED_TRACE(type);
    GetConfig()->radio_type = static_cast<uint32_t>(type);
    RadioSetupPorts();
    radio_.Drain();
    RadioControlDialog d(nullptr);
    d.Show();
    radio_.Drain();
    Press(d, {"USB"});
    EXPECT_EQ(GetChannelRecord(0)->rx_mode, 1u);
    const std::string got = radio_.Drain();
    EXPECT_NE(got.find(usb), std::string::npos) << ::testing::PrintToString(got);
    EXPECT_EQ(got.find(data), std::string::npos);
    // The operator may have changed the radio by hand: the same button again
    // sends the mode again.
    Press(d, {"USB"});
    EXPECT_NE(radio_.Drain().find(usb), std::string::npos);
  }
}

TEST_F(RadioControl, VolumeSliderFollowsTheModel) {
  struct Case {
    int type, kenwood_id;
    bool shown;
    int max;
  };
  const Case cases[] = {
      {kKenwood, 5, false, 0},  // R-5000
      {kKenwood, 19, true, 255},
      {130, 0, true, 125},
      {143, 0, true, 31},
      {102, 0, true, 127},
      {49, 0, true, 100},
      {1, 0, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    GetConfig()->radio_type = static_cast<uint32_t>(k.type);
    RadioState().kenwood_model_id.store(k.kenwood_id);
    RadioControlDialog d(nullptr);
    d.Show();
    EXPECT_EQ(d.Volume()->IsShown(), k.shown);
    if (k.shown) {
      EXPECT_EQ(d.Volume()->GetMax(), k.max);
      EXPECT_EQ(d.Volume()->GetValue(), k.max - GetUnmutedAudioLevel());
    }
  }
}

TEST_F(RadioControl, OnlyANewVolumeLevelIsSent) {
  RadioControlDialog d(nullptr);
  d.Show();
  d.VolumeMoved();  // still at the configured un-muted level
  EXPECT_EQ(radio_.Drain(), "");
  d.Volume()->SetValue(100);
  d.VolumeMoved();
  const std::string got = radio_.Drain();
  EXPECT_NE(got.find("AG0155;"), std::string::npos) << got;
}

TEST_F(RadioControl, SaveAddsTheFrequencyAsAReceiveOnlyChannel) {
  RadioControlDialog d(nullptr);
  d.Show();
  Press(d, {"5", "*", "3", "7", "1", "5", "Mhz", "LSB", "SAVE"});
  EXPECT_EQ(dialog_test::ModalBoxes(), std::vector<std::string>{"Are you sure !"});
  // The question is in its body, not only in its title.
  ASSERT_EQ(dialog_test::ModalTexts().size(), 1u);
  EXPECT_NE(dialog_test::ModalTexts()[0].find("as a new channel"), std::string::npos);
  const ChannelRecord* saved = GetChannelRecord(1);
  ASSERT_TRUE(saved->used);
  EXPECT_EQ(saved->rx_frequency, 5371500u);
  EXPECT_EQ(saved->tx_frequency, 5371500u);
  EXPECT_EQ(saved->rx_mode, 0u);
  EXPECT_EQ(saved->permission, 0u);
  EXPECT_EQ(saved->groups, 1u);
  EXPECT_FALSE(GetChannelRecord(2)->used);
}

TEST_F(RadioControl, SavesWhileTheStationRunsAreStoredByTheWorker) {
  // The worker runs and a command source keeps asking for the channel
  // report (read on the worker) while the panel, opened again and again,
  // reads the current channel and saves a frequency: both go through the
  // worker, and every save is in the table.
  CreateEventQueue();
  ASSERT_TRUE(WorkerThread::Start());
  std::atomic<bool> saving{true};
  std::thread reports([&] {
    while (saving.load()) RunOrderedCommandText("CHANNELS");
  });
  for (int i = 1; i <= 5; ++i) {
    RadioControlDialog d(nullptr);
    d.Show();
    Press(d, {std::to_string(i).c_str(), "Mhz", "SAVE"});
  }
  saving.store(false);
  reports.join();
  WorkerThread::Stop();
  DrainEventQueue();
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(GetChannelRecord(i)->used);
    EXPECT_EQ(GetChannelRecord(i)->rx_frequency, uint32_t(i) * 1000000u);
  }
}

}  // namespace

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/stattext.h>

#include <set>

#include "ui/window_driver.h"

namespace {

// The mode and frequency displays stand in sunken boxes: an edge is drawn
// just outside each text, where a bare text shows only the background.
TEST_F(RadioControl, TheDisplaysAreSunkenBoxes) {
  RadioControlDialog d(nullptr);
  d.Show();
  window_driver::PumpUntil([] { return false; }, 300);
  for (const wxString& shown : {d.ModeText(), d.EntryText()}) {
    SCOPED_TRACE(shown.ToStdString());
    wxStaticText* text = settings_test::FindLabelled<wxStaticText>(&d, shown);
    ASSERT_NE(text, nullptr);
    // A strip from six pixels left of the text to its left edge, at mid-height.
    const wxRect r = text->GetScreenRect();
    const int from = std::max(r.x - 6, d.GetScreenRect().x);
    const int width = r.x - from;
    ASSERT_GT(width, 2);
    wxBitmap strip(width, 1, 24);
    {
      wxMemoryDC mem(strip);
      wxScreenDC screen;
      mem.Blit(0, 0, width, 1, &screen, from, r.y + r.height / 2);
    }
    const wxImage pixels = strip.ConvertToImage();
    std::set<uint32_t> colours;
    for (int x = 0; x < width; ++x)
      colours.insert(pixels.GetRed(x, 0) << 16 | pixels.GetGreen(x, 0) << 8 | pixels.GetBlue(x, 0));
    EXPECT_GE(colours.size(), 2u) << "no edge drawn round the display";
  }
}

}  // namespace
