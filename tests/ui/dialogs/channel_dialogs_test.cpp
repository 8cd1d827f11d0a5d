// Channel dialogs: add through the editor and read back from the database
// and from the headless station's dump, modify, delete, the refused entries
// (each with the toolkit's standard message and nothing stored), a full
// table, and the listing lines.
#include "ui/dialogs/channel_dialogs.h"

#include <gtest/gtest.h>
#include <glib.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/event_queue.h"
#include "core/mmi/command_path.h"
#include "core/worker_thread.h"
#include "dialog_test_env.h"
#include "ui/dialogs/settings_test_util.h"
#include "ui/frame/screen_windows.h"
#include "ui/window_driver.h"

namespace {

using dialog_test::PressOk;

void ClearChannels() {
  for (int n = 1; n <= 100; ++n) DeleteChannel(n);
}

// The editor's controls in form order: RX Hz, TX Hz, RX mode, TX mode,
// usage, permission, ATTN, own address, power, antenna, key, the three
// flags, associated channel.
template <typename T>
T* Control(wxWindow* dialog, int n) {
  int seen = 0;
  T* found = nullptr;
  std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
    for (wxWindow* child : w->GetChildren()) {
      if (!child->GetValidator()) {
        walk(child);
        continue;
      }
      if (seen++ == n) found = dynamic_cast<T*>(child);
      walk(child);
    }
  };
  walk(dialog);
  return found;
}

class ChannelDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_test::FreshStation();
    ClearChannels();
    dialog_test::Clear();
    OwnAddressRecord own{};
    std::strcpy(own.name, "SELF");
    AddOwnAddress(&own);
  }
};

