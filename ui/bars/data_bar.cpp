// The message entry bar. See bars.h.
#include <wx/sizer.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "ale/call_placement.h"
#include "core/event_ids.h"
#include "ale/frame_composition.h"
#include "ale/rx_frame_handler.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/event_queue.h"
#include "core/mmi/command_interpreter.h"
#include "core/mmi/command_path.h"
#include "ale/special_calls.h"
#include "core/timer_service.h"
#include "core/worker_call.h"
#include "ui/app/capitals.h"
#include "ui/app/wx_text.h"
#include "ui/bars/bars.h"

namespace {

constexpr size_t kAddressChars = 15;
constexpr size_t kAmdChars = 90;
constexpr size_t kDataChars = 1023;

// A DTM or DBM text for the worker thread (subtype 0 ARQ, 1 broadcast, both
// in the 7-bit text form). 1 when queued.
int PostDataText(uint32_t type, bool arq, const std::string& text) {
  EventRecord* r = NewEventRecord(text.size());
  if (!r) return 0;
  r->type = type;
  r->subtype = arq ? 0 : 1;
  r->length = static_cast<uint32_t>(text.size());
  std::memcpy(r->data, text.data(), text.size());
  r->data[text.size()] = 0;
  return PostEvent(r);
}

}  // namespace

DataBar::DataBar(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  auto* rows = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticText(this, wxID_ANY, "ADDRESS"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  address_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(150, -1));
  address_->SetMaxLength(kAddressChars);
  ForceCapitals(address_);
  top->Add(address_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  amd_ = new wxRadioButton(this, wxID_ANY, "AMD", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  dtm_ = new wxRadioButton(this, wxID_ANY, "DTM");
  dbm_ = new wxRadioButton(this, wxID_ANY, "DBM");
  fs1052_ = new wxRadioButton(this, wxID_ANY, "FS1052");
  for (wxRadioButton* b : {amd_, dtm_, dbm_, fs1052_}) top->Add(b, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  arq_ = new wxCheckBox(this, wxID_ANY, "ARQ");
  top->Add(arq_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  reset_ = new wxButton(this, wxID_ANY, "RESET");
  send_ = new wxButton(this, wxID_ANY, "SEND DATA");
  top->Add(reset_, 0, wxALL, 3);
  top->Add(send_, 0, wxALL, 3);
  mmi_ = new wxCheckBox(this, wxID_ANY, "MMI");
  top->Add(mmi_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->Add(new wxStaticText(this, wxID_ANY, "TEXT"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  text_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  text_->SetMaxLength(kDataChars);
  bottom->Add(text_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  gpr_ = new wxButton(this, wxID_ANY, "SEND RPT");
  bottom->Add(gpr_, 0, wxALL, 3);
  rows->Add(top, 0, wxEXPAND);
  rows->Add(bottom, 0, wxEXPAND);
  SetSizer(rows);

  reset_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetModem(); });
  send_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendData(); });
  gpr_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendGprOrCommand(); });
  // Enter in the text box does what the third button says.
  text_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    if (mmi_->GetValue()) SendGprOrCommand();
  });
  fs1052_->Bind(wxEVT_UPDATE_UI, &DataBar::OnUpdateUi, this);
  gpr_->Bind(wxEVT_UPDATE_UI, &DataBar::OnUpdateUi, this);
}

void DataBar::InitButtons() {
  arq_->SetValue(false);
  amd_->SetValue(true);
}

void DataBar::EnableBar(int flag) { Enable(flag == 1); }

void DataBar::OnUpdateUi(wxUpdateUIEvent& event) {
  if (event.GetEventObject() == fs1052_) {
    event.Enable(GetModemEnableMode() != 0);
  } else {
    event.SetText(mmi_->GetValue() ? "COMMAND" : "SEND RPT");
  }
}

std::string DataBar::ReadText(wxTextCtrl* box, size_t limit) const {
  std::string s = FromLatin1(box->GetValue());
  if (s.size() > limit) s.resize(limit);
  return s;
}

void DataBar::SendData() {
  const std::string address = ReadText(address_, kAddressChars);
  RunOnWorker([] { SetFrameEndTis(); });  // the link's ending is the worker's
  if (address.empty()) return;
  int echo = 1;
  std::string text;
  if (amd_->GetValue()) {
    text = ReadText(text_, kAmdChars);
    if (text.empty()) return;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    echo = CallAddressWhileLinked(address.c_str(), text.c_str());
  } else {
    text = ReadText(text_, kDataChars);
    if (text.empty()) return;
    SetDataMessageAddress(address.c_str());
    text += '\n';
    const bool arq = arq_->GetValue();
    // A text that could not be queued stays in the box (the queue has
    // printed why), so nothing typed is lost.
    if (dtm_->GetValue()) {
      if (SevenBitTextRefused("DTM", text) || PostDataText(kEventDtmText, arq, text) != 1) return;
    } else if (dbm_->GetValue()) {
      if (SevenBitTextRefused("DBM", text) || PostDataText(kEventDbmText, arq, text) != 1) return;
    } else if (SendDataLinkText(address.c_str(), arq ? 1 : 0, text.data(), text.size()) == 0) {
      return;
    }
  }
  SetClearAfterSend(0);
  if (echo == 1) DisplayPrintAux("[%s]>>[%s]%s\n", TimeStamp(), address.c_str(), text.c_str());
  text_->Clear();
}

void DataBar::ResetModem() { ResetAleModem(); }

void DataBar::SendGprOrCommand() {
  if (mmi_->GetValue()) {
    std::string line = ReadText(text_, kAmdChars);
    ClearConsole();
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    // As every command source does: the line runs where the tables live.
    RunOrderedCommandLine(buf.data());
    text_->Clear();
    return;
  }
  TimerService::StartOneShot(EV_INITIATE_LINKED_REPORT, 100);
}
