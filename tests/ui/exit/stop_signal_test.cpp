// A signal (TERM, INT, HUP) while a modal of the window is open: the
// main window's file choosers, a dialog's file chooser, the pop-up menus, a
// message box over a dialog, an engine box over a dialog. Each case runs the
// window in a child process of its own, opens the modal, and sends the
// signal once it is up; the child must end through its normal exit, status
// 0, within a few seconds, with nothing done to the modal, and ALE.DAT must
// hold what this session's CONFIG.DAT added.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/filefn.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "ui/app/ale_app.h"
#include "ui/commands/menu_commands.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/data_settings_dialogs.h"
#include "ui/dialogs/dialog_base.h"
#include "ui/dialogs/engine_message_box.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/frame/main_frame.h"
#include "ui/views/console_views.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What a case opens, and what says that it is up.
enum class Opens { kChooser, kMessageBox, kEngineBox, kPopupMenu };

struct Case {
  const char* name;
  // Run on the window thread once the station is up: opens the modal (and
  // returns once it has ended).
  std::function<void(MainFrame*)> open;
  Opens opens;
  // A file chooser is answered at once with this file of the station
  // folder (null: it stays open).
  const char* choose = nullptr;
};

void Menu(MainFrame* f, int id) {
  wxCommandEvent e(wxEVT_MENU, id);
  f->ProcessWindowEvent(e);
}

template <typename T>
T* OpenModal() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<T*>(w); d && d->IsModal()) return d;
  return nullptr;
}

// The first window below top for which pick holds.
wxWindow* FindBelow(wxWindow* top, const std::function<bool(wxWindow*)>& pick) {
  for (wxWindow* w : top->GetChildren()) {
    if (pick(w)) return w;
    if (wxWindow* found = FindBelow(w, pick)) return found;
  }
  return nullptr;
}

void Press(wxWindow* button) {
  wxCommandEvent e(wxEVT_BUTTON, button->GetId());
  e.SetEventObject(button);
  button->ProcessWindowEvent(e);
}

// Runs then(dialog) once a D is open modally (from inside its loop).
template <typename D>
void WhenOpen(const std::function<void(D*)>& then) {
  wxTheApp->CallAfter([then] {
    if (D* d = OpenModal<D>()) then(d);
    else WhenOpen<D>(then);
  });
}

// Opens the dialog of the menu item id, then what then(dialog) opens over it.
template <typename D>
std::function<void(MainFrame*)> Over(int id, std::function<void(D*)> then) {
  return [id, then](MainFrame* f) {
    WhenOpen<D>(then);
    Menu(f, id);
  };
}

wxWindow* ButtonLabelled(wxWindow* top, const char* label) {
  return FindBelow(top, [label](wxWindow* w) {
    return dynamic_cast<wxButton*>(w) && w->GetLabel() == label;
  });
}

const Case kCases[] = {
    {"Load QRG chooser", [](MainFrame* f) { Menu(f, kCmdLoadQrg); }, Opens::kChooser},
    {"Dump QRG chooser", [](MainFrame* f) { Menu(f, kCmdDumpQrg); }, Opens::kChooser},
    {"Save console chooser (Ctrl+S)", [](MainFrame* f) { Menu(f, kCmdSaveConsole); }, Opens::kChooser},
    {"Open console chooser (Ctrl+O)", [](MainFrame* f) { Menu(f, kCmdOpenConsole); }, Opens::kChooser},
    {"FTP XFER's File chooser",
     Over<FileTransferDialog>(kCmdFtpXfer, [](FileTransferDialog* d) { Press(ButtonLabelled(d, "File")); }),
     Opens::kChooser},
    {"188-110 DATARATE pop-up",
     Over<Modem110OptionsDialog>(kCmd110Options,
                                 [](Modem110OptionsDialog* d) {
                                   Press(FindBelow(d, [](wxWindow* w) {
                                     return dynamic_cast<wxButton*>(w) && dynamic_cast<wxStaticBox*>(w->GetParent()) &&
                                            w->GetParent()->GetLabel() == "DATARATE";
                                   }));
                                 }),
     Opens::kPopupMenu},
    {"console's pop-up menu",
     [](MainFrame* f) {
       wxContextMenuEvent e(wxEVT_CONTEXT_MENU, f->ConsolePane()->Control()->GetId(), wxDefaultPosition);
       e.SetEventObject(f->ConsolePane()->Control());
       f->ConsolePane()->Control()->ProcessWindowEvent(e);
     },
     Opens::kPopupMenu},
    {"message box over the main window (Ctrl+O of a file that is no console text)",
     [](MainFrame* f) { Menu(f, kCmdOpenConsole); }, Opens::kMessageBox, "CONFIG.DAT"},
    {"message box over a dialog",
     Over<AboutDialog>(kCmdAbout, [](AboutDialog* d) { d->Warn("A WARNING"); }), Opens::kMessageBox},
    {"engine box over a dialog",
     Over<AboutDialog>(kCmdAbout, [](AboutDialog*) { wxGetApp().FrontEndOf().MessageBox("AN ENGINE BOX", ""); }),
     Opens::kEngineBox},
};

