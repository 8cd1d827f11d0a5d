// Menu, tool-bar and key commands. See menu_commands.h.
#include "ui/commands/menu_commands.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ale/call_placement.h"
#include "ale/link_state_machine.h"
#include "ale/voice_id.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/event_queue.h"
#include "core/mmi/command_files.h"
#include "platform/shell.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "ui/app/wx_text.h"
#include "ui/bars/bars.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/address_dialogs.h"
#include "ui/dialogs/aqc_dialogs.h"
#include "ui/dialogs/call_dialogs.h"
#include "ui/dialogs/channel_dialogs.h"
#include "ui/dialogs/clear_dialogs.h"
#include "ui/dialogs/data_settings_dialogs.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/own_address_dialogs.h"
#include "ui/dialogs/properties_sheet.h"
#include "ui/dialogs/radio_control_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/dialogs/settings_dialogs.h"
#include "ui/dialogs/station_dialogs.h"
#include "ui/frame/main_frame.h"
#include "ui/views/console_archive.h"
#include "ui/views/console_views.h"

namespace {

using Action = std::function<void(MainFrame*)>;
using Rule = std::function<bool()>;

enum Gate { kFree, kHeld };

constexpr const char* kUserGuide = "aleuserguide.htm";

struct Command {
  int id;
  const char* menu;   // top-level menu, or null for tool-bar/key only
  const char* sub;    // submenu of it, or null
  const char* label;  // menu text
  Gate gate;
  Action action;      // null: nothing handles it, always disabled
  Rule enabled;       // null: enabled when it has an action
  Rule checked = nullptr;
};

bool Held() { return AreResourcesHeld(); }
bool Scanning() { return IsScanningActive(); }

template <typename D, typename... Args>
Action Modal(Args... args) {
  return [=](MainFrame* f) {
    D d(f, args...);
    d.ShowModal();
  };
}

// The user guide when the station folder has one, opened by the desktop's
// viewer; otherwise the operator is told where the station's help is.
void ShowHelp(MainFrame* f) {
  const std::string guide = f->ProgramFolder() + "/" + kUserGuide;
  if (std::filesystem::exists(guide) && platform::SpawnProgram("xdg-open", guide.c_str())) return;
  f->ShowMessageBox(std::string("No user guide (") + kUserGuide + ") in the station folder " + f->ProgramFolder() +
                        ".\nType HELP in the command bar for the list of help topics (the help folder);"
                        " README.md beside the program's source describes the station.",
                    "Help");
}

void StartScan(MainFrame*) {
  SetForceModeOnTune();
  RadioScanStart();
  PostSimpleEvent(kEventStartScan);
}

void StopScan(MainFrame*) {
  PostSimpleEvent(kEventStopScan);
  RadioScanStop();
}

void Step(bool forward) {
  SetForceModeOnTune();
  if (forward) RadioTuneNextChannel();
  else RadioTunePreviousChannel();
  ShowLinkStatus();
}

void SelectGroup(MainFrame* f) {
  CurrentGroupSetupDialog d(f);
  d.ShowModal();
  f->GetTuneBar()->SetScanGroupText(CurrentScanGroupLabel());
}

void RadioControl(MainFrame* f) {
  RadioControlDialog d(f);
  f->SetRadioControl(&d);
  d.ShowModal();
  f->SetRadioControl(nullptr);
}

void Copy(MainFrame* f) {
  TextPane* panes[2] = {f->ConsolePane(), f->DataPane()};
  for (TextPane* p : panes)
    if (p->HasSelection()) p->CopySelection();
}

// A .qrg file dialog: "*.qrg", default extension qrg, the one filter; the
// current folder stays as it is.
std::string QrgFile(MainFrame* f, bool save) {
  wxFileDialog d(f, save ? "Dump QRG File" : "Load QRG File", "", "*.qrg",
                 "Frequency Files (*.qrg) |*.qrg",
                 save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : wxFD_OPEN);
  FitFileDialog(d);
  if (d.ShowModal() != wxID_OK) return "";
  std::string path = FromLatin1(d.GetPath());
  if (save && path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".qrg";
  return path;
}

void SaveConsole(MainFrame* f) {
  wxFileDialog d(f, "Save", "", "", "*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  FitFileDialog(d);
  if (d.ShowModal() != wxID_OK) return;
  if (!WriteConsoleArchive(FromLatin1(d.GetPath()), GetConsoleText()))
    wxMessageBox("Cannot write " + d.GetPath(), " ALE Controller", wxOK | wxICON_EXCLAMATION, f);
}

void OpenConsole(MainFrame* f) {
  wxFileDialog d(f, "Open", "", "", "*", wxFD_OPEN);
  FitFileDialog(d);
  if (d.ShowModal() != wxID_OK) return;
  std::string text, error;
  if (!ReadConsoleArchive(FromLatin1(d.GetPath()), &text, &error)) {
    wxMessageBox(Latin1(error), " ALE Controller", wxOK | wxICON_EXCLAMATION, f);
    return;
  }
  SetConsoleText(text);
  f->RefreshViews(true, false);
}

std::vector<Command> Commands() {
  const Rule ready = [] { return IsReadyForCall() != 0; };
  const Rule linked = [] { return IsLinkedIdle() != 0; };
  const Rule aqc = [] { return IsLinkedIdle() != 0 && IsAlternateMode() != 0; };
  return {
      {kCmdExit, "&File", nullptr, "E&xit", kFree, [](MainFrame* f) { f->Close(); }, nullptr},
      {kCmdCopy, "&Edit", nullptr, "&Copy\tCtrl+C", kFree, Copy, nullptr},
      {kCmdCut, "&Edit", nullptr, "Cu&t", kFree, nullptr, nullptr},
      {kCmdPaste, "&Edit", nullptr, "&Paste", kFree, nullptr, nullptr},
      // Nothing here can be undone: grey, not an item that does nothing.
      {kCmdUndo, "&Edit", nullptr, "&Undo", kFree, nullptr, nullptr},
      {kCmdAleOptions, "&Configuration", nullptr, "MIL-STD 188-141 &Options", kFree, Modal<AleOptionsDialog>(),
       nullptr},
      {kCmd110Options, "&Configuration", nullptr, "MIL-STD 188-110 Options", kFree, Modal<Modem110OptionsDialog>(),
       nullptr},
      {kCmdFs1052Options, "&Configuration", nullptr, "FS-1052 Appendix B Options", kFree,
       Modal<Fs1052OptionsDialog>(), nullptr},
      {kCmdSoundcard, "&Configuration", nullptr, "Soundcard", kFree, Modal<SoundcardDialog>(), nullptr},
      {kCmdRecorder, "&Configuration", nullptr, "&Recorder", kHeld, Modal<RecorderParametersDialog>(),
       nullptr},
      {kCmdKoral, "&Configuration", nullptr, "KORAL", kFree, Modal<KoralDialog>(), nullptr},
      {kCmdLpKeys, "&Configuration", nullptr, "Linking Protection &Keys", kFree,
       Modal<LinkingProtectionKeysDialog>(), nullptr},
      {kCmdDataTransferKey, "&Configuration", nullptr, "Data Transfer Key", kHeld, Modal<DataTransferKeyDialog>(),
       nullptr},
      {kCmdFtpConfig, "&Configuration", nullptr, "F&TP Configuration", kFree, Modal<FtpConfigurationDialog>(),
       nullptr},
      {kCmdEmailConfig, "&Configuration", nullptr, "E&mail Configuration", kFree, Modal<EmailConfigurationDialog>(),
       nullptr},
      {kCmdProperties, "&Configuration", nullptr, "Properties", kFree, Modal<ConfigurationSheet>(), nullptr},
      {kCmdVoiceId, "&Tools", nullptr, "Voice ID", kHeld, [](MainFrame*) { PlayVoiceIdManually(); },
       nullptr},
      {kCmdRadioControl, "&Tools", nullptr, "&Radio Control", kFree, RadioControl, nullptr},
      {kCmdResetModem, "&Tools", nullptr, "Reset Modem", kFree, [](MainFrame*) { ResetAleModem(); }, nullptr},
      {kCmdTracing, "&Tools", nullptr, "&Tracing", kFree, Modal<TracingDialog>(), nullptr},
      {kCmdAt200pc, "&Tools", nullptr, "LDG AT200PC", kFree, Modal<At200pcDialog>(),
       [] { return IsLdgTunerEnabled(); }},
      {kCmdGoogleEarth, "&Tools", nullptr, "Google Earth", kFree,
       [](MainFrame*) { SetGoogleEarthEnabled(IsGoogleEarthEnabled() ? 0 : 1); }, nullptr,
       [] { return IsGoogleEarthEnabled() != 0; }},
      {kCmdAddChannel, "C&hannels", nullptr, "&Add Channel", kFree, RunAddChannel, nullptr},
      {kCmdDeleteChannel, "C&hannels", nullptr, "&Delete Channel", kFree, RunDeleteChannel, nullptr},
      {kCmdModifyChannel, "C&hannels", nullptr, "&Modify Channel", kFree, RunModifyChannel, nullptr},
      {kCmdListGroupChannels, "C&hannels", nullptr, "List &Group Channels", kFree,
       Modal<ChannelsInformationDialog>(true), nullptr},
      {kCmdListAllChannels, "C&hannels", nullptr, "&List All Channels", kFree,
       Modal<ChannelsInformationDialog>(false), nullptr},
      {kCmdGotoChannel, "C&hannels", nullptr, "&Goto Channel", kHeld, Modal<GotoChannelDialog>(), nullptr},
      {kCmdSelectGroup, "C&hannels", nullptr, "&Select Active Group", kFree, SelectGroup, nullptr},
      {kCmdAddOther, "&Addresses", "&Add", "&Other", kFree, Modal<OtherAddressEditorDialog>(std::string()), nullptr},
      {kCmdAddNet, "&Addresses", "&Add", "&Net", kFree, Modal<NetEditorDialog>(NetEditorDialog::kAdd, -1), nullptr},
      {kCmdAddOwn, "&Addresses", "&Add", "O&wn", kFree, Modal<AddOwnAddressDialog>(), nullptr},
      {kCmdDeleteOther, "&Addresses", "&Delete", "&Other", kFree, Modal<DeleteOtherAddressDialog>(), nullptr},
      {kCmdDeleteNet, "&Addresses", "&Delete", "&Net", kFree, Modal<DeleteNetDialog>(), nullptr},
      {kCmdDeleteOwn, "&Addresses", "&Delete", "O&wn", kFree, Modal<DeleteOwnAddressDialog>(), nullptr},
      {kCmdModifyOther, "&Addresses", "&Modify", "&Other", kFree, RunModifyOtherAddress, nullptr},
      {kCmdModifyNet, "&Addresses", "&Modify", "&Net", kFree,
       [](MainFrame* f) { RunSelectNet(f, NetEditorDialog::kModify); }, nullptr},
      {kCmdModifyOwn, "&Addresses", "&Modify", "O&wn", kFree, RunModifyOwnAddress, nullptr},
      {kCmdListOther, "&Addresses", "&List", "&Other", kFree, RunListOtherAddresses, nullptr},
      {kCmdListNet, "&Addresses", "&List", "&Net", kFree,
       [](MainFrame* f) { RunSelectNet(f, NetEditorDialog::kList); }, nullptr},
      {kCmdListOwn, "&Addresses", "&List", "O&wn", kFree, Modal<OwnAddressesDialog>(), nullptr},
      {kCmdLinked, "&Addresses", nullptr, "Lin&ked", kFree, Modal<StationsLinkedDialog>(), nullptr},
      {kCmdResetDynamic, "&Addresses", nullptr, "Reset", kFree, Modal<ResetDynamicAddressesDialog>(), nullptr},
      {kCmdStartScan, "&Scan", nullptr, "&Start Scan", kHeld, StartScan,
       [] { return !Held() || !Scanning(); }},
      {kCmdStopScan, "&Scan", nullptr, "S&top Scan", kFree, StopScan, Scanning},
      // As the tool bar's Step Back.
      {kCmdStepBack, "&Scan", nullptr, "Step &Back", kHeld, [](MainFrame*) { Step(false); },
       [] { return !Scanning(); }},
      {kCmdStepForward, "&Scan", nullptr, "Step &Forward", kHeld, [](MainFrame*) { Step(true); },
       [] { return !Scanning(); }},
      {kCmdCallIndividual, "Ca&ll", nullptr, "&Individual", kHeld, Modal<CallDialog>(CallDialog::kIndividual), ready},
      {kCmdCallNet, "Ca&ll", nullptr, "&Net", kHeld, Modal<CallDialog>(CallDialog::kNet), ready},
      {kCmdCallGroup, "Ca&ll", nullptr, "G&roup", kHeld, Modal<CallDialog>(CallDialog::kGroup),
       [ready] { return Held() ? (!IsAqcEnabled() && ready()) : true; }},
      {kCmdGlobalAllcall, "Ca&ll", nullptr, "&Global Allcall", kHeld, Modal<CallDialog>(CallDialog::kGlobalAllcall), ready},
      {kCmdSelectiveAllcall, "Ca&ll", nullptr, "Selective Allcall", kHeld, Modal<CallDialog>(CallDialog::kSelectiveAllcall), ready},
      {kCmdGlobalAnycall, "Ca&ll", nullptr, "Global Anycall", kHeld, Modal<CallDialog>(CallDialog::kGlobalAnycall), ready},
      {kCmdSelectiveAnycall, "Ca&ll", nullptr, "Selective Anycall", kHeld, Modal<CallDialog>(CallDialog::kSelectiveAnycall), ready},
      {kCmdAmbush, "Ca&ll", nullptr, "Ambush", kFree, Modal<AmbushDialog>(), nullptr},
      {kCmdKill, "Ca&ll", nullptr, "&Kill", kFree, [](MainFrame*) { KillLink(); }, nullptr},
      {kCmdAmdSend, "&Data", "&AMD MSG", "&Send", kHeld, Modal<SendAmdMessageDialog>(), nullptr},
      {kCmdAmdList, "&Data", "&AMD MSG", "&List", kFree, Modal<AmdReceivedDialog>(), nullptr},
      {kCmdDtm, "&Data", nullptr, "D&TM MSG", kHeld, Modal<DataMessageDialog>(DataMessageDialog::kDtm), nullptr},
      {kCmdDbm, "&Data", nullptr, "D&BM MSG", kHeld, Modal<DataMessageDialog>(DataMessageDialog::kDbm), nullptr},
      {kCmdFs1052Msg, "&Data", nullptr, "&FS-1052 MSG", kFree, Modal<Modem110MessageDialog>(),
       [] { return GetModemEnableMode() != 0; }},
      {kCmdFtpXfer, "&Data", nullptr, "FT&P XFER", kHeld, Modal<FileTransferDialog>(), nullptr},
      {kCmdAqcDictionary, "A&QC", nullptr, "Dictionary AMD", kHeld, Modal<QuickAmdDialog>(), aqc},
      {kCmdAqcTerminateOther, "A&QC", nullptr, "Terminate Other", kHeld,
       Modal<AqcLinkedStationDialog>(AqcLinkedStationDialog::kTerminateOther), aqc},
      {kCmdAqcTerminateOwn, "A&QC", nullptr, "Terminate Own", kHeld,
       Modal<AqcConfirmDialog>(AqcConfirmDialog::kTerminateOwn), aqc},
      {kCmdAqcAckReq, "A&QC", nullptr, "Operator ACK REQ", kHeld,
       Modal<AqcLinkedStationDialog>(AqcLinkedStationDialog::kAckRequest), aqc},
      {kCmdAqcAck, "A&QC", nullptr, "Operator ACK", kHeld, Modal<AqcConfirmDialog>(AqcConfirmDialog::kOperatorAck),
       aqc},
      {kCmdAqcMeetMe, "A&QC", nullptr, "Meet Me", kFree, Modal<MeetMeDialog>(), aqc},
      {kCmdAqcChannelDef, "A&QC", nullptr, "Channel Definition", kFree, Modal<ChannelDefinitionDialog>(), aqc},
      {kCmdAqcSlot, "A&QC", nullptr, "Slot Assignment", kFree, Modal<SlotAssignmentDialog>(), aqc},
      {kCmdClearIndividual, "Cl&ear", nullptr, "&Individual", kHeld, Modal<ClearDialog>(ClearDialog::kIndividual), linked},
      {kCmdClearNet, "Cl&ear", nullptr, "&Net", kHeld, Modal<ClearDialog>(ClearDialog::kNet), linked},
      {kCmdClearGroup, "Cl&ear", nullptr, "&Group", kHeld, Modal<ClearDialog>(ClearDialog::kGroup), linked},
      {kCmdClearAll, "Cl&ear", nullptr, "Globall &Allclear", kHeld, Modal<ClearDialog>(ClearDialog::kGlobal), linked},
      {kCmdLoadQrg, "&QRG Files", nullptr, "&Load QRG File", kFree,
       [](MainFrame* f) {
         const std::string path = QrgFile(f, false);
         if (!path.empty()) RunCommandFile(path.c_str());
       }, nullptr},
      {kCmdDumpQrg, "&QRG Files", nullptr, "&Dump QRG File", kFree,
       [](MainFrame* f) {
         const std::string path = QrgFile(f, true);
         if (!path.empty()) DumpDatabaseFile(path.c_str());
       }, nullptr},
      {kCmdAbout, "&Help", nullptr, "&About ALE...", kFree, Modal<AboutDialog>(), nullptr},
      {kCmdHelp, "&Help", nullptr, "&Help", kFree, ShowHelp, nullptr},
      {kCmdClearScreen, nullptr, nullptr, "Clear Screen", kFree, [](MainFrame*) { ClearConsoleAll(); }, nullptr},
      {kCmdMuteToggle, nullptr, nullptr, "Toggle Receiver Muting", kHeld, [](MainFrame*) { RadioMuteToggle(); }, nullptr},
      {kCmdPttToggle, nullptr, nullptr, "Push to Talk", kHeld, [](MainFrame*) { RadioPttToggle(); }, nullptr},
      {kCmdToolStepBack, nullptr, nullptr, "Step Back a Channel", kHeld, [](MainFrame*) { Step(false); },
       [] { return !Scanning(); }},
      {kCmdToolSendAmd, nullptr, nullptr, "Send AMD", kHeld, Modal<SendAmdMessageDialog>(),
       [] { return IsLinkedAndQuiet() != 0; }},
      {kCmdToolSpare, nullptr, nullptr, "", kFree, nullptr, nullptr},
      {kCmdSaveConsole, nullptr, nullptr, "", kFree, SaveConsole, nullptr},
      {kCmdOpenConsole, nullptr, nullptr, "", kFree, OpenConsole, nullptr},
      {kCmdNextPane, nullptr, nullptr, "", kFree,
       [](MainFrame* f) {
         wxWindow* focus = wxWindow::FindFocus();
         (focus == f->ConsolePane()->Control() ? f->DataPane() : f->ConsolePane())->Control()->SetFocus();
       }, nullptr},
  };
}

// Tool-bar buttons: command, tool tip, picture.
struct Tool {
  int id;
  const char* tip;
  const char* art;
};
const Tool kTools[] = {
    {kCmdClearScreen, "Clear Screen", wxART_DELETE},
    {kCmdMuteToggle, "Toggle Receiver Muting", wxART_CROSS_MARK},
    {kCmdPttToggle, "Push to Talk", wxART_TICK_MARK},
    {kCmdToolStepBack, "Step Back a Channel", wxART_GO_BACK},
    {kCmdStopScan, "Pause Scan", wxART_GO_DOWN},
    {kCmdStepForward, "Step Forward a Channel", wxART_GO_FORWARD},
    {kCmdStartScan, "Resume Scan", wxART_GO_UP},
    {kCmdCallIndividual, "Individual Call", wxART_NEW},
    {kCmdToolSendAmd, "Send AMD", wxART_REPORT_VIEW},
    {kCmdClearIndividual, "Individual Clear", wxART_UNDO},
    {kCmdKill, "Kill current Link or Outgoing Call", wxART_QUIT},
    {kCmdRadioControl, "Manually Control Radio  Assets", wxART_EXECUTABLE_FILE},
    {kCmdVoiceId, "Manual Voice ID", wxART_HELP},
    {kCmdToolSpare, "", wxART_MISSING_IMAGE},
};

// The picture of a disabled button: grey at a quarter of its strength. The
// toolkit's own dimming only halves the contrast, which leaves the pale arrow
// pictures looking as they do when enabled.
wxBitmap Faint(const wxBitmap& picture) {
  wxImage image = picture.ConvertToImage().ConvertToGreyscale();
  if (!image.HasAlpha()) image.InitAlpha();
  unsigned char* alpha = image.GetAlpha();
  for (int i = 0, n = image.GetWidth() * image.GetHeight(); i < n; ++i) alpha[i] = static_cast<unsigned char>(alpha[i] / 4);
  return wxBitmap(image);
}

}  // namespace

wxToolBar* InstallCommands(MainFrame* frame) {
  auto commands = std::make_shared<std::vector<Command>>(Commands());
  auto* bar = new wxMenuBar;
  std::map<std::string, wxMenu*> menus;
  std::map<std::string, wxMenu*> subs;
  for (const Command& c : *commands) {
    if (!c.menu) continue;
    wxMenu*& top = menus[c.menu];
    if (!top) {
      top = new wxMenu;
      bar->Append(top, c.menu);
    }
    wxMenu* into = top;
    if (c.sub) {
      wxMenu*& sub = subs[std::string(c.menu) + "/" + c.sub];
      if (!sub) {
        sub = new wxMenu;
        top->AppendSubMenu(sub, c.sub);
      }
      into = sub;
    }
    if (c.checked)
      into->AppendCheckItem(c.id, c.label);
    else
      into->Append(c.id, c.label);
  }
  // The frame places the tool bar below the tune bar.
  auto* tools = new wxToolBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT);
  tools->SetToolBitmapSize(wxSize(24, 24));
  for (const Tool& t : kTools) {
    const wxBitmap picture = wxArtProvider::GetBitmap(t.art, wxART_TOOLBAR, wxSize(24, 24));
    tools->AddTool(t.id, "", picture, Faint(picture), wxITEM_NORMAL, t.tip);
  }
  tools->Realize();
  frame->SetMenuBar(bar);

  for (const Command& c : *commands) {
    const Command* cmd = &c;
    frame->Bind(wxEVT_MENU, [frame, cmd, commands](wxCommandEvent&) {
      if (!cmd->action) return;
      if (cmd->gate == kHeld && !Held()) return;  // released: nothing, no message
      cmd->action(frame);
    }, c.id);
    // A held command does nothing while the resources are released, so it
    // is grey then, in the menus and on the tool bar alike.
    frame->Bind(wxEVT_UPDATE_UI, [cmd, commands](wxUpdateUIEvent& e) {
      e.Enable(cmd->action && (cmd->gate != kHeld || Held()) && (!cmd->enabled || cmd->enabled()));
      if (cmd->checked) e.Check(cmd->checked());
    }, c.id);
  }
  wxAcceleratorEntry keys[] = {
      {wxACCEL_CTRL, 'C', kCmdCopy},      {wxACCEL_CTRL, WXK_INSERT, kCmdCopy},
      {wxACCEL_CTRL, 'S', kCmdSaveConsole}, {wxACCEL_CTRL, 'O', kCmdOpenConsole},
      {wxACCEL_NORMAL, WXK_F6, kCmdNextPane}, {wxACCEL_SHIFT, WXK_F6, kCmdNextPane},
  };
  frame->SetAcceleratorTable(wxAcceleratorTable(sizeof keys / sizeof keys[0], keys));
  return tools;
}