TEST_F(ChannelDialogs, AddStoresTheRecordAndTheDumpShowsIt) {
  ChannelEditorDialog d(nullptr, -1);
  d.Show();
  Control<wxTextCtrl>(&d, 0)->ChangeValue("7102000");
  Control<wxTextCtrl>(&d, 1)->ChangeValue("0");  // TX 0: the same as RX
  Control<wxComboBox>(&d, 7)->SetValue("SELF");
  Control<wxTextCtrl>(&d, 8)->ChangeValue("80");
  Control<wxCheckBox>(&d, 15)->SetValue(true);   // group 1
  Control<wxCheckBox>(&d, 30)->SetValue(true);   // group 16
  PressOk(d);
  EXPECT_FALSE(d.IsShown());
  EXPECT_TRUE(dialog_test::ModalBoxes().empty());
  const ChannelRecord* c = GetChannelRecord(1);
  ASSERT_EQ(c->used, 1u);
  EXPECT_EQ(c->rx_frequency, 7102000u);
  EXPECT_EQ(c->tx_frequency, 7102000u);
  EXPECT_EQ(c->rx_mode, 1u);
  EXPECT_EQ(c->permission, 3u);
  EXPECT_EQ(c->power, 80u);
  EXPECT_EQ(c->groups, 0x8001u);
  EXPECT_EQ(c->own_address, FindOwnAddress("SELF")->index);

  ASSERT_TRUE(SaveAleDatabase());
  const std::string dump = dialog_test::Folder() + "/dump.qrg";
  const std::string cmd = std::string("cd '") + dialog_test::Folder() + "' && " + ALE_STATION_EXE +
                          " --dump dump.qrg > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream f(dump);
  const std::string text((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(text.find("7102000"), std::string::npos) << text;
}

TEST_F(ChannelDialogs, RefusedEntriesShowTheMessageAndStoreNothing) {
  struct Case {
    int control;
    const char* typed;
  } cases[] = {
      {0, "1000000001"},  // past 1 GHz
      {1, "abc"},
      {8, "0"},           // adding takes power 1..10000
      {8, "10001"},
      {9, "11"},          // antenna 0..10
      {10, "5"},          // key 0..4
      {14, "101"},        // associated channel 0..100
  };
  for (const Case& c : cases) {
    dialog_test::Clear();
    ChannelEditorDialog d(nullptr, -1);
    d.Show();
    Control<wxTextCtrl>(&d, 0)->ChangeValue("7000000");
    Control<wxTextCtrl>(&d, c.control)->ChangeValue(c.typed);
    PressOk(d);
    EXPECT_TRUE(d.IsShown()) << c.typed;
    EXPECT_NE(d.LastWarning().find(": Please enter an integer between "), std::string::npos) << c.typed;
    EXPECT_EQ(GetChannelRecord(1)->used, 0u) << c.typed;
  }
}

TEST_F(ChannelDialogs, TheHighestFrequencyAndPowerAreStored) {
  ChannelEditorDialog d(nullptr, -1);
  d.Show();
  Control<wxTextCtrl>(&d, 0)->ChangeValue("1000000000");
  Control<wxTextCtrl>(&d, 1)->ChangeValue("1000000000");
  Control<wxTextCtrl>(&d, 8)->ChangeValue("10000");
  PressOk(d);
  EXPECT_EQ(d.LastWarning(), "");
  const ChannelRecord* c = GetChannelRecord(1);
  ASSERT_EQ(c->used, 1u);
  EXPECT_EQ(c->rx_frequency, 1000000000u);
  EXPECT_EQ(c->tx_frequency, 1000000000u);
  EXPECT_EQ(c->power, 10000u);
}

TEST_F(ChannelDialogs, ModifyLoadsTheRecordAndStoresItBack) {
  ChannelRecord c{};
  c.number = 5;
  c.used = 1;
  c.rx_frequency = 3600000;
  c.tx_frequency = 3700000;
  c.rx_mode = 5;  // AM: no editor text
  c.tx_mode = 0;
  c.permission = 1;
  c.usage = 2;
  c.power = 40;
  c.groups = 0x2;
  c.flags = kChannelNoCalling;
  ASSERT_TRUE(StoreChannelRecord(&c));
  ChannelEditorDialog d(nullptr, 5);
  d.Show();
  EXPECT_EQ(Control<wxTextCtrl>(&d, 0)->GetValue(), "3600000");
  EXPECT_EQ(Control<wxComboBox>(&d, 2)->GetValue(), "");
  EXPECT_EQ(Control<wxComboBox>(&d, 3)->GetValue(), "LSB");
  EXPECT_EQ(Control<wxComboBox>(&d, 4)->GetValue(), "DATA");
  EXPECT_EQ(Control<wxComboBox>(&d, 5)->GetValue(), "TX");
  EXPECT_TRUE(Control<wxCheckBox>(&d, 13)->GetValue());
  EXPECT_TRUE(Control<wxCheckBox>(&d, 16)->GetValue());
  Control<wxTextCtrl>(&d, 8)->ChangeValue("0");  // modifying takes 0
  Control<wxComboBox>(&d, 2)->SetValue("USB-D");
  PressOk(d);
  EXPECT_FALSE(d.IsShown());
  const ChannelRecord* after = GetChannelRecord(5);
  EXPECT_EQ(after->power, 0u);
  EXPECT_EQ(after->tx_frequency, 3700000u);
  // The configured IC706 takes no data modes: both sides become USB.
  EXPECT_EQ(after->rx_mode, 1u);
  EXPECT_EQ(after->tx_mode, 1u);
  EXPECT_EQ(after->flags, kChannelNoCalling);
}

TEST_F(ChannelDialogs, EditsWhileTheStationRunsKeepTheLastOne) {
  // The worker runs and a command source keeps asking for the channel
  // report (read on the worker) while the editor loads and stores channel
  // 5 again and again: the editor goes through the worker too, so nothing
  // touches the record beside it, and the last edit is what stays.
  ChannelRecord c{};
  c.number = 5;
  c.used = 1;
  c.rx_frequency = 3600000;
  c.tx_frequency = 3600000;
  c.permission = 3;
  c.power = 1;
  ASSERT_TRUE(StoreChannelRecord(&c));
  CreateEventQueue();
  ASSERT_TRUE(WorkerThread::Start());
  std::atomic<bool> editing{true};
  std::thread reports([&] {
    while (editing.load()) RunOrderedCommandText("CHANNELS 5");
  });
  for (int power = 10; power <= 30; ++power) {
    ChannelEditorDialog d(nullptr, 5);
    d.Show();
    Control<wxTextCtrl>(&d, 8)->ChangeValue(std::to_string(power));
    PressOk(d);
    EXPECT_FALSE(d.IsShown());
  }
  editing.store(false);
  reports.join();
  WorkerThread::Stop();
  DrainEventQueue();
  EXPECT_EQ(GetChannelRecord(5)->power, 30u);
  EXPECT_EQ(GetChannelRecord(5)->rx_frequency, 3600000u);
}

TEST_F(ChannelDialogs, PickListsDeleteAndFullTable) {
  for (int n = 1; n <= 100; ++n) {
    ChannelRecord c{};
    c.number = static_cast<uint8_t>(n);
    c.used = 1;
    c.rx_frequency = c.tx_frequency = 2000000 + n;
    ASSERT_TRUE(StoreChannelRecord(&c));
  }
  {
    ChannelEditorDialog add(nullptr, -1);
    add.Show();
    Control<wxTextCtrl>(&add, 0)->ChangeValue("9999000");
    PressOk(add);
    EXPECT_FALSE(add.IsShown()) << "a full table closes and adds nothing";
    for (int n = 1; n <= 100; ++n) EXPECT_NE(GetChannelRecord(n)->rx_frequency, 9999000u);
  }
  ChannelPickDialog del(nullptr, "Delete Channel");
  ASSERT_EQ(del.List()->GetCount(), 100u);
  EXPECT_EQ(del.List()->GetString(0), "01  RX   2000001Hz - TX   2000001Hz");
  del.List()->SetValue("07  RX   2000007Hz - TX   2000007Hz");
  EXPECT_EQ(del.Chosen(), 7);
  DeleteChannel(del.Chosen());
  EXPECT_EQ(ChannelPickLines().size(), 99u);
  ChannelsInformationDialog info(nullptr, false);
  EXPECT_EQ(info.List()->GetCount(), 99u);
  del.List()->SetValue("");
  EXPECT_EQ(del.Chosen(), -1);
}

// The first column, left to right, of the rectangle of the screen in which
// a pixel stands out from the ground (the colour at the middle of its left
// edge: a row may be chosen, light text on a dark ground); -1 for none.
int FirstTextColumn(const wxRect& r) {
  const std::vector<unsigned char> rgb = screen_windows::Capture(r.x, r.y, r.width, r.height);
  if (rgb.empty()) return -1;
  auto brightness = [&](int x, int y) {
    const unsigned char* p = &rgb[3 * (y * r.width + x)];
    return p[0] + p[1] + p[2];
  };
  const int ground = brightness(0, r.height / 2);
  for (int x = 0; x < r.width; ++x)
    for (int y = 0; y < r.height; ++y)
      if (std::abs(brightness(x, y) - ground) > 3 * 60) return r.x + x;
  return -1;
}

// How far right of where a character is drawn its first dark column is.
int InkOffset(wxChar c, const wxFont& font) {
  wxBitmap b(64, 64, 24);
  {
    wxMemoryDC dc(b);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(wxString(c), 0, 0);
  }
  const wxImage image = b.ConvertToImage();
  for (int x = 0; x < image.GetWidth(); ++x)
    for (int y = 0; y < image.GetHeight(); ++y)
      if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * (255 - 60)) return x;
  return -1;
}

// Channels Information: the header's first character stands exactly over
// the first character of the rows, as the screen shows them (each measured
// where its first glyph's ink starts, less that glyph's own offset).
TEST_F(ChannelDialogs, TheInformationHeaderStandsOverItsColumns) {
  ChannelRecord c{};
  c.number = 3, c.used = 1, c.permission = 3, c.groups = 1;
  c.rx_frequency = c.tx_frequency = 7102000;
  ASSERT_TRUE(StoreChannelRecord(&c));
  ChannelsInformationDialog d(nullptr, false);
  d.Show();
  window_driver::PumpUntil([] { return false; }, 300);
  ASSERT_EQ(d.List()->GetCount(), 1u);
  const wxString row = d.List()->GetString(0);
  // Each title stands over the first character of its column.
  const std::string text = row.ToStdString(), titles = ChannelsInformationDialog::kHeader;
  const size_t tx = text.find("7102000", text.find("Hz"));
  for (const auto& [title, at] :
       {std::pair{titles.find("RX FREQ"), text.find("7102000")}, std::pair{titles.find("MODE"), text.find("Hz ") + 3},
        std::pair{titles.find("TX FREQ"), tx}, std::pair{titles.rfind("MODE"), text.find("Hz ", tx) + 3},
        std::pair{titles.find("T/R"), text.find("BX")}, std::pair{titles.find("GRPS"), text.find("A.......")},
        std::pair{titles.find("SRC"), text.find("SRC")}, std::pair{titles.find("ATTN"), text.rfind("NO")}})
    EXPECT_EQ(title, at) << titles << "\n" << text;
  wxStaticText* header = settings_test::FindLabelled<wxStaticText>(&d, ChannelsInformationDialog::kHeader);
  ASSERT_NE(header, nullptr);
  const wxFont font = header->GetFont();
  ASSERT_TRUE(font.IsFixedWidth());
  // The header's line, from the dialog's left edge.
  const wxRect h = header->GetScreenRect();
  const int left = d.ClientToScreen(wxPoint(0, 0)).x;
  const int header_ink = FirstTextColumn(wxRect(left, h.y, h.GetRight() - left, h.height));
  // The first row, inside the list's frame.
  const wxWindow* list = d.List();
  const wxPoint inner = list->ClientToScreen(wxPoint(0, 0));
  const int row_ink = FirstTextColumn(wxRect(inner.x + 1, inner.y + 1, list->GetClientSize().x - 2,
                                             list->GetCharHeight() + 4));
  ASSERT_GE(header_ink, 0);
  ASSERT_GE(row_ink, 0);
  const int header_at = header_ink - InkOffset(ChannelsInformationDialog::kHeader[0], font);
  const int row_at = row_ink - InkOffset(row[0], list->GetFont());
  std::printf("header text at x %d, first row's text at x %d\n", header_at, row_at);
  EXPECT_LE(std::abs(header_at - row_at), 1) << "header at " << header_at << ", rows at " << row_at;
  // A double click on a row, or Enter, edits its channel.
  dialog_test::Clear();
  d.List()->SetSelection(0);
  wxCommandEvent click(wxEVT_LISTBOX_DCLICK, d.List()->GetId());
  click.SetEventObject(d.List());
  click.SetInt(0);
  d.List()->ProcessWindowEvent(click);
  wxKeyEvent enter(wxEVT_KEY_DOWN);
  enter.m_keyCode = WXK_RETURN;
  enter.SetEventObject(d.List());
  d.List()->ProcessWindowEvent(enter);
  EXPECT_EQ(dialog_test::ModalBoxes(), (std::vector<std::string>{"Modify Channel", "Modify Channel"}));
}

TEST_F(ChannelDialogs, ListingLineFormat) {
  ChannelRecord c{};
  c.number = 3;
  c.used = 1;
  c.rx_frequency = 7102000;
  c.tx_frequency = 7102000;
  c.rx_mode = 1;
  c.tx_mode = 2;
  c.permission = 3;
  c.groups = 0x5;
  c.flags = kChannelNoReporting;
  c.associated_channel = 4;
  c.power = 100;
  c.attn = 1;
  c.own_address = FindOwnAddress("SELF")->index;
  EXPECT_EQ(FormatChannelLine(c),
            "03 7102000  Hz USB   7102000  Hz CW    BX  A.C..... S C 04   0 SELF            000 100  B    YES");
}

}  // namespace

