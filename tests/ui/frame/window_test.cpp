// The window on a fresh station folder, driven by posted events under Xvfb:
// start-up (title, own-address prompt, banner, CONFIG.DAT after the prompt),
// a command typed into the bottom bar, the tune bar redrawn from the tone
// detector's values, and closing the window running the station's shutdown.
// The test program starts one station for all its tests, and closing it
// after the last one is checked too; a screenshot of the window is kept in
// the build folder after every test. The screen is 1000x700 (run the
// program as tests/ui/run_under_xvfb --screen 1000x700 test_ui_frame).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/front_end.h"
#include "core/display/display.h"
#include "ale/call_placement.h"
#include "ale/data_message_queues.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "core/engine_startup.h"
#include "core/mmi/command_interpreter.h"
#include "core/worker_call.h"
#include "dsp/datalink/datalink_host.h"
#include "ale/modem_message_queue.h"
#include "core/worker_thread.h"
#include "ui/app/ale_app.h"
#include "radio/cat_transport.h"
#include "radio/radio_dispatch.h"
#include "platform/wav_file.h"
#include "radio/radio_keying.h"
#include "ui/bars/bars.h"
#include "ui/commands/menu_commands.h"
#include "ui/app/main_icon.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/call_dialogs.h"
#include "ui/dialogs/clear_dialogs.h"
#include "ui/dialogs/engine_message_box.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/station_dialogs.h"
#include "ui/dialogs/own_address_dialogs.h"
#include "ui/frame/main_frame.h"
#include "ui/views/console_views.h"
#include "../window_driver.h"
#include "screen_windows.h"

wxIMPLEMENT_APP_NO_MAIN(AleApp);

namespace {

namespace fs = std::filesystem;

fs::path g_folder;
std::string g_prompt_caption;  // the caption of the own-address prompt seen
std::string g_startup_console;  // the console and the title once started
std::string g_startup_title;
std::vector<std::string> g_steps;
wxGUIEventLoop* g_loop = nullptr;

void RecordStep(const char* step) { g_steps.emplace_back(step); }

using window_driver::Click;
using window_driver::PumpUntil;

template <typename T>
T* FindTopLevel() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* t = dynamic_cast<T*>(w)) return t;
  return nullptr;
}

// Answers the first-start prompt once it is up (it runs modally inside the
// start-up, so this comes through the app's queued calls).
void AnswerOwnAddressPrompt() {
  auto* dialog = FindTopLevel<OwnAddressDialog>();
  if (!dialog || !dialog->IsModal()) {
    wxTheApp->CallAfter(&AnswerOwnAddressPrompt);
    return;
  }
  g_prompt_caption = dialog->GetTitle().ToStdString();
  // OK with an empty box keeps the dialog open.
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  Click(ok);
  if (!dialog->IsModal()) return;
  dialog->Box()->SetValue("test1");  // as typed: the box makes it capitals
  Click(ok);
}

// A 1500 Hz tone (bin 12 of the tone detector), 8000 Hz mono 16-bit.
void WriteToneWav(const fs::path& path, int seconds) {
  const int rate = 8000, n = rate * seconds;
  std::vector<int16_t> pcm(n);
  for (int i = 0; i < n; ++i) pcm[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 1500.0 * i / rate));
  platform::WavWriter w;
  ASSERT_TRUE(w.Open(path.string(), rate)) << w.error();
  ASSERT_TRUE(w.Write(pcm.data(), pcm.size()));
  w.Close();
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string ConsoleShown() { return MainFrame::Instance()->ConsolePane()->ShownText(); }

// A callable channel of the current group and a station of the book to call on it.
bool AddCallableStation(uint32_t channel, uint32_t frequency, const char* name) {
  ChannelRecord c{};
  c.number = channel, c.used = 1, c.permission = 3, c.groups = 1u << GetConfig()->current_group;
  c.rx_frequency = c.tx_frequency = frequency;
  return StoreChannelRecord(&c) && AddOtherAddress(name, 0, 0, 0) != nullptr;
}

// No call, link or queued data left from before: the station scans, ready
// for a call, its transmitter quiet (a frame on the air when the link was
// killed is sent to its end).
bool StationIdle() {
  DataMessageSender::Flush();
  KillLink();
  // Messages queued for the data link would call again.
  RunOnWorker([] {
    InitModemMessageQueue();
    ResetDataLink();
  });
  return PumpUntil([] { return IsReadyForCall() != 0 && IsTransmitting() == 0; }, 10000);
}

// The screen's pixels in r as the X server has them; empty where it gave none.
wxImage ScreenPixels(const wxRect& r) {
  std::vector<unsigned char> rgb = screen_windows::Capture(r.x, r.y, r.width, r.height);
  if (rgb.empty()) return wxImage();
  return wxImage(r.width, r.height, rgb.data(), true).Copy();
}

// The frame's tool bar (it stands below the tune bar, not as the frame's own).
wxToolBar* ToolBarOf(MainFrame* f) {
  for (wxWindow* w : f->GetChildren())
    if (auto* t = dynamic_cast<wxToolBar*>(w)) return t;
  return nullptr;
}

// A picture of part of the screen, for people to look at.
void SaveScreenshot(const wxRect& shown, const std::string& name) {
  const screen_windows::Size screen = screen_windows::ScreenSize();
  const wxImage shot = ScreenPixels(shown.Intersect(wxRect(0, 0, screen.width, screen.height)));
  if (!shot.IsOk()) return;
  const fs::path dir = fs::path(ALE_BINARY_DIR) / "gui_screenshots";
  fs::create_directories(dir);
  shot.SaveFile((dir / (name + ".png")).string(), wxBITMAP_TYPE_PNG);
}

// A timer that runs its step (the tests' steps inside a modal loop).
class StepTimer : public wxTimer {
 public:
  std::function<void()> step;
  void Notify() override { step(); }
};

// The open modal dialogs, the newest last.
class OpenModals : public wxModalDialogHook {
 public:
  std::vector<wxDialog*> open;

 protected:
  int Enter(wxDialog* d) override {
    open.push_back(d);
    return wxID_NONE;
  }
  void Exit(wxDialog* d) override { open.erase(std::remove(open.begin(), open.end(), d), open.end()); }
};

// A window as the X server shows it, looked up by its caption, once it has
// settled: at the same place and size for ten looks in a row (a window
// manager maps a new window, then moves it into its frame and sizes it).
class SettledWindow {
 public:
  screen_windows::Shown shown;
  bool found = false;

  // One look; true once the window has settled, or after 250 looks.
  bool Look(const std::string& caption) {
    found = false;
    for (const screen_windows::Shown& s : screen_windows::TopLevels())
      if (s.title == caption) shown = s, found = true;
    const std::string now = found ? Describe() : "";
    same_ = (found && now == last_) ? same_ + 1 : 0;
    last_ = now;
    return same_ >= 10 || ++looks_ >= 250;
  }
  void Reset() {
    same_ = looks_ = 0;
    last_.clear();
    found = false;
  }
  std::string Describe() const {
    return std::to_string(shown.width) + "x" + std::to_string(shown.height) + " at " + std::to_string(shown.x) +
           "," + std::to_string(shown.y) + " (own area " + std::to_string(shown.client_width) + "x" +
           std::to_string(shown.client_height) + ")";
  }

 private:
  std::string last_;
  int same_ = 0, looks_ = 0;
};

// A dialog seen whole by the operator of a 1000 x 700 screen: its own area
// leaves room for a window manager's frame and title bar (10 x 40), and the
// window, a manager's frame included where there is one, lies on the screen.
void ExpectOnTheSmallScreen(const std::string& caption, const SettledWindow& w) {
  SCOPED_TRACE(caption + ": " + w.Describe());
  ASSERT_TRUE(w.found) << "no window of that caption on the screen";
  std::printf("%s: %s\n", caption.c_str(), w.Describe().c_str());
  EXPECT_LE(w.shown.client_width, 990);
  EXPECT_LE(w.shown.client_height, 660);
  EXPECT_GE(w.shown.x, 0);
  EXPECT_GE(w.shown.y, 0);
  EXPECT_LE(w.shown.x + w.shown.width, 1000);
  EXPECT_LE(w.shown.y + w.shown.height, 700);
}

// The caption the X server shows for a dialog: a file chooser's is its
// message.
std::string CaptionShown(wxDialog* d) {
  auto* chooser = dynamic_cast<wxFileDialog*>(d);
  return (chooser ? chooser->GetMessage() : d->GetTitle()).ToStdString();
}

