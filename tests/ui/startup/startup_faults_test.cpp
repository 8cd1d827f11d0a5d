// Start-up and end on bad ground: a damaged ALE.DAT (kept aside, the station
// starts from defaults and asks for its own address), no sound card, and an X
// server that goes away under the running window (the station still shuts
// down and saves ALE.DAT), SIGTERM and SIGHUP, a signal during the first
// start's prompt, and a start that prints nothing on standard error.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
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
#include "ui/app/ale_app.h"
#include "ui/dialogs/engine_message_box.h"
#include "ui/dialogs/own_address_dialogs.h"
#include "ui/frame/main_frame.h"
#include "ui/views/console_views.h"
#include "ui/own_display.h"
#include "ui/frame/screen_windows.h"

wxIMPLEMENT_APP_NO_MAIN(AleApp);

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
  return WaitFor([&] {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    return done();
  }, ms);
}

fs::path NewFolder(const std::string& name) {
  fs::path p = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void Press(wxWindow* button) {
  wxCommandEvent e(wxEVT_BUTTON, button->GetId());
  e.SetEventObject(button);
  button->ProcessWindowEvent(e);
}

// The sound card's boxes come over the prompt, modal: answered first, one a
// step, each step on a timer so that a modal loop that was ended gets
// control back.
std::vector<std::string> g_answered_boxes;
void AnswerPrompt();
class NextAnswer : public wxTimer {
 public:
  void Notify() override { AnswerPrompt(); }
};
NextAnswer* g_next_answer = nullptr;

void AnswerPrompt() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* b = dynamic_cast<EngineMessageBox*>(w); b && b->IsModal()) {
      g_answered_boxes.push_back(b->Text());
      Press(b->FindWindow(wxID_OK));
      g_next_answer->StartOnce(20);
      return;
    }
  }
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* d = dynamic_cast<OwnAddressDialog*>(w); d && d->IsModal()) {
      d->Box()->ChangeValue("AFTERBAD");
      Press(d->FindWindow(wxID_OK));
      return;
    }
  }
  g_next_answer->StartOnce(20);
}

// In this process: a damaged database and no sound card (the capture file
// named does not exist).
TEST(StartupFaults, DamagedDatabaseIsKeptAndTheStationStartsFromDefaults) {
  const fs::path folder = NewFolder("ale_gui_bad");
  fs::current_path(folder);
  const std::string garbage(5000, 'x');
  std::ofstream(folder / "ALE.DAT", std::ios::binary) << garbage;
  setenv("ALE_AUDIO", "file:missing.wav", 1);

  static int argc = 1;
  static char name[] = "ale-station-gui";
  static char* argv[] = {name, nullptr};
  ASSERT_TRUE(wxEntryStart(argc, argv));
  auto* loop = new wxGUIEventLoop;
  wxEventLoopBase::SetActive(loop);
  g_next_answer = new NextAnswer;
  g_next_answer->StartOnce(20);
  const char* args[] = {"ale-station-gui"};
  ASSERT_TRUE(wxGetApp().StartStation(1, args));
  MainFrame* f = MainFrame::Instance();
  ASSERT_NE(f, nullptr);

  EXPECT_EQ(ReadFile(folder / "ALE.DAT.bad"), garbage) << "the damaged file is kept";
  EXPECT_NE(FindOwnAddress("AFTERBAD"), nullptr) << "a fresh database asks for its own address";
  EXPECT_TRUE(PumpUntil([f] {
    return f->ConsolePane()->ShownText().find("STARTING FROM DEFAULTS") != std::string::npos;
  })) << "the operator is told, in the console";
  // The sound card that does not open is reported in a box, over the
  // prompt and answered before it, or (had it come later) in one that waits
  // for nobody.
  EXPECT_TRUE(PumpUntil([] {
    for (const std::string& t : g_answered_boxes)
      if (t.find("Soundcard") != std::string::npos) return true;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* b = dynamic_cast<EngineMessageBox*>(w); b && b->Text().find("Soundcard") != std::string::npos)
        return !b->IsModal();
    return false;
  }));

  f->Close(true);
  EXPECT_TRUE(PumpUntil([] { return MainFrame::Instance() == nullptr; }));
  EXPECT_NE(ReadFile(folder / "ALE.DAT").find("AFTERBAD"), std::string::npos);
  delete g_next_answer;
  wxTheApp->OnExit();
  wxEventLoopBase::SetActive(nullptr);
  delete loop;
  wxEntryCleanup();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(folder);
}

