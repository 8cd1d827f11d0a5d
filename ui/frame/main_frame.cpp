// The main window. See main_frame.h.
#include "ui/frame/main_frame.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "ale/call_placement.h"
#include "ale/link_state_machine.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/engine_startup.h"
#include "core/gps/gps_receiver.h"
#include "core/mmi/command_interpreter.h"
#include "core/worker_call.h"
#include "platform/station_folder.h"
#include "ui/app/ale_app.h"
#include "ui/app/main_icon.h"
#include "ui/app/wx_text.h"
#include "ui/bars/bars.h"
#include "ui/commands/menu_commands.h"
#include "ui/dialogs/engine_message_box.h"
#include "ui/dialogs/own_address_dialogs.h"
#include "ui/dialogs/radio_control_dialog.h"
#include "ui/views/console_views.h"

#ifdef ALE_HAVE_GTK3
#include <gtk/gtk.h>
#endif

namespace {

MainFrame* g_instance = nullptr;

// Once the console or data text has grown this far it is cleared into the
// daily logs: nothing is lost and the window stays quick to refresh.
constexpr size_t kClearPanesAfter = 4u << 20;

constexpr int kPaneWidths[8] = {50, 100, 90, 20, -1, 40, 40, 40};

}  // namespace

// The modal dialogs open now, the newest last (station dialogs, message
// boxes, file choosers: every ShowModal passes here), and the pop-up menu
// open now, which runs a modal loop of its own.
class OpenModalDialogs : public wxModalDialogHook, public wxEventFilter {
 public:
  OpenModalDialogs() { wxEvtHandler::AddFilter(this); }
  ~OpenModalDialogs() override {
    wxEvtHandler::RemoveFilter(this);
    ForgetPopup();
  }

  // The newest station dialog or box open (the toolkit's own file choosers
  // and message boxes are no windows of ours to stand a box over).
  wxDialog* Top() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
      if (wxTopLevelWindows.Find(*it)) return *it;
    return nullptr;
  }
  // Something modal is open: a dialog of any kind in its ShowModal, or a
  // pop-up menu.
  bool AnyOpen() const { return !open_.empty() || PopupShown(); }
  // The window is ending: none opens from now on (ShowModal returns
  // wxID_CANCEL at once), and the newest open one is cancelled. Only the
  // innermost modal loop can end, so the one below it is cancelled at the
  // next call, once this one has returned.
  void CancelNewest() {
    refusing_ = true;
#ifdef ALE_HAVE_GTK3
    // A pop-up menu is always the innermost loop.
    if (PopupShown()) {
      gtk_menu_popdown(GTK_MENU(popup_));
      return;
    }
#endif
    if (open_.empty()) return;
    wxDialog* newest = open_.back();
#ifdef ALE_HAVE_GTK3
    // The toolkit's own dialogs (file chooser, message box) end as their
    // Cancel ends them: a message box runs a loop of its own that EndModal
    // does not reach, and a file chooser left open outlived its parent.
    if (GtkWidget* w = newest->GetHandle(); w && GTK_IS_DIALOG(w)) {
      gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
      return;
    }
#endif
    if (newest->IsModal()) newest->EndModal(wxID_CANCEL);
  }

 protected:
  int Enter(wxDialog* dialog) override {
    if (refusing_) return wxID_CANCEL;
    open_.push_back(dialog);
    // A box that waits for the operator is not hidden by a dialog opened
    // after it: raised over it once it is shown.
    if (!dynamic_cast<EngineMessageBox*>(dialog))
      wxTheApp->CallAfter([] {
        if (MainFrame* f = MainFrame::Instance()) f->RaiseOpenBoxes();
      });
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    auto it = std::find(open_.rbegin(), open_.rend(), dialog);
    if (it != open_.rend()) open_.erase(std::next(it).base());
  }
  int FilterEvent(wxEvent& event) override {
#ifdef ALE_HAVE_GTK3
    if (event.GetEventType() == wxEVT_MENU_OPEN) {
      wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
      // The pop-up itself, not one of its submenus nor the menu bar's.
      if (menu && !menu->GetParent() && menu->GetInvokingWindow() && menu->m_menu) {
        ForgetPopup();
        popup_ = menu->m_menu;
        g_object_add_weak_pointer(G_OBJECT(popup_), reinterpret_cast<gpointer*>(&popup_));
      }
    }
#endif
    return Event_Skip;
  }

 private:
  // The pop-up menu's own widget, which the toolkit forgets here when it
  // goes: open while it is shown.
  bool PopupShown() const {
#ifdef ALE_HAVE_GTK3
    return popup_ && gtk_widget_get_visible(popup_);
#else
    return false;
#endif
  }
  void ForgetPopup() {
#ifdef ALE_HAVE_GTK3
    if (popup_) g_object_remove_weak_pointer(G_OBJECT(popup_), reinterpret_cast<gpointer*>(&popup_));
    popup_ = nullptr;
#endif
  }

  std::vector<wxDialog*> open_;