class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_folder = fs::temp_directory_path() / ("ale_gui_" + std::to_string(getpid()));
    fs::remove_all(g_folder);
    fs::create_directories(g_folder);
    fs::current_path(g_folder);
    std::ofstream(g_folder / "CONFIG.DAT") << "ADD OWN CFGADDR\n";
    WriteToneWav(g_folder / "tone.wav", 60);
    setenv("ALE_AUDIO", "file:tone.wav", 1);
    SetStepObserver(&RecordStep);

    static int argc = 1;
    static char name[] = "ale-station-gui";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxInitAllImageHandlers();
    g_loop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(g_loop);
    wxTheApp->CallAfter(&AnswerOwnAddressPrompt);
    const char* args[] = {"ale-station-gui"};
    ASSERT_TRUE(wxGetApp().StartStation(1, args));
    ASSERT_NE(MainFrame::Instance(), nullptr);
    PumpUntil([] { return ConsoleShown().find("Begin display") != std::string::npos; });
    // What the start-up showed, for the test of it whenever it runs.
    g_startup_console = ConsoleShown();
    g_startup_title = MainFrame::Instance()->GetTitle().ToStdString();
  }

  // Closing the window ends every test's station, so it is checked here,
  // after the last test whatever the order: the station shuts down in the
  // headless station's order and saves ALE.DAT with this session's changes.
  static void TearDownTestSuite() {
    if (MainFrame* f = MainFrame::Instance()) {
      EXPECT_EQ(ReadFile(g_folder / "ALE.DAT").find("CFGADDR"), std::string::npos);
      g_steps.clear();
      f->Close(true);
      EXPECT_TRUE(PumpUntil([] { return MainFrame::Instance() == nullptr; }));
      const std::vector<std::string> order = {"RunCommandFile", "RadioShutdown", "EngineStartup::Stop",
                                              "CloseSoundCard", "TimerService::Shutdown", "SaveAleDatabase"};
      size_t at = 0;
      for (const std::string& s : g_steps)
        if (at < order.size() && s == order[at]) ++at;
      EXPECT_EQ(at, order.size()) << "steps out of order";
      const std::string saved = ReadFile(g_folder / "ALE.DAT");
      EXPECT_NE(saved.find("TEST1"), std::string::npos);
      EXPECT_NE(saved.find("CFGADDR"), std::string::npos);
    }
    wxTheApp->OnExit();
    wxEventLoopBase::SetActive(nullptr);
    delete g_loop;
    wxEntryCleanup();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(g_folder);
  }

  // One picture of the window per test, for people to look at.
  void TearDown() override {
    MainFrame* f = MainFrame::Instance();
    if (!f) return;
    PumpUntil([] { return false; }, 200);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveScreenshot(f->GetScreenRect(), info->name());
  }
};

TEST_F(Window, StartsWithTitlePromptBannerAndThenConfigDat) {
  MainFrame* f = MainFrame::Instance();
  EXPECT_EQ(g_startup_title, MainFrame::kStartTitle);
  EXPECT_EQ(g_prompt_caption, "Own Address");
  ASSERT_NE(FindOwnAddress("TEST1"), nullptr) << "the prompt's answer (forced upper case) is an own address";

  // Newest text on top: the banner read from the top, the prompt's address
  // in its listing, and CONFIG.DAT's address only after the banner.
  const std::string& console = g_startup_console;
  const size_t begin = console.find("[Begin display of current OWN Address Book listing]\n");
  const size_t own = console.find("00 TEST1");
  const size_t end = console.find("[End of current OWN Address Book listing]\n");
  const size_t forum = console.find("[Varnel v1.075 Alpha is supported at ");
  const size_t report = console.find("[Please report any issues with Varnel to ");
  ASSERT_NE(begin, std::string::npos) << console;
  EXPECT_LT(begin, own);
  EXPECT_LT(own, end);
  EXPECT_LT(end, forum);
  EXPECT_LT(forum, report);
  EXPECT_NE(report, std::string::npos);
  EXPECT_EQ(console.find("CFGADDR", begin), std::string::npos);
  EXPECT_NE(FindOwnAddress("CFGADDR"), nullptr) << "CONFIG.DAT ran";
  EXPECT_EQ(console.rfind("[", 0), 0u) << "each line starts with its stamps";

  // The status panes follow the engine's refreshes (the clock posts one a
  // second).
  EXPECT_TRUE(PumpUntil([f] { return f->GetStatusBar()->GetStatusText(0).length() == 9; }, 3000));
  const wxString clock = f->GetStatusBar()->GetStatusText(0);
  EXPECT_EQ(clock[2], ':');
  EXPECT_EQ(clock[8], ' ') << "no GPS fix";
  EXPECT_EQ(f->GetStatusBar()->GetStatusText(3), "RX");
}

TEST_F(Window, CommandTypedInBottomBarReachesTheInterpreter) {
  MainFrame* f = MainFrame::Instance();
  DataBar* bar = f->GetDataBar();
  bar->Mmi()->SetValue(true);
  f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_EQ(bar->GprButton()->GetLabel(), "COMMAND");
  bar->Text()->ChangeValue("OPTIONS");
  Click(bar->GprButton());
  EXPECT_TRUE(PumpUntil([] { return ConsoleShown().find("CURRENT GROUP") != std::string::npos; }));
  const std::string console = ConsoleShown();
  EXPECT_NE(console.find("SCAN RATE"), std::string::npos);
  // The command cleared the console first: the banner is gone from it.
  EXPECT_EQ(console.find("Begin display"), std::string::npos);
  EXPECT_TRUE(bar->Text()->IsEmpty());

  bar->Mmi()->SetValue(false);
  f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_EQ(bar->GprButton()->GetLabel(), "SEND RPT");

  // An AMD text without an address sends nothing and keeps the text.
  bar->Address()->ChangeValue("");
  bar->Text()->ChangeValue("hello");
  Click(bar->SendButton());
  EXPECT_EQ(bar->Text()->GetValue(), "hello");
}

// The window's own front end, noting which console texts that hold a mark
// were printed off the worker.
class ThreadNotingFrontEnd : public FrontEnd {
 public:
  ThreadNotingFrontEnd(FrontEnd& window, std::string mark) : window_(window), mark_(std::move(mark)) {}
  void MessageBox(const char* text, const char* caption) override { window_.MessageBox(text, caption); }
  void PostMessage(int message, intptr_t wparam, intptr_t lparam) override {
    window_.PostMessage(message, wparam, lparam);
  }
  void PromptOwnAddress() override { window_.PromptOwnAddress(); }
  void Alarm(int kind) override { window_.Alarm(kind); }
  void EnableDataDialogBar(int flag) override { window_.EnableDataDialogBar(flag); }
  void ConsoleText(int pane, const char* text) override {
    if (std::strstr(text, mark_.c_str()) != nullptr) {
      ++marked_;
      if (!WorkerThread::IsWorkerThread()) ++off_the_worker_;
    }
    window_.ConsoleText(pane, text);
  }
  void CommandOutputBegins() override { window_.CommandOutputBegins(); }
  void CommandOutputEnds() override { window_.CommandOutputEnds(); }
  void StatusRequested() override { window_.StatusRequested(); }

  std::atomic<int> marked_{0}, off_the_worker_{0};

 private:
  FrontEnd& window_;
  const std::string mark_;
};

// A line typed into the command bar runs on the worker, where the tables
// live, as lines from every other source do: what an edit and a report
// print, they print from the worker.
TEST_F(Window, CommandBarLinesRunOnTheWorker) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WorkerThread::IsAlive());
  DataBar* bar = f->GetDataBar();
  bar->Mmi()->SetValue(true);
  f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  auto type = [bar](const char* line) {
    bar->Text()->ChangeValue(line);
    Click(bar->GprButton());
  };
  type("ADD CHANNEL 7123000 USB");
  struct Row {
    const char *line, *mark;
  } rows[] = {
      {"ADD CHANNEL 7124000 USB 7124000 USB 1 9", "PERMISSION MUST BE"},  // an edit refused by a field
      {"CHANNELS", "7123000"},                                           // the report shows the edit
  };
  FrontEnd& window = GetFrontEnd();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ThreadNotingFrontEnd noting(window, row.mark);
    SetFrontEnd(&noting);
    type(row.line);
    SetFrontEnd(&window);
    EXPECT_GT(noting.marked_.load(), 0);
    EXPECT_EQ(noting.off_the_worker_.load(), 0);
  }
  bar->Mmi()->SetValue(false);
  f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

