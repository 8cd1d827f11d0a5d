// MainFrame: the station's main window. Tune bar at the top, the data pane
// above the console in a splitter, the message entry bar and the status bar
// (time, channel and mode, link state, TX/RX, a stretching pane, CAP, NUM,
// SCRL) at the bottom. Engine threads reach it only through GuiFrontEnd,
// which calls the refresh handlers below on the GUI thread. Closing the
// window runs the station's shutdown (the same order as the headless
// station) before the window goes.
#pragma once
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/timer.h>

#include <memory>
#include <string>

class TuneBar;
class OpenModalDialogs;
class DataBar;
class TextPane;
class wxStatusBar;
class RadioControlDialog;

class MainFrame : public wxFrame {
 public:
  static constexpr const char* kStartTitle = "MIL-STD 188-141B & MIL-STD 188-110B Controller";
  static constexpr const char* kRestoredTitle = "MIL-STD 188-141A & MIL-STD 188-110 Controller";

  // The station database must be loaded before the frame is built.
  MainFrame();
  ~MainFrame() override;
  static MainFrame* Instance();

  // The engine's refresh messages.
  void OnRefreshStatus();
  // The status refresh as it is for a window minimised or not (the title
  // shows the status summary while minimised).
  void RefreshStatus(bool minimised);
  void OnRefreshMeters();
  void OnSetRecordingText();
  void OnSetDataLinkText();
  void OnSetAleModeText();
  void EnableDataDialogBar(int flag);
  // New console or data text: the panes show the engine's texts again.
  void RefreshViews(bool console, bool data);

  // A message box of the engine: shown without waiting for the operator, or
  // over the modal dialog open now, modally, so that it can be answered.
  void ShowMessageBox(const std::string& text, const std::string& caption);
  // Raises the engine's boxes still open over every other window.
  void RaiseOpenBoxes();
  // The first-start own-address dialog (modal).
  void PromptOwnAddress();

  // Tune-bar buttons (and the commands that do the same).
  void OnResources();
  void OnManualSound();
  bool ResourcesHeld() const;

  // The start-up (prompt, banner, CONFIG.DAT) has run.
  void StartupDone();
  // A signal ends the window: the open modals (station dialogs, the
  // toolkit's file choosers and message boxes, a pop-up menu) are cancelled,
  // innermost first, and none opens any more; once each has returned and
  // the start-up is done, the window closes as the operator closes it
  // (shutdown, ALE.DAT saved). A dialog made on the stack is never
  // destroyed under its ShowModal, nor outlives its parent.
  void RequestStop();

  // Runs the station's shutdown once (window close, lost display).
  void ShutDownStation();
  bool IsShutDown() const { return shut_down_; }

  // The Radio Control panel while it runs (nullptr otherwise): the status
  // refresh shows the current channel on it.
  void SetRadioControl(RadioControlDialog* panel) { radio_control_ = panel; }

  TuneBar* GetTuneBar() { return tune_bar_; }
  DataBar* GetDataBar() { return data_bar_; }
  TextPane* ConsolePane() { return console_; }
  TextPane* DataPane() { return data_; }
  const std::string& ProgramFolder() const { return program_folder_; }

 private:
  void OnClose(wxCloseEvent& event);
  void OnIconize(wxIconizeEvent& event);
  void ClearPanesWhenFull();

  wxSplitterWindow* splitter_ = nullptr;
  bool minimised_title_ = false;
  std::string program_folder_;
  RadioControlDialog* radio_control_ = nullptr;
  wxStatusBar* status_ = nullptr;
  TuneBar* tune_bar_ = nullptr;
  DataBar* data_bar_ = nullptr;
  TextPane* data_ = nullptr;
  TextPane* console_ = nullptr;
  bool shut_down_ = false;
  bool startup_done_ = false;
  wxTimer stop_timer_;
  size_t gathered_ = 0;
  std::unique_ptr<OpenModalDialogs> open_modals_;
};

// The current scan group's label for the tune bar, copied on the worker,
// which writes the group and the labels.
std::string CurrentScanGroupLabel();