#ifdef ALE_HAVE_GTK3
  GtkWidget* popup_ = nullptr;
#endif
  bool refusing_ = false;
};

MainFrame* MainFrame::Instance() { return g_instance; }

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, kStartTitle, wxDefaultPosition, wxSize(1000, 700)) {
  g_instance = this;
  open_modals_ = std::make_unique<OpenModalDialogs>();
  open_modals_->Register();
  SetIcon(MainIcon());
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  tune_bar_ = new TuneBar(this);
  sizer->Add(tune_bar_, 0, wxEXPAND);
  splitter_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxSP_3D | wxSP_LIVE_UPDATE);
  data_ = new TextPane(splitter_, false);
  console_ = new TextPane(splitter_, true);
  splitter_->SplitHorizontally(data_, console_, 100);
  splitter_->SetMinimumPaneSize(20);
  sizer->Add(splitter_, 1, wxEXPAND);
  data_bar_ = new DataBar(this);
  sizer->Add(data_bar_, 0, wxEXPAND);
  SetSizer(sizer);

  status_ = CreateStatusBar(8);
  // The panes keep their widths unless this font needs more for the texts
  // they hold.
  const char* const kWidest[8] = {"00:00:00+", "FRQ 30000000 USB-D", "HANDSHAKING ", "TX", "",
                                  "CAP", "NUM", "SCRL"};
  int widths[8];
  for (int i = 0; i < 8; ++i) {
    const int need = status_->GetTextExtent(kWidest[i]).x + 14;
    widths[i] = kPaneWidths[i] < 0 ? kPaneWidths[i] : std::max(kPaneWidths[i], need);
  }
  status_->SetStatusWidths(8, widths);

  tune_bar_->CheckTones();
  tune_bar_->SetScanGroupText(CurrentScanGroupLabel());
  // The program folder is the station folder.
  program_folder_ = platform::StationFolder();
  MakeProgramPath(program_folder_.c_str(), "stations.kml");
  data_bar_->InitButtons();

  tune_bar_->ResourcesButton()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnResources(); });
  // The button shows whether the resources are held: released, its text is
  // red and its tip says how to take them back.
  tune_bar_->ResourcesButton()->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) {
    wxButton* b = tune_bar_->ResourcesButton();
    const bool held = ResourcesHeld();
    const wxString tip = held ? "Resources held: press to release those chosen in the options"
                              : "Resources RELEASED: press to take them back";
    if (b->GetToolTipText() == tip) return;
    b->SetToolTip(tip);
    b->SetForegroundColour(held ? wxNullColour : wxColour(200, 0, 0));
    b->Refresh();
  });
  tune_bar_->ManSoundButton()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnManualSound(); });
  GetSizer()->Insert(1, static_cast<wxWindow*>(InstallCommands(this)), 0, wxEXPAND);
  // A client size of its own makes the toolkit show the frame at once at
  // that size: left to its deferred first showing under a window manager, it
  // laid the frame out at a few pixels first, every control in it below its
  // size ("extra_space >= 0" and pixman's invalid-rectangle lines on
  // standard error). Nor can it be made smaller than its bars.
  SetMinClientSize(GetSizer()->GetMinSize());
  SetClientSize(GetClientSize());
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
  Bind(wxEVT_ICONIZE, &MainFrame::OnIconize, this);
}

