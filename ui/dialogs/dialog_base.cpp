// Shared dialog parts. See dialog_base.h.
#include "ui/dialogs/dialog_base.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/arrstr.h>

#include <algorithm>
#include <cstdio>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/worker_call.h"
#include "ui/app/capitals.h"
#include "ui/app/wx_text.h"
#include "ui/dialogs/form.h"

AleDialog::AleDialog(wxWindow* parent, const char* caption)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {}

void AleDialog::Finish(int code) {
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void AleDialog::OnOk() { Finish(wxID_OK); }

bool AleDialog::ReadForm(const std::vector<FormField>& fields, const std::vector<wxWindow*>& controls) {
  wxWindow* bad = nullptr;
  const std::string refused = CheckForm(fields, controls, &bad);
  if (!refused.empty()) {
    Warn(refused);
    FocusRefused(bad);
    return false;
  }
  return TransferDataFromWindow();
}

void AleDialog::FinishLayout(wxSizer* content, bool cancel) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(content, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  buttons->Add(ok, 0, wxALL, 4);
  if (cancel) buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
  col->Add(buttons, 0, wxALIGN_CENTER | wxBOTTOM, 6);
  SetSizerAndFit(col);
  // The title as a window manager draws it (bold), with room for its icon
  // and its three buttons.
  wxFont bold = GetFont();
  bold.MakeBold();
  int text = 0;
  GetTextExtent(GetTitle(), &text, nullptr, nullptr, nullptr, &bold);
  const int title = text + FromDIP(110);
  if (GetSize().x < title) {
    SetMinSize(wxSize(title, GetSize().y));
    SetSize(wxSize(title, GetSize().y));
  }
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
  if (cancel)
    FindWindow(wxID_CANCEL)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); });
  ok->SetDefault();
}

void AleDialog::FinishQuestion(const std::string& question) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(new wxStaticText(this, wxID_ANY, Latin1(question)), 0, wxALL, 8);
  FinishLayout(col);
}

NamePickDialog::NamePickDialog(wxWindow* parent, const char* caption,
                               const std::vector<std::string>& names, bool editable)
    : AleDialog(parent, caption) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  list_ = NewNameList(this, names);
  if (!editable) list_->SetWindowStyleFlag(list_->GetWindowStyleFlag() | wxCB_READONLY);
  col->Add(list_, 0, wxALL, 4);
  FinishLayout(col);
}

wxTextCtrl* NewAddressBox(wxWindow* parent, const std::string& value) {
  auto* box = new wxTextCtrl(parent, wxID_ANY, Latin1(value), wxDefaultPosition, wxSize(180, -1));
  box->SetMaxLength(kAddressChars);
  ForceCapitals(box);
  return box;
}

wxComboBox* NewNameList(wxWindow* parent, const std::vector<std::string>& names) {
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  wxArrayString items;
  for (const std::string& n : sorted) items.Add(Latin1(n));
  auto* list = new wxComboBox(parent, wxID_ANY, "", wxDefaultPosition, wxSize(180, -1), items,
                              wxCB_SORT | wxCB_DROPDOWN);
  list->SetMaxLength(kAddressChars);
  ForceCapitals(list);
  return list;
}

std::string TextOf(const wxTextEntry* box, size_t limit) {
  std::string s = FromLatin1(box->GetValue());
  if (s.size() > limit) s.resize(limit);
  return s;
}

void AleDialog::FocusRefused(wxWindow* box) {
  if (!box) return;
  box->SetFocus();
  if (auto* entry = dynamic_cast<wxTextEntry*>(box)) entry->SelectAll();
}

void AleDialog::Warn(const std::string& text) {
  last_warning_ = text;
  if (IsModal()) wxMessageBox(Latin1(text), " ALE Controller", wxOK | wxICON_EXCLAMATION, this);
}

std::string SlotListing(int slots, const std::function<std::string(int)>& name_of) {
  std::string out;
  char cell[32];
  for (int i = 0; i < slots; ++i) {
    const std::string name = name_of(i);
    if (!name.empty())
      std::snprintf(cell, sizeof cell, "%.2d %-15.15s ", i, name.c_str());
    else
      std::snprintf(cell, sizeof cell, "%.2d ............... ", i);
    out += cell;
    if (i % 4 == 3) out += "\n";
  }
  return out;
}

ConfigBlock SettingsCopy() {
  ConfigBlock copy{};
  RunOnWorker([&] { copy = *GetConfig(); });
  return copy;
}

namespace {
template <typename Get>
std::vector<std::string> NamesInUse(int slots, Get get) {
  // Copied where the tables live.
  std::vector<std::string> names;
  RunOnWorker([&] {
    for (int i = 0; i < slots; ++i) {
      const auto* r = get(i);
      if (r && r->used) names.push_back(NameOf(r->name));
    }
  });
  return names;
}
}  // namespace

std::vector<std::string> OwnAddressNamesInUse() { return NamesInUse(20, GetOwnAddressRecord); }
std::vector<std::string> OtherAddressNamesInUse() { return NamesInUse(kOtherAddressSlots, GetOtherAddressRecord); }
std::vector<std::string> NetNamesInUse() { return NamesInUse(kNetSlots, GetNetRecord); }

wxTextCtrl* NewAmdBox(wxWindow* parent, int limit, int width) {
  auto* box = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(width, -1));
  box->SetMaxLength(limit);
  ForceCapitals(box);
  return box;
}

void FitFileDialog(wxFileDialog& d) {
  wxWindow* parent = d.GetParent();
  const int at = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
  const wxRect area = wxDisplay(at == wxNOT_FOUND ? 0u : static_cast<unsigned>(at)).GetClientArea();
  // Its SetSize does nothing; size limits reach the toolkit's window, but
  // only a resizable one's (the chooser is resizable, the flag is not set).
  d.SetWindowStyleFlag(d.GetWindowStyleFlag() | wxRESIZE_BORDER);
  d.SetSizeHints(wxDefaultSize, wxSize(area.width - 10, area.height - 40));
}

wxTextCtrl* NewListingBox(wxWindow* parent, const std::string& text, int rows) {
  auto* box = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
  box->SetFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE));
  const wxString shown = Latin1(text);
  int widest = 0, lines = 0;
  for (const wxString& line : wxSplit(shown, '\n', '\0')) {
    widest = std::max(widest, box->GetTextExtent(line).x);
    ++lines;
  }
  const int line_height = box->GetCharHeight();
  // Room for the frame, the margins and a scroll bar.
  const int width = std::min(widest + box->FromDIP(48), box->FromDIP(960));
  const int height = std::min(std::max(lines, 1), rows) * line_height + box->FromDIP(24);
  box->SetMinSize(wxSize(width, height));
  box->ChangeValue(shown);
  box->SetInsertionPoint(0);
  // The toolkit scrolls a new text to its end once shown: back to the top.
  box->CallAfter([box] { box->ShowPosition(0); });
  return box;
}

wxTextCtrl* NewKeyBox(wxWindow* parent, const wxString& value, int chars) {
  auto* box = new wxTextCtrl(parent, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  box->SetMaxLength(chars);
  // The toolkit masks with a round bullet, wider than a digit.
  const int text = std::max(box->GetTextExtent(wxString(wxUniChar(0x25CF), chars)).x,
                            box->GetTextExtent(wxString('*', chars)).x);
  box->SetMinSize(wxSize(box->GetSizeFromTextSize(text).x, -1));
  return box;
}
