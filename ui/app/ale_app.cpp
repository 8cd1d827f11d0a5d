// The window program's start-up. See ale_app.h.
#include "ui/app/ale_app.h"

#include <wx/config.h>
#include <wx/msgdlg.h>

#include <atomic>
#include <cstdio>
#include <csignal>
#include <unistd.h>

#include <vector>

#include "core/database/ale_database.h"
#include "core/display/display.h"
#include "core/engine_startup.h"
#include "core/front_end.h"
#include "core/mmi/command_files.h"
#include "ui/frame/main_frame.h"
#include "ui/views/console_archive.h"

#ifdef ALE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

// Set once EngineStartup::Start has returned.
std::atomic<bool> g_engine_started{false};

#ifdef ALE_HAVE_X11
// The X server went away: the toolkit would end the process at once and the
// station's changes since start would be lost. Shut the station down first;
// its threads never wait for the window, so this completes.
int OnDisplayLost(Display*) {
  std::fprintf(stderr, "ale-station-gui: the display has gone; shutting the station down\n");
  MainFrame* f = MainFrame::Instance();
  if (f && g_engine_started.load())
    f->ShutDownStation();
  else if (IsDatabaseLoaded())
    SaveAleDatabase();  // the engine is (partly) not up: keep at least the database
  SetFrontEnd(nullptr);
  std::fprintf(stderr, "ale-station-gui: station shut down, ALE.DAT saved\n");
  _exit(1);
}
#endif

// SIGINT, SIGTERM and SIGHUP (the terminal it was started from closed) close
// the window as the operator would, so the station shuts down and saves,
// whatever dialog is open; the toolkit calls this from its event loop.
void OnStopSignal(int) {
  if (MainFrame* f = MainFrame::Instance()) f->RequestStop();
}

}  // namespace

bool AleApp::OnInit() {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(argv[i].ToStdString());
  std::vector<const char*> ptrs;
  for (const std::string& a : args) ptrs.push_back(a.c_str());
  return StartStation(static_cast<int>(ptrs.size()), ptrs.data());
}

bool AleApp::StartStation(int argc_in, const char* const* argv_in) {
  // A client that goes away must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  SetSignalHandler(SIGINT, &OnStopSignal);
  SetSignalHandler(SIGTERM, &OnStopSignal);
  SetSignalHandler(SIGHUP, &OnStopSignal);
  SetAppName(kSettingsKey);
  wxConfigBase::Set(new wxConfig(kSettingsKey));
  recent_.Load(*wxConfigBase::Get());

  static AleCommandLineInfo command_line;
  ParseAleCommandLine(argc_in, argv_in, &command_line);
  SetAppCommandLine(command_line);

  // A file named on the command line is a saved console text; one that is
  // not ends the program before any part of the engine has started.
  std::string opened_text;
  const bool open_saved = command_line.has_plain;
  if (open_saved) {
    std::string error;
    if (!ReadConsoleArchive(command_line.plain, &opened_text, &error)) {
      wxMessageBox(error, " ALE Controller", wxOK | wxICON_EXCLAMATION);
      return false;
    }
    recent_.AddFileToHistory(command_line.plain);
  }

#ifdef ALE_HAVE_X11
  // Before the first window: a display lost from then on still shuts down.
  XSetIOErrorHandler(&OnDisplayLost);
#endif
  SetFrontEnd(&front_end_);
  LoadAleDatabase();
  MainFrame* frame = new MainFrame;
  front_end_.SetFrame(frame);
  SetTopWindow(frame);
  if (open_saved) SetConsoleText(opened_text);
  frame->SetTitle(MainFrame::kStartTitle);
  frame->Show();
  frame->Update();

  EngineStartup::Start();
  g_engine_started.store(true);
  PrintStartupBanner();
  RunCommandFile("CONFIG.DAT");
  frame->StartupDone();
  front_end_.Deliver();
  return true;
}

int AleApp::OnExit() {
  front_end_.SetFrame(nullptr);
  // The window is gone, the station shut down with it: nothing is left to
  // tell.
  SetFrontEnd(nullptr);
  if (wxConfigBase* c = wxConfigBase::Get(false)) {
    recent_.Save(*c);
    c->Flush();
  }
  delete wxConfigBase::Set(nullptr);
  return wxApp::OnExit();
}