namespace {

// The toolkit's warnings and criticals while it lives (a control given less
// room than it needs says so on standard error). The toolkit logs through
// GLib's structured log, whose writer a process sets once.
std::vector<std::string>* g_complaints = nullptr;

GLogWriterOutput NoteComplaint(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
  if (g_complaints && (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)))
    for (gsize i = 0; i < n; ++i)
      if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
        g_complaints->emplace_back(static_cast<const char*>(fields[i].value));
  return g_log_writer_default(level, fields, n, data);
}

class ToolkitComplaints {
 public:
  ToolkitComplaints() {
    static const bool set = (g_log_set_writer_func(&NoteComplaint, nullptr, nullptr), true);
    (void)set;
    g_complaints = &said_;
  }
  ~ToolkitComplaints() { g_complaints = nullptr; }
  const std::vector<std::string>& Said() const { return said_; }

 private:
  std::vector<std::string> said_;
};

// Group labels of the longest length the station keeps, and a change of
// label while the dialog is open: each shown whole, the dialog grown to hold
// it, and not a word from the toolkit.
TEST_F(ChannelDialogs, CurrentGroupSetupHoldsLongGroupLabels) {
  const std::string longest(EditGroupLabelDialog::kLabelChars, 'W');
  SetScanGroupLabel(3, longest.c_str());
  ToolkitComplaints complaints;
  CurrentGroupSetupDialog d(nullptr);
  d.Show();
  window_driver::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(d.ShownLabel(2), longest);
  SetScanGroupLabel(5, (longest.substr(0, longest.size() - 3) + "MMM").c_str());
  d.EditChosenLabel();  // answered at once by the tests' hook: the labels are read again
  d.Show();
  window_driver::PumpUntil([] { return false; }, 300);
  for (wxWindow* w : d.GetChildren())
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) {
      EXPECT_GE(r->GetSize().x, r->GetBestSize().x) << r->GetLabel();
    }
  EXPECT_TRUE(complaints.Said().empty()) << complaints.Said().front();
  d.Hide();
}

}  // namespace