// Clearing repaints at once, with nothing printed after it: the tool bar's
// Clear Screen empties both panes, COMMAND with an empty line the console.
TEST_F(Window, ClearingEmptiesThePanesOnTheScreen) {
  MainFrame* f = MainFrame::Instance();
  auto shown = [](TextPane* p) { return p->Control()->GetValue().ToStdString(); };
  auto fill = [&] {
    DisplayPrintf("[BEFORE THE CLEAR]\n");
    DisplayPrintAux("[DATA BEFORE THE CLEAR]\n");
    return PumpUntil([&] {
      return shown(f->ConsolePane()).find("BEFORE THE CLEAR") != std::string::npos &&
             shown(f->DataPane()).find("DATA BEFORE THE CLEAR") != std::string::npos;
    });
  };
  ASSERT_TRUE(fill());
  wxCommandEvent clear(wxEVT_MENU, kCmdClearScreen);
  f->ProcessWindowEvent(clear);
  EXPECT_TRUE(PumpUntil([&] { return shown(f->ConsolePane()).empty() && shown(f->DataPane()).empty(); }, 2000))
      << "console: " << shown(f->ConsolePane()) << "\ndata: " << shown(f->DataPane());

  ASSERT_TRUE(fill());
  DataBar* bar = f->GetDataBar();
  bar->Mmi()->SetValue(true);
  bar->Text()->ChangeValue("");
  Click(bar->GprButton());
  EXPECT_TRUE(PumpUntil([&] { return shown(f->ConsolePane()).empty(); }, 2000)) << shown(f->ConsolePane());
  EXPECT_NE(shown(f->DataPane()).find("DATA BEFORE THE CLEAR"), std::string::npos);
  bar->Mmi()->SetValue(false);
}

// Every console line an engine thread prints reaches the console pane by
// itself: one put on top and one added at the console's end (the interface
// trace), each shown without any other print to refresh the pane.
TEST_F(Window, ConsoleLinesOfEveryKindReachThePane) {
  MainFrame* f = MainFrame::Instance();
  auto shown = [f] { return f->ConsolePane()->Control()->GetValue().ToStdString(); };
  const bool trace = IsInterfaceTraceOn();
  SetInterfaceTrace(true);
  struct Kind {
    const char* line;
    std::function<void(const char*)> print;
  } kinds[] = {
      {"[A LINE ON TOP]", [](const char* l) { DisplayPrintf("%s\n", l); }},
      {"[A TRACE LINE AT THE END]", [](const char* l) { DisplayTrace("%s\n", l); }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.line);
    ClearConsole();
    ASSERT_TRUE(PumpUntil([&] { return shown().find("[A ") == std::string::npos; }, 2000));
    std::thread engine([&] { k.print(k.line); });
    engine.join();
    EXPECT_TRUE(PumpUntil([&] { return shown().find(k.line) != std::string::npos; }, 2000)) << shown();
  }
  SetInterfaceTrace(trace);
}

// The tune bar's "FS - 1052" group box shows its frame on the bar's grey:
// across each of its four sides, at the side's middle, a line plainly darker
// than the bar.
TEST_F(Window, TheTuneBarsDataLinkBoxIsFramed) {
  TuneBar* tune = MainFrame::Instance()->GetTuneBar();
  tune->Refresh();
  PumpUntil([] { return false; }, 300);
  const wxStaticBox* box = tune->DataLinkBox();
  ASSERT_EQ(box->GetLabel(), "FS - 1052 ");
  // The box's place on the bar (its own screen rectangle leaves out the caption).
  const wxRect r(tune->ClientToScreen(box->GetPosition()), box->GetSize());
  const int top = r.y + box->GetCharHeight() / 2;
  // {x, y, dx, dy}: where a strip of 9 pixels starts and its direction; the
  // top side is crossed right of the caption.
  const int strips[][4] = {{r.x - 4, r.y + r.height / 2, 1, 0},
                           {r.GetRight() - 4, r.y + r.height / 2, 1, 0},
                           {r.x + r.width * 3 / 4, top - 4, 0, 1},
                           {r.x + r.width / 2, r.GetBottom() - 4, 0, 1}};
  for (const auto& s : strips) {
    SCOPED_TRACE(testing::Message() << "strip at " << s[0] << "," << s[1]);
    const wxImage pixels = ScreenPixels(wxRect(s[0], s[1], s[2] ? 9 : 1, s[3] ? 9 : 1));
    ASSERT_TRUE(pixels.IsOk());
    int darkest = 255;
    for (int i = 0; i < 9; ++i) {
      const int x = i * s[2], y = i * s[3];
      darkest = std::min(darkest, (pixels.GetRed(x, y) + pixels.GetGreen(x, y) + pixels.GetBlue(x, y)) / 3);
    }
    EXPECT_LT(darkest, 160) << "no frame seen on the bar's grey (200)";
  }
}

// The audio worker plays tone.wav through the tone detector and asks for
// meter repaints from its thread; the meter shows bin 12 full and the empty
// bins low.
TEST_F(Window, TuneBarRedrawsFromToneDetector) {
  TuneBar* tune = MainFrame::Instance()->GetTuneBar();
  ASSERT_TRUE(tune->TonesChecked());
  const int before = tune->MeterPaintCount();
  auto pixel = [tune](int x, int y) {
    wxImage img = tune->MeterPicture().ConvertToImage();
    return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
  };
  auto bar_x = [](int bin) { return 7 * (bin - 1) + 3; };
  const bool drawn = PumpUntil([&] {
    if (tune->MeterPaintCount() <= before || !tune->MeterPicture().IsOk()) return false;
    const int h = tune->MeterPicture().GetHeight();
    return pixel(bar_x(12), h / 2) == wxColour(0, 255, 0);
  });
  ASSERT_TRUE(drawn) << "paints " << tune->MeterPaintCount() - before;
  const int h = tune->MeterPicture().GetHeight();
  EXPECT_EQ(pixel(bar_x(3), h / 4), wxColour(0, 0, 0)) << "a bin without signal stays low";
  EXPECT_EQ(pixel(bar_x(12), h - 3), wxColour(0, 255, 0));

  // The same values as a timing curve.
  tune->SyncButton()->SetValue(true);
  tune->PaintMeters(1);
  const int painted = tune->MeterPaintCount();
  EXPECT_TRUE(PumpUntil([&] { return tune->MeterPaintCount() > painted; }));
  tune->CheckTones();
}

// While transmitting the meter shows "TRANSMITTING"; with the LDG tuner in
// use also the tuner's forward and reflected power and SWR below it.
TEST_F(Window, TuneBarShowsTheTunerReadingsWhileTransmitting) {
  MeterSnapshot s;
  s.transmitting = s.tuner = true;
  s.forward = 12.5f, s.reflected = 0.25f, s.swr = 1.5f;
  const std::vector<MeterText> with = ComputeTransmitTexts(s, 200, 60, 13);
  ASSERT_EQ(with.size(), 3u);
  EXPECT_EQ(with[0].text, "TRANSMITTING");
  EXPECT_EQ(with[1].text, "FWD: 12.5 REV: 0.2");
  EXPECT_EQ(with[2].text, "SWR 1.5");
  EXPECT_EQ(with[2].y, 5 + 2 * 13);
  EXPECT_EQ(with[1].colour, MeterColour::kYellow);
  s.tuner = false;
  const std::vector<MeterText> without = ComputeTransmitTexts(s, 200, 60, 13);
  ASSERT_EQ(without.size(), 1u);
  EXPECT_EQ(without[0].x, 50);
  EXPECT_EQ(without[0].y, 20);

  // The window, keyed by hand on an idle station (a call left going would
  // key and unkey the transmitter meanwhile): yellow readings only with the
  // tuner in use.
  ASSERT_TRUE(StationIdle());
  TuneBar* tune = MainFrame::Instance()->GetTuneBar();
  auto colours_drawn = [tune](bool tuner) {
    SetLdgTunerEnabled(tuner ? 1 : 0);  // the worker polls the tuner meanwhile
    const int before = tune->MeterPaintCount();
    tune->PaintMeters(1);
    EXPECT_TRUE(PumpUntil([&] { return tune->MeterPaintCount() > before; }));
    const wxImage img = tune->MeterPicture().ConvertToImage();
    std::pair<int, int> red_yellow{0, 0};
    for (int y = 0; y < img.GetHeight(); ++y)
      for (int x = 0; x < img.GetWidth(); ++x) {
        const wxColour c(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
        if (c == wxColour(255, 0, 0)) ++red_yellow.first;
        if (c == wxColour(255, 255, 0)) ++red_yellow.second;
      }
    return red_yellow;
  };
  ChannelRecord c{};
  c.number = 9, c.used = 1, c.permission = 3, c.groups = 1;
  c.rx_frequency = c.tx_frequency = 7073000;
  ASSERT_TRUE(StoreChannelRecord(&c));
  RadioTuneChannel(GetChannelRecord(9));  // a channel that may transmit
  RadioPttToggle();
  ASSERT_TRUE(PumpUntil([] { return IsTransmitting() != 0; }, 2000));
  const auto tuned = colours_drawn(true);
  const auto plain = colours_drawn(false);
  RadioPttToggle();
  EXPECT_TRUE(PumpUntil([] { return IsTransmitting() == 0; }, 2000));
  EXPECT_GT(tuned.first, 0);
  EXPECT_GT(tuned.second, 0) << "the readings in yellow";
  EXPECT_GT(plain.first, 0);
  EXPECT_EQ(plain.second, 0);
}

TEST_F(Window, EngineMessageBoxesNeverWait) {
  // From an engine thread: queued, then shown without a modal loop.
  std::thread t([] { GetFrontEnd().MessageBox("Serial Port 9 NOT Available for GPS", ""); });
  t.join();
  EngineMessageBox* box = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* b = dynamic_cast<EngineMessageBox*>(w); b && b->Text() == "Serial Port 9 NOT Available for GPS") box = b;
    return box != nullptr;
  }));
  EXPECT_FALSE(box->IsModal());
  Click(box->FindWindow(wxID_OK));
  PumpUntil([] { return false; }, 100);
}