// A child process: its own X server, the window program on it, then the
// window's end comes from outside (the X server killed, SIGTERM, or SIGHUP
// from a closed terminal). The station must still run its shutdown and save
// this session's change.
bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

// The window program as the operator starts it, on an X server of its own
// (with openbox when asked), its standard error kept in err.txt.
pid_t StartWindowProgram(const fs::path& folder, const std::string& display) {
  const pid_t gui = fork();
  if (gui == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("DISPLAY", (":" + display).c_str(), 1);
    unsetenv("ALE_AUDIO");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    execl(ALE_STATION_GUI_EXE, "ale-station-gui", static_cast<char*>(nullptr));
    _exit(127);
  }
  return gui;
}

TEST(StartupFaults, WindowEndedFromOutsideStillShutsDownAndSaves) {
  enum class End { kDisplayLost, kTerminated, kHungUp };
  for (End how : {End::kDisplayLost, End::kTerminated, End::kHungUp}) {
    SCOPED_TRACE(how == End::kDisplayLost ? "display lost" : how == End::kTerminated ? "SIGTERM" : "SIGHUP");
    const fs::path folder = NewFolder("ale_gui_end");
    // A database that needs no prompt: made by the headless station.
    const std::string cmd = std::string("cd '") + folder.string() + "' && echo 'ADD OWN FIRST' | " +
                            ALE_STATION_EXE + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(fs::exists(folder / "ALE.DAT"));
    std::ofstream(folder / "CONFIG.DAT") << "ADD OWN SECOND\n";

    OwnDisplay own("1024x768", false);
    const std::string display = own.Name();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    const pid_t gui = StartWindowProgram(folder, display);
    // The window is up (and CONFIG.DAT has run) once the X server lists it.
    const std::string probe = "xwininfo -display :" + display +
                              " -root -tree 2>/dev/null | grep -q 'MIL-STD 188-141B'";
    const bool up = WaitFor([&] { return std::system(probe.c_str()) == 0; }, 30000);
    // CONFIG.DAT runs once the window shows; its line waits for the worker,
    // which a loaded machine may take a moment to reach.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (how == End::kDisplayLost) own.Lose();
    else kill(gui, how == End::kTerminated ? SIGTERM : SIGHUP);
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(gui, &status, WNOHANG) == gui; }, 30000);
    if (!ended) {
      kill(gui, SIGKILL);
      waitpid(gui, nullptr, 0);
    }
    own.Lose();
    ASSERT_TRUE(up) << "the window did not appear";
    ASSERT_TRUE(ended) << "the window program hung";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    const std::string saved = ReadFile(folder / "ALE.DAT");
    EXPECT_NE(saved.find("FIRST"), std::string::npos);
    EXPECT_NE(saved.find("SECOND"), std::string::npos) << "this session's change was saved";
    fs::remove_all(folder);
  }
}


bool Listed(const std::string& display, const std::string& title) {
  const std::string probe = "xwininfo -display :" + display + " -root -tree 2>/dev/null | grep -q '\"" + title + "\"'";
  return std::system(probe.c_str()) == 0;
}

// Sends the signal and waits up to 30 s for the child to end (killed
// after that); false when it hung.
bool SignalAndWait(pid_t child, int signal, int* status) {
  kill(child, signal);
  const bool ended = WaitFor([&] { return waitpid(child, status, WNOHANG) == child; }, 30000);
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return ended;
}

// What the toolkit prints when a control or a picture is given no room.
void ExpectCleanStandardError(const fs::path& folder) {
  const std::string err = ReadFile(folder / "err.txt");
  for (const char* fault : {"CRITICAL", "BUG", "WARNING", "double free"})
    EXPECT_EQ(err.find(fault), std::string::npos) << "standard error:\n" << err;
}

struct StopCase {
  int signal;
  bool window_manager;
};

