// The configuration property sheet. See properties_sheet.h.
#include "ui/dialogs/properties_sheet.h"

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/worker_call.h"
#include "ui/app/capitals.h"
#include "ui/app/wx_text.h"

ConfigurationSheet::ConfigurationSheet(wxWindow* parent) : AleDialog(parent, "Configuration") {
  const ConfigBlock copy = SettingsCopy();
  const ConfigBlock* c = &copy;
  call_alarm_ = c->call_alarm == 1;
  amd_alarm_ = c->amd_alarm == 1;
  limit_ = c->scan_section_limit == 1;
  min_ = c->scan_section_min;
  max_ = c->scan_section_max;
  lqa_only_ = c->call_lqa_channels_only == 1;
  best_ = c->best_channel_call_attempts;
  all_ = static_cast<unsigned long>(ReadOnWorker<int>([] { return GetAllChannelsCallAttempts(); }));
  any_address_ = c->allow_any_address == 1;
  compression_ = c->text_compression == 1;
  rapid_ = Latin1(NameOf(c->rapid_call_address));

  pages_ = {
      {"Alarms", {CheckField("Incoming Call Alarm", &call_alarm_), CheckField("Incoming Amd Alarm", &amd_alarm_)}},
      {"Scanning Section",
       {CheckField("Limit Length", &limit_), NumberField("Scanning section minimum length in secs", &min_, 0, 60),
        NumberField("Scanning section maximum length in secs", &max_, 1, 60)}},
      {"Calling",
       {CheckField("Allow calls on channels with LQA only", &lqa_only_),
        UnsignedField("Number of attempts on best channel", &best_),
        UnsignedField("Number Attempts on all channels", &all_), CheckField("Allow any address", &any_address_)}},
      {"Chat", {CheckField("Enable text compression", &compression_)}},
      {"Rapid Call", {TextField("Rapid Address", &rapid_, kAddressChars)}},
  };
  book_ = new wxNotebook(this, wxID_ANY);
  for (Page& p : pages_) {
    auto* panel = new wxPanel(book_);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(BuildForm(panel, p.fields, &p.controls), 0, wxALL, 10);
    panel->SetSizer(box);
    book_->AddPage(panel, p.name);
  }
  ForceCapitals(static_cast<wxTextCtrl*>(pages_.back().controls[0]));

  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(book_, 1, wxEXPAND | wxALL, 6);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
  apply_ = new wxButton(this, wxID_APPLY, "Apply");
  for (wxButton* b : {ok, cancel, apply_}) buttons->Add(b, 0, wxALL, 4);
  col->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 6);
  SetSizerAndFit(col);
  ok->SetDefault();
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
  cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); });
  apply_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (Apply()) apply_->Disable();
  });

  TransferDataToWindow();
  // Any change but the rapid-call address's enables Apply.
  apply_->Disable();
  const auto modified = [this](wxCommandEvent& e) {
    if (!filling_) apply_->Enable();
    e.Skip();
  };
  for (Page& p : pages_)
    for (size_t i = 0; i < p.fields.size(); ++i) {
      if (p.fields[i].kind == FormField::kCheck)
        p.controls[i]->Bind(wxEVT_CHECKBOX, modified);
      else if (p.fields[i].kind == FormField::kNumber)
        p.controls[i]->Bind(wxEVT_TEXT, modified);
    }
  pages_[0].opened = true;
  book_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
    if (e.GetSelection() >= 0 && e.GetSelection() < static_cast<int>(pages_.size()))
      pages_[static_cast<size_t>(e.GetSelection())].opened = true;
    e.Skip();
  });
}

bool ConfigurationSheet::TransferDataToWindow() {
  filling_ = true;
  const bool ok = AleDialog::TransferDataToWindow();
  filling_ = false;
  return ok;
}

wxWindow* ConfigurationSheet::Control(const char* label) {
  for (Page& p : pages_)
    for (size_t i = 0; i < p.fields.size(); ++i)
      if (std::strcmp(p.fields[i].label, label) == 0) return p.controls[i];
  return nullptr;
}