TEST_F(Window, DataBarNoticesTakeEffectInTheirOrder) {
  // An engine thread switches the data bar off and on (and on and off)
  // before the window gets round to it: the last notice decides.
  MainFrame* f = MainFrame::Instance();
  ASSERT_NE(f, nullptr);
  wxWindow* bar = f->GetDataBar();
  const bool was = bar->IsEnabled();
  for (const auto& [first, last] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 1}}) {
    std::thread t([first, last] {
      GetFrontEnd().EnableDataDialogBar(first);
      GetFrontEnd().EnableDataDialogBar(last);
    });
    t.join();
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(bar->IsEnabled(), last == 1) << first << " then " << last;
  }
  GetFrontEnd().EnableDataDialogBar(was ? 1 : 0);
  PumpUntil([] { return false; }, 50);
}

TEST_F(Window, ConsoleContextMenuChecksTheSoundingMode) {
  TextPane* console = MainFrame::Instance()->ConsolePane();
  for (int mode : {2, 0}) {
    wxCommandEvent pick(wxEVT_MENU, mode == 2 ? kIdThisIsSounding : kIdNoSounding);
    console->ProcessWindowEvent(pick);
    EXPECT_EQ(GetSoundingMode(), mode);
    std::unique_ptr<wxMenu> menu(console->BuildContextMenu());
    int checked = 0;
    for (int id : {kIdNoSounding, kIdThisWasSounding, kIdThisIsSounding, kIdReportSounding})
      checked += menu->IsChecked(id) ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(menu->IsChecked(mode == 2 ? kIdThisIsSounding : kIdNoSounding));
  }
  std::unique_ptr<wxMenu> data_menu(MainFrame::Instance()->DataPane()->BuildContextMenu());
  EXPECT_EQ(data_menu->GetMenuItemCount(), 1u);
}

// RESOURCES: nothing selected says so and changes nothing; with the sound
// card selected it releases (no inactivity time-out meanwhile) and a second
// press takes it back with the time-out restored.
TEST_F(Window, ResourcesButtonReleasesAndReclaims) {
  MainFrame* f = MainFrame::Instance();
  auto press_and_wait = [f](const char* line) {
    ClearConsole();
    Click(f->GetTuneBar()->ResourcesButton());
    return PumpUntil([line] { return ConsoleShown().find(line) != std::string::npos; });
  };
  const int twa = GetTwa();
  ASSERT_GT(twa, 0);
  EXPECT_TRUE(press_and_wait("[OPTIONS: NO Varnel RESOURCES SELECTED TO RELEASE]"));
  EXPECT_TRUE(f->ResourcesHeld());
  EXPECT_EQ(GetTwa(), twa);

  SetReleaseSoundDevice(1);
  EXPECT_TRUE(press_and_wait("[OPTIONS: Varnel RESOURCES RELEASED]"));
  EXPECT_FALSE(f->ResourcesHeld());
  EXPECT_EQ(GetTwa(), 0);
  EXPECT_TRUE(press_and_wait("[OPTIONS: Varnel RESOURCES RECLAIMED]"));
  EXPECT_TRUE(f->ResourcesHeld());
  EXPECT_EQ(GetTwa(), twa);
  SetReleaseSoundDevice(0);
}

// The title while minimised shows the status summary; the next refresh
// after the restore gives the 141A title, never the start-up one again.
// (Xvfb has no window manager to minimise with, so the refresh is told.)
TEST_F(Window, MinimisedTitleShowsTheStatus) {
  MainFrame* f = MainFrame::Instance();
  f->SetTitle(MainFrame::kStartTitle);  // as started, whatever ran before
  const wxString pane2 = f->GetStatusBar()->GetStatusText(2);
  f->RefreshStatus(true);
  const StatusBarTexts t = GetStatusBarTexts();
  ASSERT_GT(t.channel.size(), 4u);
  EXPECT_EQ(f->GetTitle().ToStdString(), t.channel.substr(4) + " " + t.link_state + " " + t.tx_rx);
  EXPECT_EQ(f->GetStatusBar()->GetStatusText(2), pane2) << "the panes are left as they are";
  f->RefreshStatus(false);
  EXPECT_EQ(f->GetTitle().ToStdString(), MainFrame::kRestoredTitle);
  f->RefreshStatus(false);
  EXPECT_EQ(f->GetTitle().ToStdString(), MainFrame::kRestoredTitle);
}