// A first start ended by a signal while the Own Address prompt is up, with
// the serial port's box open over it: the program ends through its normal
// exit, the station saves what CONFIG.DAT added, and the start printed
// nothing on standard error.
TEST(StartupFaults, SignalDuringTheFirstStartPromptEndsCleanlyAndSaves) {
  const bool have_wm = HaveProgram("openbox");
  for (const StopCase c : {StopCase{SIGTERM, false}, StopCase{SIGINT, false}, StopCase{SIGHUP, false},
                           StopCase{SIGTERM, true}, StopCase{SIGHUP, true}}) {
    if (c.window_manager && !have_wm) continue;
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.window_manager ? " openbox" : " bare"));
    const fs::path folder = NewFolder("ale_gui_stop");
    std::ofstream(folder / "CONFIG.DAT") << "ADD OWN CFGSTOP\n";
    OwnDisplay own("1000x700", c.window_manager);
    const std::string display = own.Name();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const pid_t gui = StartWindowProgram(folder, display);
    const bool prompt = WaitFor([&] { return Listed(display, "Own Address"); }, 30000);
    // The start-up's boxes come over the prompt a moment later.
    const bool box = WaitFor([&] { return Listed(display, " ALE Controller"); }, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    const bool ended = SignalAndWait(gui, c.signal, &status);
    ASSERT_TRUE(prompt) << "the prompt did not appear";
    EXPECT_TRUE(box) << "no box came over the prompt";
    ASSERT_TRUE(ended) << "the window program hung";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadFile(folder / "ALE.DAT").find("CFGSTOP"), std::string::npos) << "the station saved";
    ExpectCleanStandardError(folder);
    fs::remove_all(folder);
  }
}

// The X server's top-level windows on display (bottom first, as it stacks
// them).
std::vector<screen_windows::Shown> WindowsOn(const std::string& display) {
  const char* was = getenv("DISPLAY");
  const std::string before = was ? was : "";
  setenv("DISPLAY", (":" + display).c_str(), 1);
  std::vector<screen_windows::Shown> shown = screen_windows::TopLevels();
  if (was) setenv("DISPLAY", before.c_str(), 1);
  else unsetenv("DISPLAY");
  return shown;
}

// A later start, with and without a window manager: nothing on standard
// error (the frame was laid out at a few pixels at its first showing under
// openbox, every control given less than its size), and the start-up's
// boxes (the CAT port that does not open) stand above the main window, each
// at a place of its own.
TEST(StartupFaults, LaterStartPrintsNothingOnStandardError) {
  for (bool wm : {false, true}) {
    if (wm && !HaveProgram("openbox")) continue;
    SCOPED_TRACE(wm ? "openbox" : "bare");
    const fs::path folder = NewFolder("ale_gui_clean");
    const std::string cmd = std::string("cd '") + folder.string() + "' && echo 'ADD OWN FIRST' | " +
                            ALE_STATION_EXE + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    OwnDisplay own("1000x700", wm);
    ASSERT_FALSE(own.Name().empty()) << "Xvfb did not start";
    const pid_t gui = StartWindowProgram(folder, own.Name());
    const bool up = WaitFor([&] { return Listed(own.Name(), MainFrame::kStartTitle); }, 30000);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::vector<screen_windows::Shown> shown = WindowsOn(own.Name());
    int status = 0;
    const bool ended = SignalAndWait(gui, SIGTERM, &status);
    ASSERT_TRUE(up) << "the window did not appear";
    ASSERT_TRUE(ended) << "the window program hung";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectCleanStandardError(folder);
    int frame = -1, boxes = 0;
    std::vector<std::pair<int, int>> places;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i].title == MainFrame::kStartTitle) frame = static_cast<int>(i);
      if (shown[i].title != " ALE Controller") continue;
      ++boxes;
      EXPECT_GT(static_cast<int>(i), frame) << "a box under the main window";
      places.emplace_back(shown[i].x, shown[i].y);
    }
    EXPECT_GE(boxes, 1) << "no start-up box (the CAT port opened?)";
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end()) << "two boxes on one spot";
    fs::remove_all(folder);
  }
}

}  // namespace
