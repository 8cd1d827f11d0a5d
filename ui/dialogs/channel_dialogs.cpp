// Channel dialogs. See channel_dialogs.h.
#include "ui/dialogs/channel_dialogs.h"

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/worker_call.h"
#include "ui/app/wx_text.h"
#include "ui/dialogs/form.h"
#include "ui/models/radio_type_names.h"

namespace {

constexpr int kChannels = 100;
constexpr int kListChars = 5;


std::string GroupLabel(int g) {
  std::string text;
  RunOnWorker([&] {
    const char* label = GetScanGroupLabel(g + 1);
    text = label ? label : "";
  });
  return text;
}

// The channels in use, copied where the tables live (a dialog never keeps a
// pointer into them); with group_only, those of the current scan group.
std::vector<ChannelRecord> ChannelsInUse(bool group_only = false) {
  std::vector<ChannelRecord> out;
  RunOnWorker([&] {
    for (int n = 1; n <= kChannels; ++n) {
      const ChannelRecord* c = GetChannelRecord(n);
      if (!c || c->used != 1) continue;
      if (group_only && !IsChannelInCurrentGroup(n)) continue;
      out.push_back(*c);
    }
  });
  return out;
}

// A typed text that names no usage or permission keeps the editor's
// default (both / transmit and receive).
uint32_t CodeOr(int code, uint32_t fallback) { return code < 0 ? fallback : static_cast<uint32_t>(code); }

}  // namespace

ChannelEditorDialog::ChannelEditorDialog(wxWindow* parent, int channel)
    : AleDialog(parent, channel < 0 ? "Add Channel" : "Modify Channel"), channel_(channel) {
  ChannelRecord copy{};
  bool found = false;
  std::string own_name;
  RunOnWorker([&] {
    const ChannelRecord* stored = channel >= 0 ? GetChannelRecord(channel) : nullptr;
    if (!stored) return;
    copy = *stored;
    found = true;
    const OwnAddressRecord* o = GetOwnAddressRecord(static_cast<int>(copy.own_address));
    own_name = o ? NameOf(o->name) : "";
  });
  if (found) {
    const ChannelRecord* c = &copy;
    rx_hz = c->rx_frequency;
    tx_hz = c->tx_frequency;
    power = c->power;
    antenna = c->antenna;
    key = c->lp_key;
    associated = c->associated_channel;
    rx_mode = EditorTextFromModeCode(static_cast<int>(c->rx_mode));
    tx_mode = EditorTextFromModeCode(static_cast<int>(c->tx_mode));
    usage = EditorTextFromUsage(static_cast<int>(c->usage));
    permission = EditorTextFromPermission(static_cast<int>(c->permission));
    attn = c->attn == 1;
    own = Latin1(own_name);
    for (int g = 0; g < 16; ++g) groups[g] = (c->groups >> g) & 1;
    no_sounding = c->flags & kChannelNoSounding;
    no_reporting = c->flags & kChannelNoReporting;
    no_calling = c->flags & kChannelNoCalling;
  }
  const std::vector<std::string> modes = {"LSB", "LSB-D", "USB", "USB-D"};
  fields_ = {
      NumberField("RX Hz", &rx_hz, 0, kMaxHz),
      NumberField("TX Hz", &tx_hz, 0, kMaxHz),
      ListField("RX Mode", &rx_mode, kListChars, modes),
      ListField("TX Mode", &tx_mode, kListChars, modes),
      ListField("Usage", &usage, kListChars, {"BOTH", "DATA", "VOICE"}),
      ListField("Permission", &permission, kListChars, {"RX", "TX", "TXRX"}),
      CheckField("ATTN", &attn),
      ListField("Own Address", &own, kAddressChars, OwnAddressNamesInUse()),
      NumberField("Power %", &power, channel < 0 ? 1 : 0, kMaxPower),
      NumberField("Ant", &antenna, 0, 10),
      NumberField("Key", &key, 0, 4),
      CheckField("No Sounding", &no_sounding),
      CheckField("No Reporting", &no_reporting),
      CheckField("No Calling", &no_calling),
      NumberField("Associated Channel", &associated, 0, 100),
  };
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(BuildForm(this, fields_, &controls_), 0, wxALL, 4);
  auto* group_box = new wxStaticBoxSizer(wxVERTICAL, this, "Groups");
  std::vector<FormField> group_fields;
  std::vector<std::string> labels(16);
  for (int g = 0; g < 16; ++g) labels[g] = GroupLabel(g);
  for (int g = 0; g < 16; ++g) group_fields.push_back(CheckField(labels[g].c_str(), &groups[g]));
  group_box->Add(BuildForm(group_box->GetStaticBox(), group_fields), 0, wxALL, 2);
  row->Add(group_box, 0, wxALL, 4);
  FinishLayout(row);
  TransferDataToWindow();
}