// Menu and tool-bar states follow the engine; a held command does nothing
// while the resources are released.
TEST_F(Window, MenuStatesFollowTheStation) {
  MainFrame* f = MainFrame::Instance();
  // A call left by a test before would keep the call commands grey.
  ASSERT_TRUE(StationIdle());
  wxMenuBar* bar = f->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  auto update = [f] { f->UpdateWindowUI(wxUPDATE_UI_RECURSE); };
  update();
  ASSERT_FALSE(IsScanningActive());
  EXPECT_TRUE(bar->IsEnabled(kCmdStartScan));
  EXPECT_FALSE(bar->IsEnabled(kCmdStopScan));
  EXPECT_TRUE(bar->IsEnabled(kCmdStepBack)) << "as the tool bar's Step Back";
  EXPECT_FALSE(bar->IsEnabled(kCmdUndo)) << "nothing to undo: grey";
  EXPECT_FALSE(bar->IsEnabled(kCmdCut));
  EXPECT_FALSE(bar->IsEnabled(kCmdClearIndividual)) << "not linked";
  EXPECT_FALSE(bar->IsEnabled(kCmdAqcMeetMe));
  EXPECT_TRUE(bar->IsEnabled(kCmdAddChannel));
  EXPECT_EQ(bar->GetLabel(kCmdClearAll), "Globall &Allclear");
  EXPECT_EQ(bar->GetLabel(kCmdAleOptions), "MIL-STD 188-141 &Options");

  // Google Earth: checked after the first choice, not after the second.
  const bool earth = IsGoogleEarthEnabled();
  for (bool want : {!earth, earth}) {
    wxCommandEvent pick(wxEVT_MENU, kCmdGoogleEarth);
    f->ProcessWindowEvent(pick);
    update();
    EXPECT_EQ(bar->IsChecked(kCmdGoogleEarth), want);
  }

  // Step Forward is held: released, it leaves the channel where it is.
  ChannelRecord a{}, b{};
  a.number = 1, a.used = 1, a.rx_frequency = a.tx_frequency = 5000000, a.groups = 1, a.permission = 3;
  b = a;
  b.number = 2, b.rx_frequency = b.tx_frequency = 6000000;
  ASSERT_TRUE(StoreChannelRecord(&a));
  ASSERT_TRUE(StoreChannelRecord(&b));
  SetReleaseSoundDevice(1);
  ToggleResources();
  ASSERT_FALSE(f->ResourcesHeld());
  // Released, every held command is grey in the menus and on the tool bar,
  // and the RESOURCES button says so.
  update();
  wxToolBar* tools = ToolBarOf(f);
  ASSERT_NE(tools, nullptr);
  for (int id : {kCmdCallIndividual, kCmdStepForward, kCmdToolStepBack, kCmdPttToggle, kCmdStartScan}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(tools->GetToolEnabled(id));
    if (bar->FindItem(id)) {
      EXPECT_FALSE(bar->IsEnabled(id));
    }
  }
  EXPECT_FALSE(bar->IsEnabled(kCmdStepBack));
  EXPECT_FALSE(bar->IsEnabled(kCmdCallNet));
  EXPECT_TRUE(bar->IsEnabled(kCmdAddChannel)) << "free commands stay";
  EXPECT_NE(f->GetTuneBar()->ResourcesButton()->GetToolTipText().Find("RELEASED"), wxNOT_FOUND);
  const int before = GetCurrentChannel();
  wxCommandEvent step(wxEVT_MENU, kCmdStepForward);
  for (int i = 0; i < 3; ++i) {
    f->ProcessWindowEvent(step);
    EXPECT_EQ(GetCurrentChannel(), before);
  }
  ToggleResources();
  ASSERT_TRUE(f->ResourcesHeld());
  update();
  EXPECT_TRUE(tools->GetToolEnabled(kCmdCallIndividual));
  EXPECT_EQ(f->GetTuneBar()->ResourcesButton()->GetToolTipText().Find("RELEASED"), wxNOT_FOUND);
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    f->ProcessWindowEvent(step);
    moved = moved || GetCurrentChannel() != before;
  }
  EXPECT_TRUE(moved);
  // Scan > Step Back steps as the tool bar's button does.
  const int at = GetCurrentChannel();
  moved = false;
  wxCommandEvent back(wxEVT_MENU, kCmdStepBack);
  for (int i = 0; i < 3; ++i) {
    f->ProcessWindowEvent(back);
    moved = moved || GetCurrentChannel() != at;
  }
  EXPECT_TRUE(moved);
  SetReleaseSoundDevice(0);
}

// Help with no user guide in the station folder says where the help is.
TEST_F(Window, HelpWithoutAUserGuideSaysWhereTheHelpIs) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_FALSE(fs::exists(g_folder / "aleuserguide.htm"));
  wxCommandEvent help(wxEVT_MENU, kCmdHelp);
  f->ProcessWindowEvent(help);
  EngineMessageBox* box = nullptr;
  EXPECT_TRUE(PumpUntil([&] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* b = dynamic_cast<EngineMessageBox*>(w); b && b->IsShown() && b->Text().find("aleuserguide.htm") != std::string::npos)
        box = b;
    return box != nullptr;
  }, 3000));
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->Text().find("HELP"), std::string::npos);
  box->Destroy();
}

// Call dialogs hand their fields to the engine: an empty address reaches
// PlaceCall (which reports it), and an individual call to a known station
// with a callable channel starts calling.
TEST_F(Window, CallDialogsReachTheEngine) {
  MainFrame* f = MainFrame::Instance();
  auto run = [f](CallDialog::Kind kind, const std::function<void(CallDialog&)>& fill) {
    ClearConsole();
    CallDialog d(f, kind);
    d.Show();
    fill(d);
    wxWindow* ok = d.FindWindow(wxID_OK);
    Click(ok);
    EXPECT_FALSE(d.IsShown());
  };
  run(CallDialog::kIndividual, [](CallDialog& d) { d.Amd()->ChangeValue("hello"); });
  EXPECT_TRUE(PumpUntil([] { return ConsoleShown().find("[FAILED  ] - UNKNOWN ADDRESS \n") != std::string::npos; }));

  ASSERT_TRUE(AddCallableStation(3, 7102000, "K9CALL"));
  {
    CallDialog d(f, CallDialog::kIndividual);
    ASSERT_NE(d.Address()->FindString("K9CALL"), wxNOT_FOUND) << "the station list offers the book";
  }
  run(CallDialog::kIndividual, [](CallDialog& d) { d.Address()->SetValue("K9CALL"); });
  EXPECT_TRUE(PumpUntil([] { return GetLinkState() > 4; }, 5000)) << "state " << GetLinkState();
  KillLink();
}

// A TWS call or allcall from the dialog, refused while another call is
// under way, says so and leaves that call's frame ending alone.
TEST_F(Window, ARefusedDialogCallLeavesTheEndingOfTheCallUnderWay) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_TRUE(AddCallableStation(3, 7102000, "K9CALL"));
  RunOnWorker([] { PlaceCallToAddress("K9CALL", ""); });
  ASSERT_TRUE(PumpUntil([] { return GetLinkState() > 4; }, 5000)) << "state " << GetLinkState();
  for (const CallDialog::Kind kind : {CallDialog::kIndividual, CallDialog::kGlobalAllcall}) {
    SCOPED_TRACE(kind == CallDialog::kIndividual ? "individual" : "global allcall");
    ClearConsole();
    CallDialog d(f, kind);
    d.Show();
    if (d.Address()) d.Address()->SetValue("K9CALL");
    if (d.Channel()) d.Channel()->SetValue("3");
    d.Tws()->SetValue(true);
    Click(d.FindWindow(wxID_OK));
    EXPECT_TRUE(PumpUntil([] { return ConsoleShown().find("* CALL IN PROGRESS") != std::string::npos; }));
    uint32_t ending = 0;
    RunOnWorker([&] { ending = GetFrameEnding(); });
    EXPECT_EQ(ending, kFrameEndTis);
  }
  KillLink();
}

// Clear dialogs hand their addresses to ClearLink: an empty individual
// clear drops every linked station, a group clear only the ones given, and
// an empty group clear sends nothing.
TEST_F(Window, ClearDialogsDropTheStationsGiven) {
  MainFrame* f = MainFrame::Instance();
  for (const char* name : {"K9AAA", "K9BBB", "K9CCC"}) ASSERT_NE(AddOtherAddress(name, 0, 0, 0), nullptr);
  // Linked with all three, as after their handshakes: a clear is carried out
  // by the link machine, and the stations leave the table when it goes out.
  ASSERT_TRUE(StationIdle());
  auto link_all = [] {
    RunOnWorker([] {
      ClearLinkedStations();
      for (const char* name : {"K9AAA", "K9BBB", "K9CCC"}) AddLinkedStation(name);
      linksm::SetState(LS_LINKED_IDLE);
    });
  };
  auto ok = [](ClearDialog& d) { Click(d.FindWindow(wxID_OK)); };
  // The worker changes the table as the clear goes out: read it there.
  auto linked = [] { return ReadOnWorker<int>([] { return CountLinkedStations(); }); };

  link_all();
  {
    ClearDialog d(f, ClearDialog::kIndividual);
    EXPECT_NE(d.Address()->FindString("K9BBB"), wxNOT_FOUND) << "offers the linked stations";
    EXPECT_NE(d.Address()->FindString("@?@"), wxNOT_FOUND);
    d.Show();
    ok(d);
  }
  EXPECT_TRUE(PumpUntil([&] { return linked() == 0; }, 15000))
      << "an empty address clears ?@?: " << linked() << " still linked";

  link_all();
  {
    ClearDialog d(f, ClearDialog::kGroup);
    d.Show();
    ok(d);  // all boxes empty: nothing sent
  }
  PumpUntil([&] { return linked() != 3; }, 1500);  // a clear would have gone out by now
  EXPECT_EQ(linked(), 3);
  {
    ClearDialog d(f, ClearDialog::kGroup);
    d.Show();
    d.Address(1)->SetValue("K9AAA");
    d.Address(4)->SetValue("K9BBB");
    ok(d);
  }
  EXPECT_TRUE(PumpUntil([&] { return linked() == 1; }, 15000))
      << linked() << " linked after clearing two of three";
  EXPECT_TRUE(ReadOnWorker<bool>([] { return IsLinkedStation("K9CCC") != 0; }));
  EXPECT_TRUE(StationIdle());
}

