// Small station dialogs. See station_dialogs.h.
#include "ui/dialogs/station_dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ale/call_placement.h"
#include "core/display/event_lines.h"
#include "core/event_ids.h"
#include "ale/link_state_machine.h"
#include "ale/qamd_codec.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/worker_call.h"
#include "platform/clock.h"
#include "radio/radio_dispatch.h"
#include "ui/app/capitals.h"
#include "ui/app/wx_text.h"
#include "ui/dialogs/channel_dialogs.h"
#include "ui/dialogs/form.h"

GotoChannelDialog::GotoChannelDialog(wxWindow* parent) : ChannelPickDialog(parent, "Goto Channel") {}

void GotoChannelDialog::OnOk() {
  const int chosen = Chosen();
  Finish(wxID_OK);
  if (chosen < 0) return;
  const ChannelRecord* c = GetChannelRecord(chosen);
  PostLinkEvent(EV_STOP_SCAN);
  platform::SleepMs(200);
  if (c) RadioTuneChannel(c);
  PostLinkEvent(EV_STOP_SCAN);
}

StationsLinkedDialog::StationsLinkedDialog(wxWindow* parent) : AleDialog(parent, "Stations Linked") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(200, 200), 0, nullptr, wxLB_SORT);
  for (int i = 0; i < kMaxLinkedStations; ++i)
    if (*LinkedStationName(i)) list_->Append(Latin1(LinkedStationName(i)));
  col->Add(list_, 1, wxEXPAND | wxALL, 4);
  FinishLayout(col, false);
}

std::string AmdReceivedReport() {
  const AmdRecord* store = GetAmdStore();
  if (!store) return " ERROR!";
  std::string out;
  const int start = GetAmdRingIndex();
  for (int k = 0; k < kAmdSlots; ++k) {
    const AmdRecord& r = store[(start + k) % kAmdSlots];
    if (r.used != 1) continue;
    std::string text;
    if (static_cast<uint8_t>(r.text[0]) == 128) {
      // The codes follow the marker, up to the end of the field.
      size_t n = 0;
      while (n + 1 < sizeof r.text && r.text[n + 1]) ++n;
      std::vector<char> decoded(kQamdDecodedMax);
      text = DecodeQamdText(reinterpret_cast<const uint8_t*>(r.text + 1), decoded.data(), static_cast<int>(n));
    } else {
      text = ShownReceivedText(NameOf(r.text));
      if (r.crc_status == 3) text += "[CRC BAD]";
    }
    char head[96];
    std::snprintf(head, sizeof head, "[%s][CH %.2d][%-15s][", FormatDateTime(r.time), int(r.channel),
                  NameOf(r.sender).c_str());
    out += head + text + "]\r\n";
  }
  return out.empty() ? " NO AMD HAS BEEN RECEIVED\r\n" : out;
}

AmdReceivedDialog::AmdReceivedDialog(wxWindow* parent) : AleDialog(parent, "AMD Received ") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* text = new wxTextCtrl(this, wxID_ANY, Latin1(AmdReceivedReport()), wxDefaultPosition,
                              wxSize(640, 300), wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
  text->SetFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE));
  col->Add(text, 1, wxEXPAND | wxALL, 4);
  FinishLayout(col, false);
}

AmbushDialog::AmbushDialog(wxWindow* parent) : AleDialog(parent, "Ambush") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(200, 160), 0, nullptr, wxLB_SORT);
  // The ambush list and switch, copied where the settings live.
  std::vector<std::string> names;
  bool enabled = false;
  RunOnWorker([&] {
    const ConfigBlock* c = GetConfig();
    for (const auto& name : c->ambush_names)
      if (name[0]) names.push_back(NameOf(name));
    enabled = c->ambush_enabled == 1;
  });
  for (const std::string& name : names) list_->Append(Latin1(name));
  col->Add(list_, 1, wxEXPAND | wxALL, 4);
  address_ = NewAddressBox(this);
  col->Add(address_, 0, wxALL, 4);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* add = new wxButton(this, wxID_ANY, "Add Address");
  auto* del = new wxButton(this, wxID_ANY, "Delete Address");
  row->Add(add, 0, wxALL, 2);
  row->Add(del, 0, wxALL, 2);
  col->Add(row);
  enable_ = new wxCheckBox(this, wxID_ANY, "Enable Ambush");
  enable_->SetValue(enabled);
  col->Add(enable_, 0, wxALL, 4);
  FinishLayout(col, false);
  add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddAddress(); });
  del->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); });
  list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) {
    AmbushAddressDialog edit(this, FromLatin1(e.GetString()));
    edit.ShowModal();
  });
}