MainFrame::~MainFrame() {
  open_modals_->Unregister();
  if (g_instance == this) g_instance = nullptr;
  stop_timer_.Stop();
  // Deliveries still queued must not reach a frame that is gone.
  if (auto* app = dynamic_cast<AleApp*>(wxTheApp)) app->FrontEndOf().SetFrame(nullptr);
}

void MainFrame::OnRefreshStatus() { RefreshStatus(IsIconized()); }

void MainFrame::RefreshStatus(bool minimised) {
  const StatusBarTexts t = GetStatusBarTexts();
  if (minimised) {
    const std::string channel = t.channel.size() > 4 ? t.channel.substr(4) : std::string();
    SetTitle(Latin1(channel + " " + t.link_state + " " + t.tx_rx));
    minimised_title_ = true;
    return;
  }
  const bool fix = IsGpsEnabled() && GpsReceiver::HasFix();
  status_->SetStatusText(Latin1(std::string(TimeStamp()) + (fix ? "+" : " ")), 0);
  status_->SetStatusText(Latin1(t.channel), 1);
  status_->SetStatusText(Latin1(t.link_state), 2);
  status_->SetStatusText(Latin1(t.tx_rx), 3);
  status_->SetStatusText(wxGetKeyState(WXK_CAPITAL) ? "CAP" : "", 5);
  status_->SetStatusText(wxGetKeyState(WXK_NUMLOCK) ? "NUM" : "", 6);
  status_->SetStatusText(wxGetKeyState(WXK_SCROLL) ? "SCRL" : "", 7);
  if (minimised_title_) {
    SetTitle(kRestoredTitle);
    minimised_title_ = false;
  }
  if (radio_control_) radio_control_->ShowCurrentChannel();
}

void MainFrame::OnIconize(wxIconizeEvent& event) {
  // The title follows at once rather than at the next second's refresh.
  OnRefreshStatus();
  event.Skip();
}

void MainFrame::OnRefreshMeters() { tune_bar_->PaintMeters(1); }
void MainFrame::OnSetRecordingText() { tune_bar_->SetRecordingText(GetRecordingText()); }
void MainFrame::OnSetDataLinkText() { tune_bar_->SetDataLinkText(GetDataLinkText()); }
void MainFrame::OnSetAleModeText() { tune_bar_->SetAleModeText(GetFrameModeText()); }
void MainFrame::EnableDataDialogBar(int flag) { data_bar_->EnableBar(flag); }

void MainFrame::RefreshViews(bool console, bool data) {
  if (console) {
    size_t total = 0;
    console_->ShowText(GetConsoleTextHead(TextPane::kShownChars, &total));
    if (total > kClearPanesAfter) ClearConsole();
  }
  if (data) {
    const std::string text = GetDataText();
    data_->ShowText(text);
    if (text.size() > kClearPanesAfter) ClearConsoleAll();
  }
}