// Send AMD while idle: an empty message sends nothing; a message to a
// known station starts the call that carries it.
TEST_F(Window, SendAmdStartsACallCarryingTheText) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_TRUE(AddCallableStation(4, 10145000, "K9AMD"));
  ASSERT_TRUE(StationIdle()) << "state " << GetLinkState();
  {
    SendAmdMessageDialog d(f);
    d.Show();
    EXPECT_NE(d.Address()->FindString("K9AMD"), wxNOT_FOUND);
    d.Address()->SetValue("K9AMD");
    Click(d.FindWindow(wxID_OK));  // no message: nothing
    EXPECT_FALSE(d.IsShown());
  }
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(IsReadyForCall()) << "state " << GetLinkState();
  SendAmdMessageDialog d(f);
  d.Show();
  d.Address()->SetValue("K9AMD");
  d.Message()->ChangeValue("meet at noon");
  Click(d.FindWindow(wxID_OK));
  EXPECT_TRUE(PumpUntil([] { return GetLinkState() > 4; }, 5000)) << "state " << GetLinkState();
  KillLink();
}

// Goto Channel tunes the chosen channel and makes it current; an empty
// choice does nothing.
TEST_F(Window, GotoChannelTunesTheChosenChannel) {
  ChannelRecord c{};
  c.number = 6, c.used = 1, c.permission = 3, c.groups = 1;
  c.rx_frequency = c.tx_frequency = 14109000;
  ASSERT_TRUE(StoreChannelRecord(&c));
  const int before = GetCurrentChannel();
  ASSERT_NE(before, 6);
  {
    GotoChannelDialog d(MainFrame::Instance());
    d.Show();
    Click(d.FindWindow(wxID_OK));
  }
  EXPECT_EQ(GetCurrentChannel(), before);
  GotoChannelDialog d(MainFrame::Instance());
  ASSERT_NE(d.List()->FindString("06  RX  14109000Hz - TX  14109000Hz"), wxNOT_FOUND);
  d.Show();
  d.List()->SetValue("06  RX  14109000Hz - TX  14109000Hz");
  Click(d.FindWindow(wxID_OK));
  EXPECT_EQ(GetCurrentChannel(), 6);
}

// Cancels the next modal station dialog once it is up and keeps its caption.
void CancelNextModal(std::string* caption) {
  for (wxWindow* w : wxTopLevelWindows) {
    auto* d = dynamic_cast<AleDialog*>(w);
    if (d && d->IsModal()) {
      *caption = d->GetTitle().ToStdString();
      d->Finish(wxID_CANCEL);
      return;
    }
  }
  wxTheApp->CallAfter([caption] { CancelNextModal(caption); });
}

// Help/About: a modal box captioned "About Varnel" with the program's icon
// (the main window's) and one button, OK, which closes it.
TEST_F(Window, AboutBoxIsModalWithTheMainIconAndOk) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_TRUE(f->GetIcon().IsOk()) << "the main window has the program's icon";
  struct Seen {
    bool modal = false;
    std::string caption;
    std::vector<std::string> buttons;
    bool icon = false;
  } seen;
  std::function<void()> inspect = [&] {
    auto* d = FindTopLevel<AboutDialog>();
    if (!d || !d->IsModal()) {
      wxTheApp->CallAfter(inspect);
      return;
    }
    seen.modal = true;
    seen.caption = d->GetTitle().ToStdString();
    for (wxWindow* w : d->GetChildren())
      if (auto* b = dynamic_cast<wxButton*>(w)) seen.buttons.push_back(b->GetLabel().ToStdString());
    const wxImage shown = d->Icon()->GetBitmap().ConvertToImage();
    const wxImage main = MainIconBitmap().ConvertToImage();
    seen.icon = shown.IsOk() && shown.GetSize() == main.GetSize() &&
                std::equal(shown.GetData(), shown.GetData() + 3 * shown.GetWidth() * shown.GetHeight(),
                           main.GetData());
    Click(d->FindWindow(wxID_OK));
  };
  wxTheApp->CallAfter(inspect);
  wxCommandEvent pick(wxEVT_MENU, kCmdAbout);
  f->ProcessWindowEvent(pick);  // returns once OK has closed the box
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.caption, "About Varnel");
  EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(seen.icon) << "the main icon";
  EXPECT_EQ(FindTopLevel<AboutDialog>(), nullptr);
}

// Every dialog a command opens fits a 1000 x 700 screen, with room for a
// window manager's frame, and lies on it as shown (under a manager, frame
// and all): the settings, the address and channel dialogs, the calls and the
// file choosers. Each is measured on the X server once it has settled, then
// cancelled. (The toolkit's own idea of a dialog's size counts a manager's
// frame only once the manager has said how wide it is, and is not what
// stands on the screen for a native file chooser.)
TEST_F(Window, EveryDialogFitsASmallScreen) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_TRUE(StationIdle());
  ASSERT_TRUE(f->ResourcesHeld());
  const screen_windows::Size screen = screen_windows::ScreenSize();
  ASSERT_TRUE(screen.width == 1000 && screen.height == 700)
      << screen.width << "x" << screen.height << ": run on a 1000x700 screen (tests/ui/run_under_xvfb --screen 1000x700)";
  struct Measured {
    std::string caption;
    SettledWindow window;
  };
  std::vector<Measured> seen;
  bool waiting = false;
  SettledWindow settling;
  // A timer, so the dialog's own events (its first sizing) run between looks.
  StepTimer look;
  // Every ShowModal passes a hook, the toolkit's file chooser too.
  class Entered : public wxModalDialogHook {
   public:
    wxDialog* last = nullptr;

   protected:
    int Enter(wxDialog* d) override {
      last = d;
      return wxID_NONE;
    }
    void Exit(wxDialog* d) override {
      if (last == d) last = nullptr;
    }
  } entered;
  entered.Register();
  look.step = [&] {
    if (!waiting) return;
    wxDialog* open = entered.last;
    if (!open || !settling.Look(CaptionShown(open))) {
      look.StartOnce(20);
      return;
    }
    seen.push_back({CaptionShown(open), settling});
    std::string name = "Dialog" + std::to_string(seen.size()) + "_" + seen.back().caption;
    std::replace(name.begin(), name.end(), '/', '_');
    SaveScreenshot(wxRect(0, 0, 1000, 700), name);
    waiting = false;
    open->EndModal(wxID_CANCEL);
  };
  const int ids[] = {kCmdAleOptions, kCmd110Options, kCmdFs1052Options, kCmdSoundcard, kCmdRecorder, kCmdKoral,
                     kCmdLpKeys, kCmdDataTransferKey, kCmdFtpConfig, kCmdEmailConfig, kCmdProperties,
                     kCmdRadioControl, kCmdTracing, kCmdAddChannel, kCmdListAllChannels, kCmdGotoChannel,
                     kCmdSelectGroup, kCmdAddOther, kCmdAddNet, kCmdAddOwn, kCmdDeleteOther, kCmdListOwn,
                     kCmdLinked, kCmdCallIndividual, kCmdCallNet, kCmdCallGroup, kCmdGlobalAllcall,
                     kCmdSelectiveAnycall, kCmdAmbush, kCmdAmdSend, kCmdAmdList, kCmdDtm, kCmdFtpXfer,
                     kCmdLoadQrg, kCmdDumpQrg, kCmdAbout, kCmdSaveConsole, kCmdOpenConsole};
  for (int id : ids) {
    f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    waiting = true;
    settling.Reset();
    look.StartOnce(20);
    const size_t before = seen.size();
    wxCommandEvent pick(wxEVT_MENU, id);
    f->ProcessWindowEvent(pick);  // returns once the dialog is cancelled
    waiting = false;
    EXPECT_EQ(seen.size(), before + 1) << "command " << id << " opened no dialog";
  }
  entered.Unregister();
  for (const Measured& m : seen) ExpectOnTheSmallScreen(m.caption, m.window);
}

