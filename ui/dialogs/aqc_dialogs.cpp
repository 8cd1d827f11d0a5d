// The AQC-ALE order dialogs. See aqc_dialogs.h.
#include "ui/dialogs/aqc_dialogs.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ale/aqc_requests.h"
#include "ale/aqc_words.h"
#include "ale/call_placement.h"
#include "ale/qamd_codec.h"
#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "ui/app/wx_text.h"
#include "ui/dialogs/channel_dialogs.h"

namespace {

wxComboBox* NewPickList(wxWindow* parent, const std::vector<std::string>& names) {
  wxComboBox* list = NewNameList(parent, names);
  list->SetWindowStyleFlag(list->GetWindowStyleFlag() | wxCB_READONLY);
  return list;
}

}  // namespace

// ---- OK-only orders ----

AqcConfirmDialog::AqcConfirmDialog(wxWindow* parent, Kind kind)
    : AleDialog(parent, kind == kOperatorAck ? "Operator ACK Confirm" : "Terminate Own Address"), kind_(kind) {
  FinishQuestion(kind == kOperatorAck ? "Send an operator ACK to the station now called?"
                                      : "End the link (a link terminate to ?@?) and go back to scanning?");
}

void AqcConfirmDialog::OnOk() {
  if (kind_ == kOperatorAck)
    SendOperatorAck();
  else
    SendInlinkTerminate();
  Finish(wxID_OK);
}

// ---- One linked station ----

AqcLinkedStationDialog::AqcLinkedStationDialog(wxWindow* parent, Kind kind)
    : AleDialog(parent, kind == kAckRequest ? "Operator ACK Request" : "Terminate Other Address"), kind_(kind) {
  std::vector<std::string> linked;
  for (int i = 0; i < kMaxLinkedStations; ++i)
    if (const char* name = LinkedStationName(i); name && name[0]) linked.emplace_back(name);
  // A whole address: one cut to fewer characters would name another station.
  list_ = NewNameList(this, linked);
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(list_, 0, wxALL, 6);
  FinishLayout(col);
}

void AqcLinkedStationDialog::OnOk() {
  const std::string address = TextOf(list_, kAddressChars);
  if (kind_ == kAckRequest)
    SendOperatorAckRequest(address.c_str());  // nothing for an empty one
  else
    SendDirectedLinkTerminate(address.c_str());
  Finish(wxID_OK);
}

// ---- Address-list orders ----

AqcListOrderDialog::AqcListOrderDialog(wxWindow* parent, const char* caption)
    : AleDialog(parent, caption), slots_(kMaxAqcRequestAddresses) {
  const std::vector<std::string> book = OtherAddressNamesInUse();
  add_ = NewPickList(this, book);
  delete_ = NewPickList(this, book);
  add_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { AddAddress(FromLatin1(add_->GetValue())); });
  delete_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { DeleteAddress(FromLatin1(delete_->GetValue())); });
  list_text_ = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(420, 40),
                                wxST_NO_AUTORESIZE | wxBORDER_SUNKEN);
  ack_ = new wxCheckBox(this, wxID_ANY, "Ack This");
}

void AqcListOrderDialog::FinishOrderLayout(wxSizer* content) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(content, 0, wxEXPAND);
  auto* lists = new wxFlexGridSizer(2, 4, 8);
  lists->Add(new wxStaticText(this, wxID_ANY, "Add Address"), 0, wxALIGN_CENTER_VERTICAL);
  lists->Add(add_);
  lists->Add(new wxStaticText(this, wxID_ANY, "Delete Address"), 0, wxALIGN_CENTER_VERTICAL);
  lists->Add(delete_);
  col->Add(lists, 0, wxALL, 4);
  col->Add(list_text_, 0, wxEXPAND | wxALL, 4);
  col->Add(ack_, 0, wxALL, 4);
  FinishLayout(col);
}

void AqcListOrderDialog::AddAddress(const std::string& name) {
  if (name.empty()) return;
  // The same name may go in twice; a full list takes nothing more.
  for (std::string& s : slots_)
    if (s.empty()) {
      s = name.substr(0, kAddressChars);
      break;
    }
  ShowList();
}