namespace {

// Where a new box stands: clear of the dialog it comes over (below it, else
// above it, where the screen has room; a box centred on the first start's
// prompt hid its entry box), centred on the main window otherwise, and
// never on the spot of another box still open (without a window manager
// they stood on one another).
void PlaceBox(EngineMessageBox* box, wxWindow* over, wxWindow* frame) {
  const int at = wxDisplay::GetFromWindow(frame);
  const wxRect screen = wxDisplay(at == wxNOT_FOUND ? 0u : static_cast<unsigned>(at)).GetClientArea();
  const wxSize size = box->GetSize();
  wxPoint place;
  if (over && over != frame) {
    const wxRect below = over->GetScreenRect();
    place.x = below.x + (below.width - size.x) / 2;
    place.y = below.GetBottom() + 12;
    if (place.y + size.y > screen.GetBottom()) place.y = below.y - size.y - 12;
    if (place.y < screen.y) place.y = below.GetBottom() - size.y;  // no room: at its foot
  } else {
    const wxRect main = frame->GetScreenRect();
    place = wxPoint(main.x + (main.width - size.x) / 2, main.y + (main.height - size.y) / 2);
  }
  for (bool moved = true; moved;) {
    moved = false;
    for (wxWindow* w : wxTopLevelWindows) {
      auto* other = dynamic_cast<EngineMessageBox*>(w);
      if (!other || other == box || !other->IsShown()) continue;
      if (std::abs(other->GetPosition().x - place.x) < 20 && std::abs(other->GetPosition().y - place.y) < 20) {
        place += wxPoint(28, 28);
        moved = true;
      }
    }
  }
  place.x = std::clamp(place.x, screen.x, std::max(screen.x, screen.GetRight() - size.x));
  place.y = std::clamp(place.y, screen.y, std::max(screen.y, screen.GetBottom() - size.y));
  box->Move(place);
}

}  // namespace

void MainFrame::ShowMessageBox(const std::string& text, const std::string& caption) {
  if (wxDialog* modal = open_modals_->Top()) {
    EngineMessageBox box(modal, text, caption);
    PlaceBox(&box, modal, this);
    box.ShowModal();
    return;
  }
  auto* box = new EngineMessageBox(this, text, caption);
  PlaceBox(box, nullptr, this);
  box->Show();
  box->Raise();
}

void MainFrame::RaiseOpenBoxes() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* box = dynamic_cast<EngineMessageBox*>(w); box && box->IsShown() && !box->IsModal()) box->Raise();
}

void MainFrame::PromptOwnAddress() {
  OwnAddressDialog dialog(this);
  dialog.ShowModal();
}

std::string CurrentScanGroupLabel() {
  return ReadOnWorker<std::string>([] {
    const char* label = GetScanGroupLabel(GetCurrentGroup() + 1);
    return std::string(label ? label : "");
  });
}

bool MainFrame::ResourcesHeld() const { return AreResourcesHeld(); }

void MainFrame::OnResources() { ToggleResources(); }

void MainFrame::OnManualSound() {
  // The state is read where the sounding starts from it, on the worker.
  RunOnWorker([] {
    const uint32_t state = GetLinkState();
    if (state >= 31 && state <= 33) {
      DisplayPrintf("[%s][%s][ERROR: CAN NOT START MANUAL SOUNDING WHILE SOUNDING]\n", TimeStamp(),
                    ChannelTag(GetCurrentChannel()));
      return;
    }
    StartManualSounding();
  });
}

void MainFrame::StartupDone() { startup_done_ = true; }

void MainFrame::RequestStop() {
  open_modals_->CancelNewest();
  if (stop_timer_.IsRunning()) return;
  // Each open dialog returns from its ShowModal first (the stack-made ones
  // are gone then), and a start-up in progress runs to its end; only then
  // does the window close and the station shut down.
  stop_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    open_modals_->CancelNewest();
    if (open_modals_->AnyOpen() || !startup_done_) return;
    stop_timer_.Stop();
    Close(true);
  });
  stop_timer_.Start(20);
}

void MainFrame::ShutDownStation() {
  if (shut_down_) return;
  shut_down_ = true;
  RunShutdownSequence();
}

void MainFrame::OnClose(wxCloseEvent& event) {
  ShutDownStation();
  event.Skip();  // the default handler destroys the window
}
