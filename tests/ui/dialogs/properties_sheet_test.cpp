// The "Configuration" property sheet: what it shows, what OK and Apply
// store (only for opened pages), the attempt counts held to 1..5 and said
// so, the refused numbers (the message naming the field), the rapid-call
// address that is not an ALE address and the minimum above the maximum.
#include "ui/dialogs/properties_sheet.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "ale/call_placement.h"
#include "core/database/config_block.h"
#include "core/event_queue.h"
#include "core/worker_call.h"
#include "core/worker_thread.h"
#include "ui/dialogs/dialog_test_env.h"
#include "ui/dialogs/settings_test_util.h"

namespace {

using dialog_test::PressOk;
using settings_test::TextOf;
using settings_test::Type;

// Exercises the configuration sheet by finding its controls by label, changing them, pressing OK
// or Apply and reading the shared configuration block back. A page takes part in storing only once
// it has been opened, so tests select pages before typing into them; the first page counts as
// opened from the start. Numbers out of range are either clamped with a notice or refused,
// depending on the field, and a refusal stores nothing from any page. The last test repeats the
// storing while the worker thread and a second thread use the same address.
enum PageIndex { kAlarms, kScanning, kCalling, kChat, kRapid };

// SetValue changes the box without sending a checkbox event, so the sheet is not told of the
// change. The cast is unchecked: the label must belong to a checkbox.
void Check(ConfigurationSheet& d, const char* label, bool on) {
  static_cast<wxCheckBox*>(d.Control(label))->SetValue(on);
}
bool Checked(ConfigurationSheet& d, const char* label) {
  return static_cast<wxCheckBox*>(d.Control(label))->GetValue();
}
// Selecting a page is what marks it as opened. The last page stays selected afterwards, so a test
// that cares about the current page must select it again.
void OpenAllPages(ConfigurationSheet& d) {
  for (size_t i = 0; i < d.Pages()->GetPageCount(); ++i) d.Pages()->SetSelection(i);
}

class PropertiesSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    dialog_test::Clear();
  }
};