ChannelRecord ChannelEditorDialog::BuildRecord() const {
  ChannelRecord c{};
  c.number = static_cast<uint8_t>(channel_ < 0 ? 0 : channel_);
  c.used = 1;
  c.attn = attn ? 1 : 0;
  c.permission = CodeOr(PermissionFromEditorText(FromLatin1(permission).c_str()), 3);
  const std::string own_name = FromLatin1(own);
  RunOnWorker([&] {
    const OwnAddressRecord* o = FindOwnAddress(own_name.c_str());
    c.own_address = o ? o->index : 0;
  });
  c.antenna = static_cast<uint32_t>(antenna);
  c.power = static_cast<uint32_t>(power);
  for (int g = 0; g < 16; ++g)
    if (groups[g]) c.groups |= 1u << g;
  EditorModeCodes(FromLatin1(rx_mode).c_str(), FromLatin1(tx_mode).c_str(), GetRadioType(), &c.rx_mode,
                  &c.tx_mode);
  c.usage = CodeOr(UsageFromEditorText(FromLatin1(usage).c_str()), 0);
  c.lp_key = static_cast<uint32_t>(key);
  c.rx_frequency = static_cast<uint32_t>(rx_hz);
  c.tx_frequency = static_cast<uint32_t>(tx_hz == 0 ? rx_hz : tx_hz);
  c.flags = (no_sounding ? kChannelNoSounding : 0) | (no_reporting ? kChannelNoReporting : 0) |
            (no_calling ? kChannelNoCalling : 0);
  c.associated_channel = static_cast<uint32_t>(associated);
  return c;
}

void ChannelEditorDialog::OnOk() {
  // A value out of range gets the standard message and the dialog stays
  // open with nothing stored.
  if (!ReadForm(fields_, controls_)) return;
  const ChannelRecord c = BuildRecord();
  RunOnWorker([&] {
    if (channel_ < 0)
      AddChannelRecord(&c);  // all 100 in use: nothing is added
    else
      StoreChannelRecord(&c);
  });
  Finish(wxID_OK);
}

std::vector<std::string> ChannelPickLines() {
  std::vector<std::string> lines;
  char line[64];
  for (const ChannelRecord& c : ChannelsInUse()) {
    std::snprintf(line, sizeof line, "%.2d  RX %9ldHz - TX %9ldHz", int(c.number), long(c.rx_frequency),
                  long(c.tx_frequency));
    lines.emplace_back(line);
  }
  return lines;
}

wxComboBox* NewChannelList(wxWindow* parent, const std::vector<std::string>& lines) {
  wxArrayString items;
  for (const std::string& s : lines) items.Add(s);
  auto* list = new wxComboBox(parent, wxID_ANY, "", wxDefaultPosition, wxSize(330, -1), items,
                              wxCB_SORT | wxCB_DROPDOWN);
  list->SetMaxLength(50);
  return list;
}

int ChannelNumberOf(const std::string& text) { return std::atoi(text.c_str()); }