// Writes one byte to fd once what the case opens is up.
class SeesItOpen : public wxModalDialogHook, public wxEventFilter {
 public:
  SeesItOpen(Opens opens, const char* choose, int fd) : opens_(opens), choose_(choose), fd_(fd) {
    Register();
    wxEvtHandler::AddFilter(this);
  }
  ~SeesItOpen() override {
    wxEvtHandler::RemoveFilter(this);
    Unregister();
  }

 protected:
  int Enter(wxDialog* d) override {
    if (auto* chooser = dynamic_cast<wxFileDialog*>(d); chooser && choose_) {
      chooser->SetPath(wxGetCwd() + "/" + choose_);
      return wxID_OK;
    }
    if ((opens_ == Opens::kChooser && dynamic_cast<wxFileDialog*>(d)) ||
        (opens_ == Opens::kMessageBox && dynamic_cast<wxMessageDialog*>(d)) ||
        (opens_ == Opens::kEngineBox && dynamic_cast<EngineMessageBox*>(d)))
      Tell();
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
  int FilterEvent(wxEvent& e) override {
    if (opens_ == Opens::kPopupMenu && e.GetEventType() == wxEVT_MENU_OPEN) Tell();
    return Event_Skip;
  }

 private:
  void Tell() {
    if (told_) return;
    told_ = true;
    const char c = 1;
    if (write(fd_, &c, 1) != 1) _exit(13);
  }
  Opens opens_;
  const char* choose_;
  int fd_;
  bool told_ = false;
};

// The child: the window and its station, the case's modal, then the event
// loop until the window has closed. The exit code says how it ended.
int RunWindowUntilItCloses(const Case& c, int ready_fd) {
  static int argc = 1;
  static char name[] = "ale-station-gui";
  static char* argv[] = {name, nullptr};
  if (!wxEntryStart(argc, argv)) _exit(10);
  const char* args[] = {"ale-station-gui"};
  auto* loop = new wxGUIEventLoop;
  wxEventLoopBase::SetActive(loop);
  if (!wxGetApp().StartStation(1, args)) _exit(11);
  wxEventLoopBase::SetActive(nullptr);
  delete loop;
  SeesItOpen sees(c.opens, c.choose, ready_fd);
  wxTheApp->CallAfter([&c] {
    if (MainFrame* f = MainFrame::Instance()) c.open(f);
  });
  wxTheApp->OnRun();  // until the main window has closed
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

bool WaitForChild(pid_t child, int* status, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (waitpid(child, status, WNOHANG) == child) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// One case in a child of its own, in a fresh station folder.
void StopWhileOpen(const fs::path& folder, const Case& c, int signal) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  // An own address already stored: no first-start prompt.
  const std::string cmd = "cd '" + folder.string() + "' && echo 'ADD OWN STOP1' | " + ALE_STATION_EXE +
                          " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ofstream(folder / "CONFIG.DAT") << "ADD OWN STOPSAVED\n";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    if (chdir(folder.c_str()) != 0) _exit(9);
    setenv("ALE_AUDIO", "file:,out.wav", 1);
    // The file chooser's settings stay in memory (no session bus here).
    setenv("GSETTINGS_BACKEND", "memory", 1);
    std::exit(RunWindowUntilItCloses(c, ready[1]));
  }
  close(ready[1]);
  char byte = 0;
  // A window that never opens the modal fails here, not at the test's limit.
  pollfd up{ready[0], POLLIN, 0};
  const bool opened = poll(&up, 1, 60000) == 1 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  // Shown on the screen, not only entered.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(child, signal);
  int status = 0;
  const bool ended = WaitForChild(child, &status, 8000);
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  EXPECT_TRUE(opened) << "the modal did not open";
  ASSERT_TRUE(ended) << "the window did not end within 8 s of the signal";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadFile(folder / "ALE.DAT").find("STOPSAVED"), std::string::npos) << "ALE.DAT was not saved";
}

// One test per modal, so that each is timed and reported on its own (a
// station started thirty times in one test outlasts the test's time limit
// under ThreadSanitizer).
class WindowStop : public ::testing::TestWithParam<size_t> {};

TEST_P(WindowStop, SignalWithAModalOpenEndsCleanlyAndSaves) {
  const Case& c = kCases[GetParam()];
  const fs::path folder =
      fs::temp_directory_path() / ("ale_gui_signal_" + std::to_string(getpid()) + "_" + std::to_string(GetParam()));
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(std::string(c.name) + ", " + strsignal(signal));
    StopWhileOpen(folder, c, signal);
  }
  fs::remove_all(folder);
}

// The case's name as a test name: its letters and digits, words joined.
std::string CaseName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name;
  bool up = true;
  for (char ch : std::string(kCases[info.param].name)) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      name += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      up = false;
    } else {
      up = true;
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryModal, WindowStop, ::testing::Range<size_t>(0, std::size(kCases)), CaseName);

}  // namespace
