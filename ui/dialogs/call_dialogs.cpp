// Call dialogs. See call_dialogs.h.
#include "ui/dialogs/call_dialogs.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>

#include "ale/call_placement.h"
#include "ale/frame_composition.h"
#include "ale/link_state_machine.h"
#include "core/database/ale_database.h"
#include "ale/special_calls.h"
#include "core/worker_call.h"
#include "radio/radio_keying.h"
#include "ui/app/wx_text.h"
#include "ui/dialogs/channel_dialogs.h"

namespace {

constexpr int kChannelChars = 50;

struct KindInfo {
  const char* caption;
  int addresses;       // address boxes
  bool net_list;       // the box offers nets, not stations
  bool channel;        // a channel list
  int selector;        // selector characters (0: none)
  bool ending;         // a TIS/TWS choice
  const char* amd_label;
};

const KindInfo kKinds[] = {
    {"Individual Call", 1, false, false, 0, true, "AMD"},
    {"Group Call", CallDialog::kGroupBoxes, false, false, 0, true, "AMD"},
    {"Net Call", 1, true, false, 0, true, "AMD"},
    {"Global Allcall", 0, false, true, 0, true, "AMD Text"},
    {"Global Anycall", 0, false, true, 0, false, "AMD"},
    {"Selective Allcall", 0, false, true, 1, true, "AMD"},
    {"Selective Anycall", 0, false, true, 2, false, "AMD"},
};


}  // namespace

std::vector<std::string> CallableChannelLines() {
  std::vector<std::string> lines;
  for (const std::string& line : ChannelPickLines()) {
    const ChannelRecord* c = GetChannelRecord(ChannelNumberOf(line));
    if (c && IsChannelCallable(c)) lines.push_back(line);
  }
  return lines;
}

CallDialog::CallDialog(wxWindow* parent, Kind kind) : AleDialog(parent, kKinds[kind].caption), kind_(kind) {
  const KindInfo& k = kKinds[kind];
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  const std::vector<std::string> names = k.net_list ? NetNamesInUse() : OtherAddressNamesInUse();
  // A group's many address boxes go two to a row, so the dialog fits a
  // small screen.
  auto* boxes = k.addresses > 1 ? new wxFlexGridSizer(4, 4, 8) : grid;
  for (int i = 0; i < k.addresses; ++i) {
    boxes->Add(new wxStaticText(this, wxID_ANY, k.addresses > 1 ? wxString::Format("Address %d", i + 1)
                                                                 : wxString(k.net_list ? "Net" : "Address")),
               0, wxALIGN_CENTER_VERTICAL);
    addresses_.push_back(NewNameList(this, names));
    boxes->Add(addresses_.back());
  }
  if (boxes != grid) col->Add(boxes, 0, wxBOTTOM, 8);
  col->Add(grid);
  if (k.channel) {
    grid->Add(new wxStaticText(this, wxID_ANY, "Channel"), 0, wxALIGN_CENTER_VERTICAL);
    channel_ = NewChannelList(this, CallableChannelLines());
    grid->Add(channel_);
  }
  if (k.selector) {
    grid->Add(new wxStaticText(this, wxID_ANY, "Address"), 0, wxALIGN_CENTER_VERTICAL);
    selector_ = NewAmdBox(this, k.selector, 60);
    grid->Add(selector_);
  }
  grid->Add(new wxStaticText(this, wxID_ANY, k.amd_label), 0, wxALIGN_CENTER_VERTICAL);
  amd_ = NewAmdBox(this, kAmdChars);
  grid->Add(amd_);
  if (k.ending) {
    grid->Add(new wxStaticText(this, wxID_ANY, "Termination"), 0, wxALIGN_CENTER_VERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    tis_ = new wxRadioButton(this, wxID_ANY, "TIS", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    tws_ = new wxRadioButton(this, wxID_ANY, "TWS");
    tis_->SetValue(true);
    row->Add(tis_, 0, wxRIGHT, 8);
    row->Add(tws_);
    grid->Add(row);
  }
  FinishLayout(col);
}

void CallDialog::SetEnding(bool tws) {
  if (tws)
    SetFrameEndTws();
  else
    SetFrameEndTis();
}

void CallDialog::OnOk() {
  const std::string amd = TextOf(amd_, kAmdChars);
  // Room for 20: the call may put a net's members in place of its name.
  std::vector<std::string> texts;
  for (wxComboBox* box : addresses_) texts.push_back(TextOf(box, kAddressChars));
  char* list[20] = {};
  const int channel = channel_ ? ChannelNumberOf(TextOf(channel_, kChannelChars)) : 0;
  const bool channel_given = channel_ && !TextOf(channel_, kChannelChars).empty();
  const std::string selector = selector_ ? TextOf(selector_, 2) : "";
  const bool tws = tws_ && tws_->GetValue();
  // The ending and the call together on the worker, which owns the address
  // book the call reads: no other call's ending comes between them.
  RunOnWorker([&] { Place(texts, list, channel, channel_given, selector, amd, tws); });
  Finish(wxID_OK);
}

void CallDialog::Place(std::vector<std::string>& texts, char** list, int channel, bool channel_given,
                       const std::string& selector, const std::string& amd, bool tws) {
  LinkStepGuard guard;  // no step between the check and the call
  switch (kind_) {
    // The ending goes with the call (a refused call leaves the ending of
    // the one under way alone).
    case kIndividual:
    case kNet:
      if (kind_ == kIndividual) SetDialogCallPlaced();
      list[0] = texts[0].data();
      PlaceCallWithEnding(list, 1, amd.c_str(), !tws);
      break;
    case kGroup: {
      int count = 0;
      for (std::string& t : texts)
        if (!t.empty()) list[count++] = t.data();
      if (count > 0) PlaceCallWithEnding(list, count, amd.c_str(), !tws);
      break;
    }
    case kGlobalAllcall:
      if (channel_given) {
        if (CanStartSpecialCall()) SetEnding(tws);
        StartGlobalAllcall(static_cast<uint32_t>(channel), amd.c_str());
      }
      break;
    case kGlobalAnycall:
      if (channel_given) StartGlobalAnycall(static_cast<uint32_t>(channel), amd.c_str());
      break;
    case kSelectiveAllcall:
      if (channel_given && !selector.empty()) {
        if (CanStartSpecialCall()) SetEnding(tws);
        StartSelectiveAllcall(static_cast<uint32_t>(channel), selector.c_str(), amd.c_str());
      }
      break;
    case kSelectiveAnycall:
      if (channel_given && !selector.empty()) {
        if (CanStartSpecialCall()) SetFrameEndTis();
        StartSelectiveAnycall(static_cast<uint32_t>(channel), selector.c_str(), amd.c_str());
      }
      break;
  }
}