TEST_F(PropertiesSheet, ShowsTheStoredSettings) {
  ConfigBlock* c = GetConfig();
  c->amd_alarm = 1;
  c->scan_section_limit = 1;
  c->scan_section_min = 12;
  c->scan_section_max = 44;
  c->call_lqa_channels_only = 1;
  c->best_channel_call_attempts = 3;
  c->all_channels_call_attempts = 2;
  c->text_compression = 1;
  std::strcpy(c->rapid_call_address, "K1ABC");
  // Built after the block is filled, because the controls take their values as the sheet opens.
  ConfigurationSheet d(nullptr);
  EXPECT_EQ(d.GetTitle(), "Configuration");
  // Fatal on a mismatch, since the loop below asks for the text of pages 0 to 4.
  ASSERT_EQ(d.Pages()->GetPageCount(), 5u);
  const char* names[] = {"Alarms", "Scanning Section", "Calling", "Chat", "Rapid Call"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(d.Pages()->GetPageText(i), names[i]);
  EXPECT_FALSE(Checked(d, "Incoming Call Alarm"));
  EXPECT_TRUE(Checked(d, "Incoming Amd Alarm"));
  EXPECT_TRUE(Checked(d, "Limit Length"));
  EXPECT_EQ(TextOf(d.Control("Scanning section minimum length in secs")), "12");
  EXPECT_EQ(TextOf(d.Control("Scanning section maximum length in secs")), "44");
  EXPECT_TRUE(Checked(d, "Allow calls on channels with LQA only"));
  EXPECT_FALSE(Checked(d, "Allow any address"));
  EXPECT_EQ(TextOf(d.Control("Number of attempts on best channel")), "3");
  EXPECT_EQ(TextOf(d.Control("Number Attempts on all channels")), "2");
  EXPECT_TRUE(Checked(d, "Enable text compression"));
  EXPECT_EQ(TextOf(d.Control("Rapid Address")), "K1ABC");
  // Nothing has been edited yet, so there is nothing to apply.
  EXPECT_FALSE(d.ApplyButton()->IsEnabled());
}

TEST_F(PropertiesSheet, OkStoresEveryOpenedPage) {
  ConfigurationSheet d(nullptr);
  d.Show();
  OpenAllPages(d);
  Check(d, "Incoming Call Alarm", true);
  Check(d, "Incoming Amd Alarm", false);
  Check(d, "Limit Length", true);
  // 0 and 60 are the outer ends of what the two boxes accept: the minimum may be 0, the maximum
  // must be at least 1, and neither may pass 60.
  Type(d.Control("Scanning section minimum length in secs"), "0");
  Type(d.Control("Scanning section maximum length in secs"), "60");
  Check(d, "Allow any address", true);
  Check(d, "Enable text compression", true);
  Type(d.Control("Rapid Address"), "ABCDEFGHIJKLMNO");  // 15 characters: all kept
  PressOk(d);
  EXPECT_EQ(d.GetReturnCode(), wxID_OK);
  const ConfigBlock* c = GetConfig();
  EXPECT_EQ(c->call_alarm, 1u);
  EXPECT_EQ(c->amd_alarm, 0u);
  EXPECT_EQ(c->scan_section_limit, 1u);
  EXPECT_EQ(c->scan_section_min, 0u);
  EXPECT_EQ(c->scan_section_max, 60u);
  EXPECT_EQ(c->allow_any_address, 1u);
  EXPECT_EQ(c->text_compression, 1u);
  EXPECT_STREQ(c->rapid_call_address, "ABCDEFGHIJKLMNO");
}

TEST_F(PropertiesSheet, AttemptCountsAreHeldToOneToFive) {
  // Typed text and the count stored for it. 4294967295 is the largest 32-bit value, so it is still
  // read as a number and held to 5; one more is refused, as RefusesBadNumbersOnTheirPage shows.
  const std::pair<const char*, uint32_t> cases[] = {{"0", 1}, {"9", 5}, {"3", 3}, {"4294967295", 5}};
  for (const auto& [typed, stored] : cases) {
    SCOPED_TRACE(typed);
    ConfigurationSheet d(nullptr);
    d.Show();
    d.Pages()->SetSelection(kCalling);
    Type(d.Control("Number of attempts on best channel"), typed);
    Type(d.Control("Number Attempts on all channels"), typed);
    PressOk(d);
    EXPECT_EQ(GetConfig()->best_channel_call_attempts, stored);
    EXPECT_EQ(GetAllChannelsCallAttempts(), static_cast<int>(stored));
    // What was stored instead of what was typed is said, for each box.
    const std::string said = std::to_string(stored) == typed
                                 ? ""
                                 : std::string("Number of attempts on best channel: ") + typed + " is stored as " +
                                       std::to_string(stored) + ".\nNumber Attempts on all channels: " + typed +
                                       " is stored as " + std::to_string(stored) + ".\n";
    // For "9" the warning has two lines, one per box, each ending in "9 is stored as 5."; for "3"
    // it is empty because nothing was altered.
    EXPECT_EQ(d.LastWarning(), said);
  }
}

TEST_F(PropertiesSheet, PagesNeverOpenedKeepTheirSettings) {
  GetConfig()->best_channel_call_attempts = 0;  // a page that applies would make it 1
  std::strcpy(GetConfig()->rapid_call_address, "OLD");
  ConfigurationSheet d(nullptr);
  d.Show();
  // The alarm box is on the first page, which is stored without being selected. The calling and
  // rapid-call pages stay unopened, so their odd values must survive OK.
  Check(d, "Incoming Amd Alarm", true);
  PressOk(d);
  EXPECT_EQ(GetConfig()->amd_alarm, 1u);
  EXPECT_EQ(GetConfig()->best_channel_call_attempts, 0u);
  EXPECT_STREQ(GetConfig()->rapid_call_address, "OLD");
}

TEST_F(PropertiesSheet, RefusesBadNumbersOnTheirPage) {
  struct Case {
    const char* label;
    const char* text;
    int page;
    const char* message;
  };
  // Unlike the attempt counts, section lengths are refused rather than clamped: 61 is not turned
  // into 60. The attempt boxes refuse only text that does not read as an unsigned 32-bit number: a
  // minus sign, nothing at all, or 4294967296.
  const Case cases[] = {
      {"Scanning section minimum length in secs", "61", kScanning, "Please enter an integer between 0 and 60."},
      {"Scanning section maximum length in secs", "0", kScanning, "Please enter an integer between 1 and 60."},
      {"Scanning section maximum length in secs", "x", kScanning, "Please enter an integer between 1 and 60."},
      {"Number of attempts on best channel", "-1", kCalling, "Please enter a positive integer."},
      {"Number Attempts on all channels", "", kCalling, "Please enter a positive integer."},
      {"Number Attempts on all channels", "4294967296", kCalling, "Please enter a positive integer."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.label) + " = " + k.text);
    // Takes the expected message, the edit to make and a check to run on the refused sheet.
    settings_test::ExpectRefused<ConfigurationSheet>(
        FieldName(k.label) + ": " + k.message,
        [&](ConfigurationSheet& d) {
          OpenAllPages(d);
          // Leaves the sheet on the alarms page, so finding k.page selected afterwards proves that
          // the refusal turned to the page with the bad field.
          d.Pages()->SetSelection(kAlarms);
          Check(d, "Incoming Call Alarm", true);  // must not be stored either
          Type(d.Control(k.label), k.text);
        },
        [&](ConfigurationSheet& d) { EXPECT_EQ(d.Pages()->GetSelection(), k.page); });
  }
}

