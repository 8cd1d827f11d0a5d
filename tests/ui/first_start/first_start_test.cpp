// A new operator's first start: no ALE.DAT and no sound card. The sound
// card's message boxes come while the Own Address dialog is open; each must
// take the operator's click at once, and then the dialog must take the
// address and its OK; no box hides the prompt's entry box or stands on the
// spot of another. Run with no window manager and under a real one (openbox,
// when installed), on screens of 1000 x 700 and 1400 x 900, each in a child
// process on an X server of its own, driven by real pointer and key input.
// A picture of the screen with the first box up is kept for each run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/database/ale_database.h"
#include "ui/app/ale_app.h"
#include "ui/dialogs/engine_message_box.h"
#include "ui/dialogs/own_address_dialogs.h"
#include "ui/frame/main_frame.h"
#include "ui/window_driver.h"
#include "ui/own_display.h"

wxIMPLEMENT_APP_NO_MAIN(AleApp);

namespace {

namespace fs = std::filesystem;
using window_driver::PumpUntil;

// How the child ended.
enum Outcome : int {
  kAllAnswered = 0,
  kNoBox = 20,          // no sound-card box came
  kBoxNotModal = 21,    // a box came but took no input over the dialog
  kBoxNotAnswered = 22, // the click on its OK did nothing
  kAddressNotStored = 23,
  kNoStart = 24,
  kPromptNotAnswered = 25,  // the click on the Own Address dialog's OK did nothing
  kBoxHidesPrompt = 26,     // a box lies over the prompt's entry box
  kBoxesOnOneSpot = 27,     // a box stands where one answered before it stood
};

// The newest shown window of type T, or nullptr.
template <typename T>
T* Newest() {
  T* found = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* t = dynamic_cast<T*>(w); t && t->IsShown()) found = t;
  return found;
}

void ClickOn(wxWindow* w) {
  wxUIActionSimulator sim;
  const wxRect r = w->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  wxMilliSleep(50);
  sim.MouseClick();
}

void SaveScreen(const std::string& name) {
  int w = 0, h = 0;
  wxDisplaySize(&w, &h);
  wxBitmap shot(w, h, 24);
  {
    wxMemoryDC mem(shot);
    wxScreenDC screen;
    mem.Blit(0, 0, w, h, &screen, 0, 0);
  }
  const fs::path dir = fs::path(ALE_BINARY_DIR) / "gui_screenshots";
  fs::create_directories(dir);
  shot.SaveFile((dir / (name + ".png")).string(), wxBITMAP_TYPE_PNG);
}

// Runs on the window thread inside the start-up's modal dialog, one step a
// call (a modal loop must get control back to end): answers each sound-card
// box with a click on its OK, then fills in the address in the Own Address
// dialog and clicks its OK.
int g_outcome = kNoBox;
int g_boxes = 0;
std::string g_shot;

void Drive();

// Drive's next step, 20 ms on: a timer, so the window's own events (the
// pointer's among them) run between the steps.
class NextStep : public wxTimer {
 public:
  void Notify() override { Drive(); }
};
NextStep* g_next = nullptr;

// True once w has stood still on the screen for 10 looks in a row: a window
// manager places a new window a moment after it is shown, later on a loaded
// machine, and a click aimed before that misses it.
bool Settled(wxWindow* w) {
  static wxWindow* seen = nullptr;
  static wxRect at;
  static int still = 0;
  const wxRect now = w->GetScreenRect();
  if (w != seen || now != at) {
    seen = w;
    at = now;
    still = 0;
  }
  return ++still >= 10;
}