std::string FormatChannelLine(const ChannelRecord& c) {
  std::string own;
  RunOnWorker([&] {
    const OwnAddressRecord* o = GetOwnAddressRecord(static_cast<int>(c.own_address));
    own = o ? NameOf(o->name) : "";
  });
  char line[200];
  std::string rx_mode = ModeName(static_cast<int>(c.rx_mode));
  std::string tx_mode = ModeName(static_cast<int>(c.tx_mode));
  std::string permission = PermissionText(static_cast<int>(c.permission));
  std::string groups = FormatGroupMask(c.groups);
  std::snprintf(line, sizeof line, "%.2d %-9ldHz %-5s %-9ldHz %-5s %-3s %s %c%c%c %.2d %3d %-15s %.3d %.3d  %-3s  %s",
                int(c.number), long(c.rx_frequency), rx_mode.c_str(), long(c.tx_frequency),
                tx_mode.c_str(), permission.c_str(), groups.c_str(),
                (c.flags & kChannelNoSounding) ? ' ' : 'S', (c.flags & kChannelNoReporting) ? ' ' : 'R',
                (c.flags & kChannelNoCalling) ? ' ' : 'C', int(c.associated_channel),
                int(c.sounding_countdown), own.c_str(), int(c.antenna), int(c.power),
                UsageLetter(static_cast<int>(c.usage)), c.attn == 1 ? "YES" : "NO ");
  return line;
}

ChannelPickDialog::ChannelPickDialog(wxWindow* parent, const char* caption) : AleDialog(parent, caption) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  list_ = NewChannelList(this, ChannelPickLines());
  col->Add(list_, 0, wxALL, 4);
  FinishLayout(col);
}

int ChannelPickDialog::Chosen() const {
  const std::string text = TextOf(list_, 50);
  return text.empty() ? -1 : ChannelNumberOf(text);
}

FixedLineList::FixedLineList(wxWindow* parent, const wxFont& font, const wxSize& size)
    : wxVListBox(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_SIMPLE) {
  SetFont(font);
  SetMargins(FromDIP(4), 0);
}

void FixedLineList::SetLines(std::vector<wxString> lines) {
  std::sort(lines.begin(), lines.end());
  lines_ = std::move(lines);
  SetItemCount(lines_.size());
  Refresh();
}

int FixedLineList::TextInset() const { return GetWindowBorderSize().x / 2 + GetMargins().x; }

void FixedLineList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  dc.SetFont(GetFont());
  dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                     : GetForegroundColour());
  dc.DrawText(lines_[n], rect.x, rect.y + FromDIP(1));
}

wxCoord FixedLineList::OnMeasureItem(size_t) const { return GetCharHeight() + FromDIP(2); }

ChannelsInformationDialog::ChannelsInformationDialog(wxWindow* parent, bool group_only)
    : AleDialog(parent, "Channels Information"), group_only_(group_only) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  const wxFont mono(wxFontInfo().Family(wxFONTFAMILY_TELETYPE));
  auto* header = new wxStaticText(this, wxID_ANY, kHeader);
  header->SetFont(mono);
  list_ = new FixedLineList(this, mono, wxSize(900, 300));
  // Wide enough for a whole line with a scroll bar beside it.
  const int line = list_->GetTextExtent(kHeader).x + 2 * list_->TextInset() +
                   wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_);
  list_->SetMinSize(wxSize(std::max(900, line), 300));
  // The header's text starts where the rows' text does.
  auto* header_row = new wxBoxSizer(wxHORIZONTAL);
  header_row->AddSpacer(list_->TextInset());
  header_row->Add(header);
  col->Add(header_row, 0, wxALL, 2);
  col->Add(list_, 1, wxEXPAND | wxALL, 2);
  FinishLayout(col, false);
  Fill();
  list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EditChosen(); });
  list_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) EditChosen();
    else e.Skip();
  });
}

void ChannelsInformationDialog::EditChosen() {
  const int chosen = list_->GetSelection();
  if (chosen == wxNOT_FOUND) return;
  ChannelEditorDialog edit(this, ChannelNumberOf(FromLatin1(list_->GetString(chosen))));
  if (edit.ShowModal() == wxID_OK) Fill();
}