void AqcListOrderDialog::DeleteAddress(const std::string& name) {
  for (std::string& s : slots_)
    if (s == name) s.clear();
  ShowList();
}

void AqcListOrderDialog::ShowList() {
  std::string text;
  for (const std::string& s : slots_)
    if (!s.empty()) text += " " + s;
  list_text_->SetLabel(Latin1(text));
}

std::vector<std::string> AqcListOrderDialog::Addresses() const {
  std::vector<std::string> used;
  for (const std::string& s : slots_)
    if (!s.empty()) used.push_back(s);
  if (used.empty()) used.emplace_back("?@?");
  return used;
}

// ---- Quick AMD ----

QuickAmdDialog::QuickAmdDialog(wxWindow* parent) : AqcListOrderDialog(parent, "Quick AMD Message") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  bool raw_codes[3] = {false, false, false};
  for (int d = 0; d < 3; ++d) {
    wxArrayString items;
    const uint32_t first = d == 0 ? 2 : 96;
    const uint32_t last = d == 0 ? 31 : 127;
    for (uint32_t code = first; code <= last; ++code) {
      int token_class = 0;
      int dictionary = d;
      const char* text = DecodeQamdCode(code, &token_class, &dictionary);
      if (d > 0) {
        const char* line = GetQamdDictionaryLine(d, static_cast<int>(code - first));
        if (!line || !line[0]) raw_codes[d] = true;
      }
      if (text && text[0])
        items.Add(Latin1(text));
      else
        items.Add(wxString::Format("{%d.%u}", d, code));
    }
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::Format("Dictionary %d", d));
    dictionaries_[d] = new wxListBox(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(150, 180), items,
                                     wxLB_SINGLE);
    dictionaries_[d]->Bind(wxEVT_LISTBOX_DCLICK, [this, d](wxCommandEvent& e) { PickWord(d, e.GetSelection()); });
    box->Add(dictionaries_[d], 1, wxEXPAND | wxALL, 2);
    row->Add(box, 0, wxALL, 2);
  }
  col->Add(row);
  // A dictionary file that is missing or short leaves codes without words:
  // the operator is told which file to put in the station folder.
  wxString missing;
  for (int d = 1; d < 3; ++d)
    if (raw_codes[d]) missing += wxString::Format("%sdict%d.txt", missing.empty() ? "" : " and ", d);
  if (!missing.empty())
    col->Add(new wxStaticText(this, wxID_ANY,
                              "{dictionary.code}: no word for that code; " + missing +
                                  " in the station folder give the words (32 lines each)."),
             0, wxALL, 4);
  preview_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(460, -1));
  // Keys never reach the box: they change the coded text, which it shows.
  preview_->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
    const int c = e.GetKeyCode();
    if (c == WXK_TAB) {
      e.Skip();
      return;
    }
    TypeChar(c);
  });
  col->Add(preview_, 0, wxEXPAND | wxALL, 4);
  auto* undo = new wxButton(this, wxID_ANY, "Undo");
  undo->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Undo(); });
  col->Add(undo, 0, wxALL, 4);
  FinishOrderLayout(col);
}

void QuickAmdDialog::Append(uint8_t first, uint8_t second) {
  // One section carries at most this many codes; more would be lost on the
  // air, so an addition that does not fit is not taken.
  if (codes_.size() + 2 > kQuickAmdMaxCodes) {
    wxBell();
    return;
  }
  codes_.push_back(first);
  codes_.push_back(second);
  ShowPreview();
}

void QuickAmdDialog::PickWord(int dictionary, int item) {
  if (item < 0 || item >= static_cast<int>(dictionaries_[dictionary]->GetCount())) return;
  const auto i = static_cast<uint8_t>(item);
  if (dictionary == 0)
    Append(static_cast<uint8_t>(i + 2), 0x80);
  else
    Append(dictionary == 1 ? 0x80 : 0x81, static_cast<uint8_t>(0xE0 + i));
}

void QuickAmdDialog::TypeChar(int c) {
  if (c == WXK_BACK) {
    Undo();
    return;
  }
  if (c < 0 || c > 0x7F) return;
  const int upper = std::toupper(c);
  if (IsAleChar(upper)) Append(static_cast<uint8_t>(upper), 0x80);
}