void AmbushDialog::AddAddress() {
  const std::string name = TextOf(address_, kAddressChars);
  if (ReadOnWorker<int>([&] { return AddAmbushAddress(name.c_str()); }) == 1) list_->Append(Latin1(name));
}

void AmbushDialog::DeleteSelected() {
  const int at = list_->GetSelection();
  if (at == wxNOT_FOUND) return;
  const std::string name = FromLatin1(list_->GetString(at));
  if (ReadOnWorker<int>([&] { return DeleteAmbushAddress(name.c_str()); }) == 1) list_->Delete(at);
}

void AmbushDialog::OnOk() {
  const uint32_t on = enable_->GetValue() ? 1 : 0;
  RunOnWorker([on] {
    DatabaseLock lock;
    GetConfig()->ambush_enabled = on;
  });
  Finish(wxID_OK);
}

AmbushAddressDialog::AmbushAddressDialog(wxWindow* parent, const std::string& address)
    : AleDialog(parent, address.c_str()), address_(address) {
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, "AMD Text "), 0, wxALIGN_CENTER_VERTICAL);
  std::string stored_text;
  bool terminate = false;
  RunOnWorker([&] {
    const char* t = GetAmbushText(address.c_str());
    stored_text = t ? t : "";
    terminate = GetAmbushFlag(address.c_str()) == 1;
  });
  text_ = new wxTextCtrl(this, wxID_ANY, Latin1(stored_text), wxDefaultPosition,
                         wxSize(420, -1));
  text_->SetMaxLength(kAmdChars);
  ForceCapitals(text_);
  grid->Add(text_);
  grid->AddSpacer(1);
  terminate_ = new wxCheckBox(this, wxID_ANY, "Terminate When Done");
  terminate_->SetValue(terminate);
  grid->Add(terminate_);
  FinishLayout(grid);
}

void AmbushAddressDialog::OnOk() {
  const std::string text = TextOf(text_, kAmdChars);
  const uint32_t terminate = terminate_->GetValue() ? 1 : 0;
  RunOnWorker([&] {
    SetAmbushText(address_.c_str(), text.c_str());
    SetAmbushFlag(address_.c_str(), terminate);
  });
  Finish(wxID_OK);
}

namespace {

// Copies a text into a fixed field, cut to the field and NUL-ended.
template <size_t N>
void StoreText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

ReportDialog::ReportDialog(wxWindow* parent) : AleDialog(parent, "Report") {
  const ConfigBlock copy = SettingsCopy();
  const ConfigBlock* c = &copy;
  manual = Latin1(NameOf(c->report_manual_text));
  address = Latin1(NameOf(c->report_address));
  comment = Latin1(NameOf(c->report_comment));
  object = Latin1(NameOf(c->report_object));
  use_gps = c->report_use_gps == 1;
  // The check box stands in a box of its own between the texts.
  auto* col = new wxBoxSizer(wxVERTICAL);
  std::vector<wxWindow*> controls;
  col->Add(BuildForm(this, {TextField("Manual Text", &manual, 90), TextField(" GPR Address", &address, 15)},
                     &controls),
           0, wxEXPAND);
  auto* gps = new wxStaticBoxSizer(wxVERTICAL, this, "GPS Configuration");
  gps->Add(BuildForm(gps->GetStaticBox(), {CheckField("Use GPS", &use_gps)}), 0, wxALL, 2);
  col->Add(gps, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
  col->Add(BuildForm(this, {TextField("Comment Text", &comment, 25), TextField("Object Text", &object, 15)},
                     &controls),
           0, wxEXPAND);
  for (wxWindow* w : controls) ForceCapitals(static_cast<wxTextCtrl*>(w));
  FinishLayout(col);
  TransferDataToWindow();
}

void ReportDialog::OnOk() {
  if (!TransferDataFromWindow()) return;
  const std::string texts[4] = {FromLatin1(manual), FromLatin1(address), FromLatin1(comment), FromLatin1(object)};
  const bool gps = use_gps;
  RunOnWorker([&] {
    DatabaseLock lock;
    ConfigBlock* c = GetConfig();
    StoreText(c->report_manual_text, texts[0]);
    StoreText(c->report_address, texts[1]);
    StoreText(c->report_comment, texts[2]);
    StoreText(c->report_object, texts[3]);
    c->report_use_gps = gps ? 1 : 0;
  });
  Finish(wxID_OK);
}