void ChannelsInformationDialog::Fill() {
  std::vector<wxString> lines;
  for (const ChannelRecord& c : ChannelsInUse(group_only_)) lines.push_back(Latin1(FormatChannelLine(c)));
  list_->SetLines(std::move(lines));
}

void RunAddChannel(wxWindow* parent) {
  ChannelEditorDialog d(parent, -1);
  d.ShowModal();
}

void RunModifyChannel(wxWindow* parent) {
  ChannelPickDialog pick(parent, "Select Channel to Modify");
  if (pick.ShowModal() != wxID_OK || pick.Chosen() < 0) return;
  ChannelEditorDialog d(parent, pick.Chosen());
  d.ShowModal();
}

void RunDeleteChannel(wxWindow* parent) {
  ChannelPickDialog pick(parent, "Delete Channel");
  if (pick.ShowModal() != wxID_OK || pick.Chosen() < 0) return;
  const int n = pick.Chosen();
  RunOnWorker([n] { DeleteChannel(n); });
}

CurrentGroupSetupDialog::CurrentGroupSetupDialog(wxWindow* parent)
    : AleDialog(parent, "Current Group Setup") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  for (int g = 0; g < 16; ++g) {
    // Made with its label, so that the dialog is fitted to the labels
    // before it is first shown.
    groups_[g] = new wxRadioButton(this, wxID_ANY, Latin1(GroupLabel(g)), wxDefaultPosition, wxDefaultSize,
                                   g == 0 ? wxRB_GROUP : 0);
    col->Add(groups_[g], 0, wxALL, 1);
  }
  auto* edit = new wxButton(this, wxID_ANY, "Edit Current Group Text");
  col->Add(edit, 0, wxALL, 4);
  edit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditChosenLabel(); });
  FinishLayout(col);
  Reload();
}

void CurrentGroupSetupDialog::Reload() {
  for (int g = 0; g < 16; ++g) groups_[g]->SetLabelText(Latin1(GroupLabel(g)));
  groups_[ReadOnWorker<int>([] { return GetCurrentGroup(); }) & 15]->SetValue(true);
  // The dialog grows to hold longer labels: a radio button given less room
  // than its text cut it and made the toolkit complain (Gtk-CRITICAL).
  const wxSize need = GetSizer()->ComputeFittingWindowSize(this);
  const wxSize now = GetSize();
  if (need.x > now.x || need.y > now.y) {
    const wxSize grown(std::max(need.x, now.x), std::max(need.y, now.y));
    SetMinSize(grown);
    SetSize(grown);
  }
  Layout();
}

int CurrentGroupSetupDialog::ChosenGroup() const {
  for (int g = 0; g < 16; ++g)
    if (groups_[g]->GetValue()) return g;
  return 0;
}

void CurrentGroupSetupDialog::ChooseGroup(int g) { groups_[g & 15]->SetValue(true); }

std::string CurrentGroupSetupDialog::ShownLabel(int g) const {
  return FromLatin1(groups_[g & 15]->GetLabelText());
}

void CurrentGroupSetupDialog::EditChosenLabel() {
  EditGroupLabelDialog edit(this, ChosenGroup());
  edit.ShowModal();
  Reload();
}

void CurrentGroupSetupDialog::OnOk() {
  const int g = ChosenGroup();
  RunOnWorker([g] { SetCurrentGroup(g); });
  Finish(wxID_OK);
}

EditGroupLabelDialog::EditGroupLabelDialog(wxWindow* parent, int group)
    : AleDialog(parent, "Edit Group Label"), group_(group) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  box_ = new wxTextCtrl(this, wxID_ANY, Latin1(GroupLabel(group)), wxDefaultPosition, wxSize(300, -1));
  box_->SetMaxLength(kLabelChars);
  col->Add(box_, 0, wxALL, 4);
  FinishLayout(col);
}

void EditGroupLabelDialog::OnOk() {
  const std::string label = TextOf(box_, kLabelChars);
  RunOnWorker([&] { SetScanGroupLabel(group_ + 1, label.c_str()); });
  Finish(wxID_OK);
}