void QuickAmdDialog::Undo() {
  if (!codes_.empty()) codes_.pop_back();
  ShowPreview();
}

void QuickAmdDialog::ShowPreview() {
  std::vector<char> text(kQamdDecodedMax);
  DecodeQamdText(codes_.data(), text.data(), static_cast<int>(codes_.size()));
  preview_->ChangeValue(Latin1(text.data()));
  preview_->SetInsertionPointEnd();
}

void QuickAmdDialog::OnOk() {
  if (!codes_.empty()) {
    AqcSlotRequest list{};
    Address(list);
    SetQamdMode(1);
    SetAqcInlinkFlag(1);
    SendQuickAmd(list.addresses, list.count, codes_.data(), static_cast<int>(codes_.size()), list.ack);
  }
  Finish(wxID_OK);
}

// ---- Meet Me ----

MeetMeDialog::MeetMeDialog(wxWindow* parent) : AqcListOrderDialog(parent, "Meet Me") {
  // Both start at 0, outside the range, so that both must be filled in.
  fields_ = {NumberField("RX Frequency (Hz)", &rx_, 1000000, 30000000),
             NumberField("TX Frequency (Hz)", &tx_, 1000000, 30000000), CheckField("LSB", &rx_lsb_),
             CheckField("LSB", &tx_lsb_)};
  // Each "LSB" beside its frequency.
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  for (size_t i = 0; i < 2; ++i) {
    std::vector<FormField> pair = {fields_[i], fields_[i + 2]};
    std::vector<wxWindow*> made;
    grid->Add(BuildForm(this, pair, &made));
    controls_.resize(4);
    controls_[i] = made[0];
    controls_[i + 2] = made[1];
  }
  FinishOrderLayout(grid);
  TransferDataToWindow();
}

void MeetMeDialog::OnOk() {
  if (!ReadForm(fields_, controls_)) return;
  AqcFrequencyRequest r{};
  Address(r);
  r.channel = 0;
  r.rx_mode = rx_lsb_ ? 0 : 1;
  r.tx_mode = tx_lsb_ ? 0 : 1;
  r.rx_frequency = static_cast<uint32_t>(rx_);
  r.tx_frequency = static_cast<uint32_t>(tx_);
  SendAqcFrequencyCommand(r);
  Finish(wxID_OK);
}

// ---- Channel Definition ----

ChannelDefinitionDialog::ChannelDefinitionDialog(wxWindow* parent)
    : AqcListOrderDialog(parent, "Channel Definition") {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Channel"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  channel_ = NewChannelList(this, ChannelPickLines());
  row->Add(channel_, 0, wxALL, 4);
  FinishOrderLayout(row);
}

void ChannelDefinitionDialog::OnOk() {
  // No channel chosen is channel 0: the temporary channel, which this
  // station takes as well.
  const int n = ChannelNumberOf(FromLatin1(channel_->GetValue()));
  if (const ChannelRecord* c = GetChannelRecord(n)) {
    AqcFrequencyRequest r{};
    Address(r);
    r.channel = static_cast<uint32_t>(n);
    r.rx_mode = c->rx_mode;
    r.tx_mode = c->tx_mode;
    r.rx_frequency = c->rx_frequency;
    r.tx_frequency = c->tx_frequency;
    SendAqcFrequencyCommand(r);
  }
  Finish(wxID_OK);
}

// ---- Slot Assignment ----

SlotAssignmentDialog::SlotAssignmentDialog(wxWindow* parent) : AqcListOrderDialog(parent, "Slot Assignment") {
  // What the slot word holds: a larger number would go out cut to its bits.
  fields_ = {NumberField("Slot Number", &slot_, 0, 31), NumberField("Slot Width (TW)", &width_, 0, 2047)};
  FinishOrderLayout(BuildForm(this, fields_, &controls_));
  TransferDataToWindow();
}

void SlotAssignmentDialog::OnOk() {
  if (!ReadForm(fields_, controls_)) return;
  AqcSlotRequest r{};
  Address(r);
  r.slot = static_cast<uint32_t>(slot_);
  r.width = static_cast<uint32_t>(width_);
  SendAqcSlotAssignment(r);
  Finish(wxID_OK);
}