// The file choosers (QRG load and dump, the console's open and save, the
// transfer's file), each opened by its command, fit the 1000 x 700 screen as
// the X server shows them; the transfer's chooser opens over its dialog.
// Then each is cancelled.
TEST_F(Window, EveryFileChooserFitsTheScreenAsShown) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_TRUE(StationIdle());
  ASSERT_TRUE(f->ResourcesHeld());
  const screen_windows::Size screen = screen_windows::ScreenSize();
  ASSERT_TRUE(screen.width == 1000 && screen.height == 700)
      << screen.width << "x" << screen.height << ": run on a 1000x700 screen (tests/ui/run_under_xvfb --screen 1000x700)";
  struct Measured {
    std::string caption;
    SettledWindow window;
  };
  std::vector<Measured> seen;
  // The open modal dialogs, the newest last (the transfer's chooser opens
  // over its dialog).
  OpenModals entered;
  entered.Register();
  StepTimer look;
  SettledWindow settling;
  look.step = [&] {
    wxDialog* top = entered.open.empty() ? nullptr : entered.open.back();
    if (!top) {
      look.StartOnce(20);
      return;
    }
    if (auto* transfer = dynamic_cast<FileTransferDialog*>(top)) {
      look.StartOnce(20);
      settling.Reset();
      wxWindow* file = nullptr;
      for (wxWindow* w : transfer->GetChildren())
        if (dynamic_cast<wxButton*>(w) && w->GetLabel() == "File") file = w;
      if (file) Click(file);  // returns once its chooser is cancelled
      else ADD_FAILURE() << "the transfer dialog has no File button";
      transfer->Finish(wxID_CANCEL);
      return;
    }
    if (!settling.Look(CaptionShown(top))) {
      look.StartOnce(20);
      return;
    }
    SaveScreenshot(wxRect(0, 0, screen.width, screen.height), "FileChooser" + std::to_string(seen.size() + 1));
    seen.push_back({CaptionShown(top), settling});
    settling.Reset();
    top->EndModal(wxID_CANCEL);
  };
  const int ids[] = {kCmdLoadQrg, kCmdDumpQrg, kCmdSaveConsole, kCmdOpenConsole, kCmdFtpXfer};
  for (int id : ids) {
    f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    const size_t before = seen.size();
    look.StartOnce(20);
    wxCommandEvent pick(wxEVT_MENU, id);
    f->ProcessWindowEvent(pick);  // returns once the chooser is cancelled
    look.Stop();
    EXPECT_EQ(seen.size(), before + 1) << "command " << id << " opened no chooser";
  }
  entered.Unregister();
  for (const Measured& m : seen) ExpectOnTheSmallScreen(m.caption, m.window);
}

// An engine box that comes while a file chooser is open stands over the
// chooser and takes the operator's answer at once, by a click on its OK and
// by Return; the chooser stays open under it, untouched.
TEST_F(Window, EngineBoxOverAFileChooserIsAnswered) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_TRUE(StationIdle());
  // Any other modal that comes (the chooser, given the answer, opened its
  // highlighted file and says it cannot be read) is answered at once and
  // noted, so that the test ends and says what went wrong.
  class Entered : public OpenModals {
   public:
    std::string others;

   protected:
    int Enter(wxDialog* d) override {
      if (dynamic_cast<wxFileDialog*>(d) || dynamic_cast<EngineMessageBox*>(d)) return OpenModals::Enter(d);
      const auto* box = dynamic_cast<wxMessageDialog*>(d);
      others += "[" + (box ? box->GetMessage() : d->GetTitle()).ToStdString() + "]";
      return wxID_CANCEL;
    }
  } entered;
  entered.Register();
  StepTimer look;
  enum Stage { kWaitChooser, kWaitBox, kWaitAnswer, kDone };
  struct Round {
    bool by_return;
    bool answered = false, chooser_kept = false;
  };
  Round rounds[] = {{false}, {true}};
  size_t round = 0;
  Stage stage = kWaitChooser;
  int looks = 0;
  wxRect last;
  int same = 0;
  auto settled = [&](wxWindow* w) {
    const wxRect now = w->GetScreenRect();
    same = now == last ? same + 1 : 0;
    last = now;
    return same >= 10;
  };
  auto box_open = [] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* b = dynamic_cast<EngineMessageBox*>(w); b && b->IsShown() && b->Text() == "BOX OVER CHOOSER")
        return b;
    return static_cast<EngineMessageBox*>(nullptr);
  };
  look.step = [&] {
    look.StartOnce(20);
    wxDialog* chooser = nullptr;
    for (wxDialog* d : entered.open)
      if (dynamic_cast<wxFileDialog*>(d)) chooser = d;
    if (++looks > 500 && stage != kDone) {  // ten seconds: end it, the test says what failed
      if (EngineMessageBox* b = box_open(); b && b->IsModal()) b->EndModal(wxID_OK);
      stage = kDone;
      return;
    }
    switch (stage) {
      case kWaitChooser:
        if (!chooser || !settled(chooser)) return;
        wxGetApp().FrontEndOf().MessageBox("BOX OVER CHOOSER", "");
        stage = kWaitBox;
        same = 0;
        return;
      case kWaitBox: {
        EngineMessageBox* b = box_open();
        if (!b || !settled(b)) return;
        // The simulator runs the window's events (this timer's among them)
        // while it sends: the stage moves on first.
        stage = kWaitAnswer;
        looks = 0;
        wxUIActionSimulator sim;
        if (rounds[round].by_return) {
          sim.Char(WXK_RETURN);
        } else {
          const wxRect r = b->FindWindow(wxID_OK)->GetScreenRect();
          sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
          wxMilliSleep(50);
          sim.MouseClick();
        }
        return;
      }
      case kWaitAnswer:
        if (box_open() && looks < 150) return;
        rounds[round].answered = box_open() == nullptr;
        rounds[round].chooser_kept = chooser != nullptr;
        SaveScreenshot(wxRect(0, 0, 1000, 700), "EngineBoxOverChooser" + std::to_string(round + 1));
        stage = kDone;
        return;
      case kDone:
        // The chooser ends once it is the innermost modal loop again.
        if (chooser && entered.open.back() == chooser) {
          chooser->EndModal(wxID_CANCEL);
          look.Stop();
        }
        return;
    }
  };
  for (round = 0; round < std::size(rounds); ++round) {
    SCOPED_TRACE(rounds[round].by_return ? "Return" : "click on OK");
    stage = kWaitChooser;
    looks = same = 0;
    look.StartOnce(20);
    wxCommandEvent pick(wxEVT_MENU, kCmdOpenConsole);
    entered.others.clear();
    f->ProcessWindowEvent(pick);  // returns once the chooser has ended
    look.Stop();
    PumpUntil([&] { return box_open() == nullptr; }, 2000);
    EXPECT_TRUE(rounds[round].answered) << "the box took no answer while the chooser was open";
    EXPECT_TRUE(rounds[round].chooser_kept) << "the answer went to the chooser";
    EXPECT_EQ(entered.others, "") << "the answer went to the chooser, which opened its highlighted file";
    // A box left unanswered goes, so that the next round and test see none.
    if (EngineMessageBox* b = box_open()) b->Destroy();
  }
  entered.Unregister();
}

// The message dialogs and Configuration/Recorder open from their menu
// items; the held ones open nothing while the resources are released.
TEST_F(Window, MenuItemsOpenTheirDialogs) {
  MainFrame* f = MainFrame::Instance();
  struct Item {
    int id;
    const char* caption;
    bool held;
  };
  const Item items[] = {
      {kCmdDtm, "Enter DTM Message", true},
      {kCmdDbm, "Enter DBM Message", true},
      {kCmdFs1052Msg, "Enter MIL-STD 188-110 Message", false},
      {kCmdFtpXfer, "File Transfer Dialog", true},
      {kCmdRecorder, "Recorder Parameters", true},
  };
  SetModemEnableMode(2);  // FS-1052 MSG needs the modem
  f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (const Item& item : items) {
    SCOPED_TRACE(item.caption);
    EXPECT_TRUE(f->GetMenuBar()->IsEnabled(item.id));
    std::string caption;
    CancelNextModal(&caption);  // schedules itself until the dialog is up
    wxCommandEvent pick(wxEVT_MENU, item.id);
    f->ProcessWindowEvent(pick);
    EXPECT_EQ(caption, item.caption);
  }
  SetReleaseSoundDevice(1);
  ToggleResources();
  ASSERT_FALSE(f->ResourcesHeld());
  for (const Item& item : items) {
    if (!item.held) continue;
    wxCommandEvent pick(wxEVT_MENU, item.id);
    f->ProcessWindowEvent(pick);  // returns at once: nothing modal opened
    EXPECT_EQ(FindTopLevel<AleDialog>(), nullptr) << item.caption;
  }
  ToggleResources();
  ASSERT_TRUE(f->ResourcesHeld());
  SetReleaseSoundDevice(0);
  SetModemEnableMode(0);
}