void Drive() {
  static int waited = 0;
  static int since_click = 0;
  static bool prompt_clicked = false;
  // A clicked window is named so: a new box may come at the address of the
  // one answered before it.
  static const wxString kClicked = "clicked by the test";
  auto again = [] { g_next->StartOnce(20); };
  // A click on an OK did nothing: end every dialog, so that the station goes
  // on and the child says why.
  auto give_up = [](Outcome why) {
    if (g_outcome != kBoxNotModal) g_outcome = why;
    if (auto* b = Newest<EngineMessageBox>(); b && b->IsModal()) b->EndModal(wxID_OK);
    if (auto* d = Newest<OwnAddressDialog>(); d && d->IsModal()) d->Finish(wxID_CANCEL);
  };
  if (prompt_clicked) {
    auto* prompt = Newest<OwnAddressDialog>();
    if (!prompt || !prompt->IsModal()) return;  // answered: the start goes on
    if (++since_click < 250) return again();
    return give_up(kPromptNotAnswered);
  }
  EngineMessageBox* box = Newest<EngineMessageBox>();
  if (box && box->GetName() == kClicked) {
    if (++since_click < 250) return again();
    give_up(kBoxNotAnswered);
    return again();
  }
  if (box) {
    if (!box->IsModal()) g_outcome = kBoxNotModal;  // shown, but under the dialog's grab
    if (!Settled(box)) return again();
    if (g_boxes == 0) SaveScreen(g_shot);
    ++g_boxes;
    // Seen whole: clear of the prompt's entry box, and not on the spot of
    // a box before it.
    static std::vector<wxPoint> spots;
    if (auto* prompt = Newest<OwnAddressDialog>();
        prompt && box->GetScreenRect().Intersects(prompt->Box()->GetScreenRect()) && g_outcome == kNoBox)
      g_outcome = kBoxHidesPrompt;
    for (const wxPoint& p : spots)
      if (p == box->GetScreenPosition() && g_outcome == kNoBox) g_outcome = kBoxesOnOneSpot;
    spots.push_back(box->GetScreenPosition());
    box->SetName(kClicked);
    since_click = 0;
    ClickOn(box->FindWindow(wxID_OK));
    return again();
  }
  auto* prompt = Newest<OwnAddressDialog>();
  if (!prompt || !prompt->IsModal()) {
    if (++waited > 500) return;  // no prompt: the start checks it
    return again();
  }
  if (g_boxes == 0) {
    if (++waited < 150) return again();  // the boxes may still be on their way
    g_outcome = kNoBox;
    prompt->Finish(wxID_CANCEL);
    return;
  }
  if (g_outcome != kNoBox) {  // a box failed: the start ends
    if (g_outcome == kBoxHidesPrompt || g_outcome == kBoxesOnOneSpot) prompt->Finish(wxID_CANCEL);
    return;
  }
  if (!Settled(prompt)) return again();
  // The address goes in as text; the click on OK is the operator's.
  ClickOn(prompt->Box());
  prompt->Box()->ChangeValue("FIRST");
  ClickOn(prompt->FindWindow(wxID_OK));
  prompt_clicked = true;
  since_click = 0;
  g_outcome = kAllAnswered;  // the start returns once the dialog has closed
  again();
}

int RunFirstStart(const std::string& shot) {
  g_shot = shot;
  static int argc = 1;
  static char name[] = "ale-station-gui";
  static char* argv[] = {name, nullptr};
  if (!wxEntryStart(argc, argv)) _exit(kNoStart);
  wxInitAllImageHandlers();
  auto* loop = new wxGUIEventLoop;
  wxEventLoopBase::SetActive(loop);
  g_next = new NextStep;
  g_next->StartOnce(20);
  const char* args[] = {"ale-station-gui"};
  if (!wxGetApp().StartStation(1, args)) _exit(kNoStart);
  int outcome = g_outcome;
  if (outcome == kAllAnswered && FindOwnAddress("FIRST") == nullptr) outcome = kAddressNotStored;
  MainFrame::Instance()->Close(true);
  PumpUntil([] { return MainFrame::Instance() == nullptr; }, 10000);
  delete g_next;
  wxTheApp->OnExit();
  wxEventLoopBase::SetActive(nullptr);
  delete loop;
  wxEntryCleanup();
  return outcome;
}

bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}


struct Screen {
  const char* size;
  bool window_manager;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.size << (s.window_manager ? " openbox" : " bare"); }

class FirstStart : public ::testing::TestWithParam<Screen> {};

TEST_P(FirstStart, EveryBoxOverTheOwnAddressDialogCanBeAnswered) {
  const Screen s = GetParam();
  if (s.window_manager && !HaveProgram("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/setup)";
  const std::string tag = std::string("first_start_") + s.size + (s.window_manager ? "_openbox" : "_bare");
  const fs::path folder = fs::temp_directory_path() / (tag + "_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  OwnDisplay display(s.size, s.window_manager);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(kNoStart);
    setenv("DISPLAY", (":" + display.Name()).c_str(), 1);
    setenv("ALE_AUDIO", "file:missing.wav", 1);  // no sound card to open
    std::exit(RunFirstStart(tag));
  }
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 1200 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (ended != child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    FAIL() << "the window hung (a dialog that could not be answered)";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  const char* const kWhy[] = {"no sound-card box came", "a box came without taking input over the dialog",
                              "the click on a box's OK did nothing",
                              "the address given was not stored", "the window did not start",
                              "the click on the Own Address dialog's OK did nothing",
                              "a box lay over the prompt's entry box", "two boxes stood on one spot"};
  const int code = WEXITSTATUS(status);
  EXPECT_EQ(code, kAllAnswered) << (code >= kNoBox && code <= kBoxesOnOneSpot ? kWhy[code - kNoBox] : "?");
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstStart,
                         ::testing::Values(Screen{"1000x700", false}, Screen{"1000x700", true},
                                           Screen{"1400x900", false}, Screen{"1400x900", true}),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                           std::string size = i.param.size;
                           size[size.find('x')] = '_';
                           return size + (i.param.window_manager ? "_openbox" : "_bare");
                         });

}  // namespace
