// The window's station (AAA, in this process) and an ale-station process
// (BBB) on one simulated HF channel: an individual call placed through the
// call dialog links both ends, at the first call (+20 dB). Real time, well
// under a minute.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "../../ale/e2e_harness.h"
#include "../window_driver.h"
#include "ale/call_placement.h"
#include "core/event_ids.h"
#include "ale/link_state_machine.h"
#include "core/display/display.h"
#include "ui/app/ale_app.h"
#include "ui/dialogs/call_dialogs.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/own_address_dialogs.h"
#include "ui/frame/main_frame.h"
#include "ui/views/console_views.h"

wxIMPLEMENT_APP_NO_MAIN(AleApp);

namespace {

namespace fs = std::filesystem;
using e2e::Station;
using e2e::WaitFor;

using window_driver::PumpUntil;
void PressOk(wxWindow* d) { window_driver::Click(d->FindWindow(wxID_OK)); }

// The first-start prompt runs modally inside the start-up: answer it once up.
void AnswerOwnAddress() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* d = dynamic_cast<OwnAddressDialog*>(w); d && d->IsModal()) {
      d->Box()->ChangeValue("AAA");
      PressOk(d);
      return;
    }
  }
  wxTheApp->CallAfter(&AnswerOwnAddress);
}

std::string Console() { return MainFrame::Instance()->ConsolePane()->ShownText(); }

class GuiLinkEndToEnd : public e2e::ChannelTest {
 protected:
  void SetUp() override {
    StartChannel("/tmp/ale_gui_e2e_XXXXXX", {"--snr", "20", "--channel", "awgn", "--seed", "8"});
    stations_.reserve(1);
    Station& b = NewStation("BBB");
    Launch(b);
    for (const char* line : {"ADD OWN BBB", "ADD CHANNEL 7102000", "ADD OTHER AAA", "START"}) b.process.Send(line);

    const fs::path own = fs::path(dir_) / "AAA";
    fs::create_directories(own);
    fs::current_path(own);
    std::ofstream(own / "CONFIG.DAT") << "ADD CHANNEL 7102000\nADD OTHER BBB\nSTART\n";
    setenv("ALE_AUDIO", ("sim:" + socket_).c_str(), 1);
    static int argc = 1;
    static char name[] = "ale-station-gui";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    loop_ = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(loop_);
    wxTheApp->CallAfter(&AnswerOwnAddress);
    const char* args[] = {"ale-station-gui"};
    ASSERT_TRUE(wxGetApp().StartStation(1, args));
    ASSERT_NE(MainFrame::Instance(), nullptr);
  }

  void TearDown() override {
    if (MainFrame* f = MainFrame::Instance()) {
      f->Close(true);
      PumpUntil([] { return MainFrame::Instance() == nullptr; }, 10000);
    }
    if (wxTheApp) wxTheApp->OnExit();
    wxEventLoopBase::SetActive(nullptr);
    delete loop_;
    wxEntryCleanup();
    fs::current_path(fs::temp_directory_path());
    e2e::ChannelTest::TearDown();
  }

  wxGUIEventLoop* loop_ = nullptr;
};

TEST_F(GuiLinkEndToEnd, CallDialogLinksBothStations) {
  ASSERT_TRUE(PumpUntil([] { return IsReadyForCall(); }, 20000)) << "state " << GetLinkState() << "\n" << Console();
  PumpUntil([] { return false; }, 2000);  // both ends settle on the channel
  Station& b = stations_.front();
  const std::string b_linked = "[LINKED  ][AAA            ]";
  {
    CallDialog d(MainFrame::Instance(), CallDialog::kIndividual);
    d.Show();
    d.Address()->SetValue("BBB");
    PressOk(&d);
  }
  const bool linked = PumpUntil([] { return GetLinkState() == LS_LINKED_IDLE && IsLinkedStation("BBB"); }, 40000) &&
                      WaitFor(b, b_linked, 10);
  EXPECT_TRUE(linked) << Console() << b.Console();
  KillLink();
}

}  // namespace

namespace {

// An AMD sent from the Send AMD dialog, with the call from idle (the text
// in the acknowledgement) and inside the link: each gets its AMD SENT line
// in the window once its transmission has gone out, and the other station
// shows the text.
TEST_F(GuiLinkEndToEnd, SentAmdGetsItsLineInTheWindow) {
  ASSERT_TRUE(PumpUntil([] { return IsReadyForCall(); }, 20000)) << "state " << GetLinkState() << "\n" << Console();
  PumpUntil([] { return false; }, 2000);  // both ends settle on the channel
  Station& b = stations_.front();
  const std::string sent = "[AMD SENT][BBB            ]";
  auto send = [](const char* text) {
    SendAmdMessageDialog d(MainFrame::Instance());
    d.Show();
    d.Address()->SetValue("BBB");
    d.Message()->ChangeValue(text);
    PressOk(&d);
  };
  auto lines = [](const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  send("FIRST WITH CALL");
  const bool linked = PumpUntil([] { return GetLinkState() == LS_LINKED_IDLE && IsLinkedStation("BBB"); }, 40000);
  ASSERT_TRUE(linked) << Console() << b.Console();
  EXPECT_TRUE(PumpUntil([&] { return lines(Console(), sent) == 1; }, 5000)) << Console();
  EXPECT_TRUE(WaitFor(b, "[FIRST WITH CALL", 10)) << b.Console();
  PumpUntil([] { return false; }, 2000);
  send("THEN IN LINK");
  EXPECT_TRUE(WaitFor(b, "[THEN IN LINK", 30)) << b.Console();
  EXPECT_TRUE(PumpUntil([&] { return lines(Console(), sent) == 2; }, 10000)) << Console();
  KillLink();
}

}  // namespace