// Tools/Voice ID and tool-bar button 13 are enabled and play the voice
// identification (here the engine says voice_id.wav is missing); with the
// resources released they do nothing.
TEST_F(Window, VoiceIdPlaysFromTheMenuAndTheToolBar) {
  MainFrame* f = MainFrame::Instance();
  wxToolBar* tools = ToolBarOf(f);
  ASSERT_NE(tools, nullptr);
  f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(f->GetMenuBar()->IsEnabled(kCmdVoiceId));
  EXPECT_TRUE(tools->GetToolEnabled(kCmdVoiceId));
  EXPECT_EQ(tools->GetToolShortHelp(kCmdVoiceId), "Manual Voice ID");
  auto choose = [f] {
    ClearConsole();
    wxCommandEvent pick(wxEVT_MENU, kCmdVoiceId);
    f->ProcessWindowEvent(pick);
    return PumpUntil([] { return ConsoleShown().find("[VOICE ID NOT SENT: voice_id.wav") != std::string::npos; }, 1000);
  };
  EXPECT_TRUE(choose());
  SetReleaseSoundDevice(1);
  ToggleResources();
  ASSERT_FALSE(f->ResourcesHeld());
  EXPECT_FALSE(choose()) << "released: nothing played";
  ToggleResources();
  SetReleaseSoundDevice(0);
}

// A disabled tool-bar button is drawn plainly fainter than its picture, an
// enabled one as its picture, so the operator sees which buttons do nothing,
// pale pictures too. Each button's ink (how far its pixels stand from the
// bar's background) is set against the ink of its own picture laid on that
// background; the buttons' places come from the toolkit's own layout.
TEST_F(Window, DisabledToolBarButtonsAreDrawnFainter) {
  MainFrame* f = MainFrame::Instance();
  wxToolBar* tools = ToolBarOf(f);
  ASSERT_NE(tools, nullptr);
  ASSERT_TRUE(StationIdle()) << "state " << GetLinkState();
  ASSERT_FALSE(IsScanningActive());
  f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  tools->Refresh();
  PumpUntil([] { return false; }, 300);
  auto states = [tools] {
    std::vector<bool> on;
    for (size_t pos = 0; pos < tools->GetToolsCount(); ++pos) on.push_back(tools->GetToolByPos(int(pos))->IsEnabled());
    return on;
  };
  const std::vector<bool> before = states();

  GtkWidget* box = static_cast<GtkWidget*>(tools->GetHandle());
  GtkToolbar* bar_widget = GTK_TOOLBAR(gtk_bin_get_child(GTK_BIN(box)));
  ASSERT_EQ(size_t(gtk_toolbar_get_n_items(bar_widget)), tools->GetToolsCount());

  const wxRect bar = tools->GetScreenRect();
  const wxImage pixels = ScreenPixels(bar);
  ASSERT_TRUE(pixels.IsOk());
  ASSERT_EQ(states(), before) << "the station moved while the bar was read";
  // The background: the bar's last column, right of every button.
  const int bg[3] = {pixels.GetRed(bar.width - 2, bar.height / 2), pixels.GetGreen(bar.width - 2, bar.height / 2),
                     pixels.GetBlue(bar.width - 2, bar.height / 2)};
  auto ink = [&bg](int r, int g, int b) { return std::abs(r - bg[0]) + std::abs(g - bg[1]) + std::abs(b - bg[2]); };

  int disabled = 0, enabled = 0;
  for (size_t pos = 0; pos < tools->GetToolsCount(); ++pos) {
    const wxToolBarToolBase* tool = tools->GetToolByPos(int(pos));
    SCOPED_TRACE(tool->GetShortHelp().ToStdString());
    GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(bar_widget, int(pos)));
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(item, box, 0, 0, &x0, &y0));
    const int x1 = std::min(bar.width, x0 + gtk_widget_get_allocated_width(item));
    const int y1 = std::min(bar.height, y0 + gtk_widget_get_allocated_height(item));
    double shown = 0;
    for (int x = std::max(0, x0); x < x1; ++x)
      for (int y = std::max(0, y0); y < y1; ++y)
        shown += ink(pixels.GetRed(x, y), pixels.GetGreen(x, y), pixels.GetBlue(x, y));
    const wxImage picture = tool->GetNormalBitmap().ConvertToImage();
    double drawn = 0;
    for (int x = 0; x < picture.GetWidth(); ++x)
      for (int y = 0; y < picture.GetHeight(); ++y) {
        const double a = picture.HasAlpha() ? picture.GetAlpha(x, y) / 255.0 : 1.0;
        drawn += a * ink(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y));
      }
    ASSERT_GT(drawn, 0);
    const double strength = shown / drawn;
    if (tool->IsEnabled()) {
      ++enabled;
      EXPECT_GT(strength, 0.8) << "an enabled button is drawn as its picture";
    } else {
      ++disabled;
      EXPECT_LT(strength, 0.35) << "a disabled button is drawn at most a third as strong as its picture";
    }
  }
  // Stopped and not linked: Pause Scan, Send AMD and Individual Clear among
  // the disabled ones.
  EXPECT_GE(disabled, 3);
  EXPECT_GE(enabled, 8);
}

// Data/FS-1052 MSG and the bar's "FS1052" kind follow the modem's enable
// mode: disabled while it is OFF, enabled while linked-only or always.
TEST_F(Window, Fs1052ItemsFollowTheModemEnableMode) {
  MainFrame* f = MainFrame::Instance();
  for (int mode : {0, 1, 2, 0}) {
    SCOPED_TRACE(mode);
    SetModemEnableMode(mode);
    f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(f->GetMenuBar()->IsEnabled(kCmdFs1052Msg), mode != 0);
    EXPECT_EQ(f->GetDataBar()->Fs1052()->IsEnabled(), mode != 0);
  }
}

// SEND DATA with "FS1052" while idle: the text goes to the data link's
// sender, which calls the station first; the data pane echoes it and the
// box is emptied.
TEST_F(Window, Fs1052TextFromTheBarCallsTheStationForTheDataLink) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_TRUE(AddCallableStation(8, 10143000, "K9FSM"));
  ASSERT_TRUE(StationIdle()) << "state " << GetLinkState();
  SetModemEnableMode(2);
  f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  DataBar* bar = f->GetDataBar();
  bar->Mmi()->SetValue(false);
  bar->Fs1052()->SetValue(true);
  bar->Address()->SetValue("K9FSM");
  bar->Text()->ChangeValue("via the data link");
  ClearConsoleAll();
  Click(bar->SendButton());
  EXPECT_TRUE(bar->Text()->IsEmpty());
  EXPECT_TRUE(PumpUntil([f] {
    return f->DataPane()->ShownText().find(">>[K9FSM]via the data link\n") != std::string::npos;
  }, 2000)) << f->DataPane()->ShownText();
  EXPECT_TRUE(PumpUntil([] { return GetLinkState() > 4; }, 5000)) << "state " << GetLinkState();
  EXPECT_EQ(ConsoleShown().find("NOT AVAILABLE"), std::string::npos);
  // The message stays queued in the data link and would call again the
  // next time the modem is enabled.
  EXPECT_TRUE(StationIdle());
  bar->InitButtons();
  SetModemEnableMode(0);
}

// DTM and DBM while idle: the call to the addressee starts and the text
// waits in the data queues for the link.
TEST_F(Window, DataMessageWhileIdleCallsTheStationFirst) {
  MainFrame* f = MainFrame::Instance();
  ASSERT_TRUE(AddCallableStation(5, 10142000, "K9DBM"));
  for (DataMessageDialog::Kind kind : {DataMessageDialog::kDtm, DataMessageDialog::kDbm}) {
    ASSERT_TRUE(StationIdle()) << "state " << GetLinkState();
    DataMessageDialog d(f, kind);
    EXPECT_EQ(d.Address()->GetValue(), "") << "idle: the box starts empty";
    EXPECT_NE(d.Address()->FindString("K9DBM"), wxNOT_FOUND) << "idle: the book";
    d.Show();
    d.Address()->SetValue("K9DBM");
    d.Text()->ChangeValue("QSL VIA BUREAU");
    Click(d.FindWindow(wxID_OK));
    EXPECT_FALSE(d.IsShown());
    EXPECT_GT(CountQueuedBlocks(), 0);
    EXPECT_STREQ(GetDataMessageAddress(), "K9DBM");
    EXPECT_TRUE(PumpUntil([] { return GetLinkState() > 4; }, 5000)) << "state " << GetLinkState();
    KillLink();
    DataMessageSender::Flush();
  }
}

}  // namespace