// An address the station cannot call, and a section whose minimum is above
// its maximum: refused with a message naming the field, on its page,
// nothing stored. An address left as it was shown is kept.
TEST_F(PropertiesSheet, RefusesAnInvalidRapidAddressAndAMinimumAboveTheMaximum) {
  std::strcpy(GetConfig()->rapid_call_address, "K1ABC");
  for (const char* typed : {"", "W1 AW", "AB-CD!"}) {
    SCOPED_TRACE(typed);
    settings_test::ExpectRefused<ConfigurationSheet>(
        std::string("Rapid Address: \"") + typed +
            "\" is not an ALE address (1 to 15 characters of A-Z, 0-9, @ and ?).",
        [&](ConfigurationSheet& d) {
          OpenAllPages(d);
          Check(d, "Incoming Call Alarm", true);  // must not be stored either
          Type(d.Control("Rapid Address"), typed);
        },
        [](ConfigurationSheet& d) { EXPECT_EQ(d.Pages()->GetSelection(), kRapid); });
  }
  // Both numbers are within their own ranges; only the comparison of the two, 45 against 20,
  // refuses them.
  settings_test::ExpectRefused<ConfigurationSheet>(
      "Scanning section minimum length in secs: 45 is more than the maximum length, 20.",
      [](ConfigurationSheet& d) {
        OpenAllPages(d);
        Type(d.Control("Scanning section minimum length in secs"), "45");
        Type(d.Control("Scanning section maximum length in secs"), "20");
      },
      [](ConfigurationSheet& d) { EXPECT_EQ(d.Pages()->GetSelection(), kScanning); });
  ConfigurationSheet d(nullptr);
  d.Show();
  OpenAllPages(d);
  // Equal lengths are accepted: the minimum is refused only when it is above the maximum.
  Type(d.Control("Scanning section minimum length in secs"), "20");
  Type(d.Control("Scanning section maximum length in secs"), "20");
  PressOk(d);
  EXPECT_EQ(d.GetReturnCode(), wxID_OK);
  EXPECT_EQ(GetConfig()->scan_section_min, 20u);
  EXPECT_STREQ(GetConfig()->rapid_call_address, "K1ABC");
}

TEST_F(PropertiesSheet, ApplyStoresAndStaysOpen) {
  ConfigurationSheet d(nullptr);
  d.Show();
  d.Pages()->SetSelection(kChat);
  wxCheckBox* box = static_cast<wxCheckBox*>(d.Control("Enable text compression"));
  box->SetValue(true);
  // SetValue sends no event, so the click is delivered by hand; it is what lets the sheet notice
  // the edit and enable Apply.
  wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
  click.SetEventObject(box);
  box->ProcessWindowEvent(click);
  ASSERT_TRUE(d.ApplyButton()->IsEnabled());
  wxCommandEvent press(wxEVT_BUTTON, wxID_APPLY);
  press.SetEventObject(d.ApplyButton());
  d.ApplyButton()->ProcessWindowEvent(press);
  EXPECT_EQ(GetConfig()->text_compression, 1u);
  EXPECT_TRUE(d.IsShown());
  // Once stored, the edit is no longer pending, so Apply is disabled again while the sheet stays
  // open.
  EXPECT_FALSE(d.ApplyButton()->IsEnabled());
}

TEST_F(PropertiesSheet, RapidAddressEditedWhileTheStationCallsIsKeptAndSeenByTheWorker) {
  // The worker runs and another thread keeps asking for the rapid call,
  // which reads the address, while the sheet stores a new one again and
  // again: sheet and call both go through the worker, so nothing touches
  // the address beside it, and the worker sees the last edit.
  CreateEventQueue();
  ASSERT_TRUE(WorkerThread::Start());
  std::atomic<bool> editing{true};
  std::thread calls([&] {
    while (editing.load()) PlaceRapidCall();
  });
  std::string last;
  // Every round opens a new sheet and stores another address, RAPID0 to RAPID19, while the other
  // thread keeps placing calls.
  for (int i = 0; i < 20; ++i) {
    last = "RAPID" + std::to_string(i);
    ConfigurationSheet d(nullptr);
    d.Show();
    d.Pages()->SetSelection(kRapid);
    Type(d.Control("Rapid Address"), last);
    PressOk(d);
    ASSERT_EQ(d.GetReturnCode(), wxID_OK);
  }
  // The calling thread is ended and joined before the worker stops, so no call is placed on a
  // stopped worker.
  editing.store(false);
  calls.join();
  // The worker is still running here, so the address is read on its thread. After Stop the block
  // can be read directly, as the last check does.
  EXPECT_EQ(ReadOnWorker<std::string>([] { return std::string(GetConfig()->rapid_call_address); }), last);
  WorkerThread::Stop();
  DrainEventQueue();
  EXPECT_STREQ(GetConfig()->rapid_call_address, last.c_str());
}

}  // namespace