bool ConfigurationSheet::Apply() {
  // Every opened page's numbers first, so nothing is stored half-way.
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (!pages_[i].opened) continue;
    wxWindow* bad = nullptr;
    const std::string refused = CheckForm(pages_[i].fields, pages_[i].controls, &bad);
    if (refused.empty()) continue;
    book_->ChangeSelection(i);
    Warn(refused);
    FocusRefused(bad);
    return false;
  }
  // Checks beyond each box's own range: a section whose minimum is above its
  // maximum, a rapid-call address the station cannot call.
  if (pages_[kScanningPage].opened) {
    unsigned long min = 0, max = 0;
    static_cast<wxTextCtrl*>(pages_[kScanningPage].controls[1])->GetValue().ToULong(&min);
    static_cast<wxTextCtrl*>(pages_[kScanningPage].controls[2])->GetValue().ToULong(&max);
    if (min > max)
      return Refuse(kScanningPage, 1,
                    FieldName(pages_[kScanningPage].fields[1].label) + ": " + std::to_string(min) +
                        " is more than the maximum length, " + std::to_string(max) + ".");
  }
  if (pages_[kRapidPage].opened) {
    const wxString typed = static_cast<wxTextCtrl*>(pages_[kRapidPage].controls[0])->GetValue();
    const std::string text = FromLatin1(typed).substr(0, kAddressChars);
    if (typed != rapid_ && !IsValidAddress(text.c_str()))
      return Refuse(kRapidPage, 0,
                    "Rapid Address: \"" + text +
                        "\" is not an ALE address (1 to 15 characters of A-Z, 0-9, @ and ?).");
  }
  std::string replaced;
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].opened) {
      for (wxWindow* w : pages_[i].controls) w->GetValidator()->TransferFromWindow();
      RunOnWorker([&] { replaced += StorePage(i); });
    }
  // The attempt counts are kept at 1 to 5: the operator is told what was
  // stored instead of what was typed.
  if (!replaced.empty()) Warn(replaced);
  return true;
}

bool ConfigurationSheet::Refuse(size_t page, size_t control, const std::string& why) {
  book_->ChangeSelection(page);
  Warn(why);
  FocusRefused(pages_[page].controls[control]);
  return false;
}

std::string ConfigurationSheet::StorePage(size_t index) {
  DatabaseLock lock;
  ConfigBlock* c = GetConfig();
  std::string replaced;
  switch (index) {
    case 0:
      c->call_alarm = call_alarm_ ? 1 : 0;
      c->amd_alarm = amd_alarm_ ? 1 : 0;
      break;
    case 1:
      c->scan_section_limit = limit_ ? 1 : 0;
      c->scan_section_min = static_cast<uint32_t>(min_);
      c->scan_section_max = static_cast<uint32_t>(max_);
      break;
    case 2:
      c->call_lqa_channels_only = lqa_only_ ? 1 : 0;
      c->allow_any_address = any_address_ ? 1 : 0;
      c->best_channel_call_attempts = static_cast<uint32_t>(std::clamp(best_, 1ul, 5ul));
      c->all_channels_call_attempts = static_cast<uint32_t>(std::clamp(all_, 1ul, 5ul));
      replaced += StoredAsNotice(pages_[2].fields[1].label, best_, c->best_channel_call_attempts);
      replaced += StoredAsNotice(pages_[2].fields[2].label, all_, c->all_channels_call_attempts);
      break;
    case 3:
      c->text_compression = compression_ ? 1 : 0;
      break;
    case 4: {
      // Apply refused an address that is not valid; one left as it was
      // shown stays.
      const std::string text = FromLatin1(rapid_).substr(0, kAddressChars);
      if (IsValidAddress(text.c_str())) {
        std::memset(c->rapid_call_address, 0, sizeof c->rapid_call_address);
        std::memcpy(c->rapid_call_address, text.data(), text.size());
      }
      break;
    }
    default: break;
  }
  return replaced;
}

void ConfigurationSheet::OnOk() {
  if (Apply()) Finish(wxID_OK);
}
