// Other-address and net dialogs. See address_dialogs.h.
#include "ui/dialogs/address_dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ale/lqa_channel_choice.h"
#include "core/ale_utils.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "core/worker_call.h"
#include "ui/app/capitals.h"
#include "ui/app/wx_text.h"

namespace {

constexpr uint32_t kDefaultTwr = 2048;
constexpr uint32_t kDefaultTt = 1045;

int OtherSlotOf(const OtherAddressRecord* r) {
  return r ? static_cast<int>(r - GetOtherAddressRecord(0)) : -1;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// The SINAD or multipath field of the LQA cell: "%d " cut to two, or "- ".
std::string CodeField(uint32_t v, uint32_t none) { return v == none ? "- " : Format("%d ", int(v)).substr(0, 2); }

std::vector<std::string> BookNames() {
  std::vector<std::string> names = OwnAddressNamesInUse();
  for (const std::string& n : OtherAddressNamesInUse()) names.push_back(n);
  return names;
}

}  // namespace

OtherAddressEditorDialog::OtherAddressEditorDialog(wxWindow* parent, const std::string& address)
    : AleDialog(parent, address.empty() ? "Add Other Address" : "Modify Other Address"),
      address_(address) {
  const unsigned long max_ms = address.empty() ? 10000 : 30000;
  fields_ = {TextField("Address", &name_, kAddressChars), NumberField("TT (ms)", &tt_, 0, max_ms),
             NumberField("TWR (ms)", &twr_, 0, max_ms)};
  wxSizer* form = BuildForm(this, fields_, &controls_);
  ForceCapitals(static_cast<wxTextCtrl*>(controls_[0]));
  FinishLayout(form);
  OtherAddressRecord copy{};
  const bool found = !address.empty() && ReadOnWorker<bool>([&] {
    const OtherAddressRecord* r = FindOtherAddress(address.c_str());
    if (r) copy = *r;
    return r != nullptr;
  });
  if (found) {
    name_ = Latin1(NameOf(copy.name));
    tt_ = copy.tt;
    twr_ = copy.twr;
    TransferDataToWindow();
  } else if (address.empty()) {
    TransferDataToWindow();
  }
}

void OtherAddressEditorDialog::OnOk() {
  auto stored = [](const std::string& name) {
    return ReadOnWorker<bool>([&] { return FindOtherAddress(name.c_str()) != nullptr; });
  };
  if (!address_.empty() && !stored(address_)) return;  // Cancel closes
  if (!ReadForm(fields_, controls_)) return;
  const std::string name = FromLatin1(name_);
  if (address_.empty()) {
    if (!name.empty()) {
      if (!IsValidAddress(name.c_str())) {
        Warn("Invalid Address " + name + ": use 1 to 15 characters A-Z, 0-9, @ and ?");
        return;
      }
      const auto twr = static_cast<uint32_t>(twr_), tt = static_cast<uint32_t>(tt_);
      // The book takes 0 as its default time: the operator is told what
      // was stored.
      std::string replaced;
      RunOnWorker([&] {
        const OtherAddressRecord* r = AddOtherAddress(name.c_str(), 0, twr, tt);
        if (!r) return;
        replaced = StoredAsNotice(fields_[1].label, tt, r->tt) + StoredAsNotice(fields_[2].label, twr, r->twr);
      });
      if (!replaced.empty()) Warn(replaced);
    }
    Finish(wxID_OK);
    return;
  }
  if (name != address_) {
    if (!IsValidAddress(name.c_str())) {
      Warn("Invalid Address " + name + ": use 1 to 15 characters A-Z, 0-9, @ and ?");
      return;
    }
    if (stored(name)) {
      Warn("Other Address " + name + " already exists");
      return;
    }
  }
  const auto twr = static_cast<uint32_t>(twr_), tt = static_cast<uint32_t>(tt_);
  RunOnWorker([&] {
    OtherAddressRecord* r = FindOtherAddress(address_.c_str());
    if (r == nullptr) return;  // deleted meanwhile: nothing to modify
    DatabaseLock lock;
    std::memset(r->name, 0, sizeof r->name);
    std::memcpy(r->name, name.data(), name.size());
    r->tt = tt;
    r->twr = twr;
  });
  Finish(wxID_OK);
}


DeleteOtherAddressDialog::DeleteOtherAddressDialog(wxWindow* parent)
    : NamePickDialog(parent, "Delete Other Address", OtherAddressNamesInUse(), false) {}

void DeleteOtherAddressDialog::OnOk() {
  const std::string name = Chosen();
  RunOnWorker([&] {
    const int slot = OtherSlotOf(FindOtherAddress(name.c_str()));
    if (slot < 0) return;
    if (IsOtherAddressInUse(slot))
      WarnOtherAddressInUse();
    else
      DeleteOtherAddress(slot);
  });
  Finish(wxID_OK);
}

ResetDynamicAddressesDialog::ResetDynamicAddressesDialog(wxWindow* parent)
    : AleDialog(parent, "Reset Dynamic Other Addresses") {
  FinishQuestion("Remove every other address added from what was heard? The addresses you added stay.");
}

void ResetDynamicAddressesDialog::OnOk() {
  RunOnWorker([] { ResetDynamicOtherAddresses(); });
  Finish(wxID_OK);
}

namespace {
std::string AddressInformationReportHere(const std::string& address, int channel) {
  const char* kEnd = "\r\n";
  if (address.empty()) {
    std::string listing = SlotListing(kOtherAddressSlots, [](int i) {
      const OtherAddressRecord* r = GetOtherAddressRecord(i);
      return (r && r->used) ? NameOf(r->name) : std::string();
    });
    std::string out;
    for (char c : listing) {
      if (c == '\n') out += kEnd;
      else out += c;
    }
    return out;
  }
  const OtherAddressRecord* r = FindOtherAddress(address.c_str());
  if (!r) return "";
  const std::string rule(53, '-');
  std::string out = std::string("ID OTHER ADDRESS   TYPE TWR(ms) TT(ms)  DD:HH:MM  CH") + kEnd +
                    "-- --------------- ---- ------- ------- --------  --" + kEnd;
  out += Format("%.2d ", OtherSlotOf(r)) + Format("%-15s ", NameOf(r->name).c_str()) +
         Format("%s ", r->dynamic == 1 ? "  D " : "  S ") + Format("%-7d ", int(r->twr)) +
         Format("%-7d ", int(r->tt)) + Format("%s  ", FormatAge(r->heard_age)) +
         Format("%.2d", int(r->last_channel)) + kEnd;
  out += rule + kEnd + "     0    1    2    3    4    5    6    7    8    9  " + kEnd + rule + kEnd;
  for (int row = 0; row < 10; ++row) {
    std::string cells;
    for (int c = 0; c < 10; ++c) {
      const int n = 10 * row + c;
      if (!IsChannelInUse(n))
        cells += "  A  ";
      else if (!IsChannelInCurrentGroup(n))
        cells += "  N  ";
      else
        cells += std::string(" ") + FormatLqaScore(int(LqaSinad(r->lqa[n].measured))) + "  ";
    }
    out += Format("%d  %s ", row, cells.c_str()) + kEnd;
  }
  out += rule + kEnd;
  const std::string name = NameOf(r->name);
  const char* names[1] = {name.c_str()};
  CallChannelEntry ranked[kCallChannelListSize];
  int count = 0;
  if (RankChannelsForStations(names, 1, ranked, &count) == 0 && count > 0) {
    out += std::string("Channel Rankings") + kEnd + "----------------" + kEnd;
    for (int i = 0; i < count; ++i) {
      out += Format("%.2d ", int(ranked[i].channel));
      if (i % 20 == 19) out += kEnd;
    }
    out += kEnd;
  }
  if (IsChannelInCurrentGroup(channel)) {
    const LqaEntry& e = r->lqa[channel];
    auto cell = [&](const char* who, uint32_t w, int32_t age) {
      return Format("%s%.2s       %.2s     %.2s    %s", who, FormatLqaCode(int(LqaBer(w))),
                    CodeField(LqaSinad(w), 49).c_str(), CodeField(LqaMultipath(w), 7).c_str(),
                    FormatAge(age)) + kEnd;
    };
    out += std::string(kEnd) + "LQA Cell for Channel " + std::to_string(channel) + kEnd + kEnd +
           "        BER    SINAD    MP    AGE" + kEnd + cell("OWN     ", e.reported, e.reported_age) +
           cell("OTHER   ", e.measured, e.measured_age);
  }
  return out;
}
}  // namespace

std::string AddressInformationReport(const std::string& address, int channel) {
  // Rendered where the tables live.
  return ReadOnWorker<std::string>([&] { return AddressInformationReportHere(address, channel); });
}

AddressInformationDialog::AddressInformationDialog(wxWindow* parent, const std::string& report)
    : AleDialog(parent, "Address Information") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  text_ = NewListingBox(this, report, 24);
  col->Add(text_, 1, wxEXPAND | wxALL, 4);
  FinishLayout(col, false);
}

NetEditorDialog::NetEditorDialog(wxWindow* parent, Mode mode, int net)
    : AleDialog(parent, mode == kAdd ? "Add Net Address"
                        : mode == kModify ? "Modify Net Address" : "List Net Address"),
      mode_(mode),
      net_(net) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticText(this, wxID_ANY, "NET ADDRESS"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
  name_ = NewAddressBox(this);
  top->Add(name_, 0, wxALL, 4);
  col->Add(top);
  auto* grid = new wxFlexGridSizer(4, 2, 8);
  const std::vector<std::string> book = BookNames();
  for (int k = 1; k <= kNetMembers; ++k) slots_[k - 1] = NewNameList(this, book);
  for (int row = 0; row < 10; ++row) {
    for (int k : {row + 1, row + 11}) {
      grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("Slot %d", k)), 0, wxALIGN_CENTER_VERTICAL);
      grid->Add(slots_[k - 1]);
    }
  }
  col->Add(grid, 0, wxALL, 4);
  FinishLayout(col, mode != kList);
  // The net's name and member names, copied where the tables live.
  std::vector<std::string> shown;
  RunOnWorker([&] {
    const NetRecord* r = net >= 0 ? GetNetRecord(net) : nullptr;
    if (!r) return;
    shown.push_back(NameOf(r->name));
    const int count = r->member_count <= kNetMembers ? r->member_count : kNetMembers;
    for (int j = 0; j < count; ++j) {
      std::string member;
      if (static_cast<uint32_t>(j) == r->own_slot_0) {
        const OwnAddressRecord* o = GetOwnAddressRecord(static_cast<int>(r->member[j]));
        if (o && o->used) member = NameOf(o->name);
      } else if (r->member[j] < static_cast<uint32_t>(kOtherAddressSlots)) {
        const OtherAddressRecord* o = GetOtherAddressRecord(static_cast<int>(r->member[j]));
        if (o && o->used) member = NameOf(o->name);
      }
      shown.push_back(member);
    }
  });
  if (!shown.empty()) {
    name_->ChangeValue(Latin1(shown[0]));
    for (size_t j = 1; j < shown.size(); ++j) slots_[j - 1]->SetValue(Latin1(shown[j]));
  }
  if (mode == kList) {
    name_->Disable();
    for (wxComboBox* s : slots_) s->Disable();
  }
}

void NetEditorDialog::OnOk() {
  if (mode_ == kList) {
    Finish(wxID_OK);
    return;
  }
  if (mode_ == kAdd) {
    std::vector<std::string> names;
    const std::string name = TextOf(name_, kAddressChars);
    if (!name.empty()) names.push_back(name);
    for (wxComboBox* s : slots_) {
      const std::string member = TextOf(s, kAddressChars);
      if (!member.empty()) names.push_back(member);
    }
    std::vector<const char*> list;
    for (const std::string& n : names) list.push_back(n.c_str());
    // DefineNet shows its own messages; the dialog stays open when it fails.
    if (ReadOnWorker<int>([&] { return DefineNet(list.data(), static_cast<int>(list.size())); }) == 1)
      Finish(wxID_OK);
    return;
  }
  std::vector<std::string> members(kNetMembers);
  for (int k = 0; k < kNetMembers; ++k) members[k] = TextOf(slots_[k], kAddressChars);
  bool stored = false;
  RunOnWorker([&] {
    const NetRecord* now = GetNetRecord(net_);
    if (!now) return;
    stored = true;
    NetRecord r = *now;
    r.member_count = 0;
    for (int k = 0; k < kNetMembers; ++k) {
      const std::string& member = members[k];
      if (member.empty()) continue;
      if (const OtherAddressRecord* o = FindOtherAddress(member.c_str())) {
        r.member[k] = static_cast<uint32_t>(OtherSlotOf(o));
        ++r.member_count;
      } else if (const OwnAddressRecord* own = FindOwnAddress(member.c_str())) {
        // The own address keeps its word at the own slot, which records it.
        r.own_address = own->index;
        r.member[k] = own->index;
        r.own_slot_0 = static_cast<uint32_t>(k);
        r.own_slot_1 = static_cast<uint32_t>(k + 1);
        ++r.member_count;
      }
    }
    ReplaceNetRecord(&r);
  });
  if (!stored) return;
  Finish(wxID_OK);
}

DeleteNetDialog::DeleteNetDialog(wxWindow* parent)
    : NamePickDialog(parent, "Delete Net Address", NetNamesInUse()) {}

void DeleteNetDialog::OnOk() {
  const std::string name = Chosen();
  RunOnWorker([&] {
    if (const NetRecord* r = FindNet(name.c_str())) DeleteNet(r->index);
  });
  Finish(wxID_OK);
}

void RunModifyOtherAddress(wxWindow* parent) {
  RunSelectThenEdit<OtherAddressEditorDialog>(parent, OtherAddressNamesInUse());
}

void RunListOtherAddresses(wxWindow* parent) {
  AleDialog list(parent, "List Other Addresses");
  // The form labels its own "Chan" box; the address row goes above it.
  unsigned long channel = 0;
  const std::vector<FormField> fields = {NumberField("Chan", &channel, 0, 99)};
  wxSizer* form = BuildForm(&list, fields);
  wxComboBox* names = NewNameList(&list, OtherAddressNamesInUse());
  form->Insert(0, new wxStaticText(&list, wxID_ANY, "Other Address"), 0, wxALIGN_CENTER_VERTICAL);
  form->Insert(1, names);
  list.FinishLayout(form);
  if (list.ShowModal() != wxID_OK) return;
  list.TransferDataFromWindow();
  const std::string address = TextOf(names, kAddressChars);
  if (!address.empty() && !ReadOnWorker<bool>([&] { return FindOtherAddress(address.c_str()) != nullptr; }))
    return;
  AddressInformationDialog info(parent, AddressInformationReport(address, static_cast<int>(channel)));
  info.ShowModal();
}

void RunSelectNet(wxWindow* parent, NetEditorDialog::Mode mode) {
  AleDialog select(parent, "Select Net Address");
  auto* col = new wxBoxSizer(wxVERTICAL);
  wxArrayString items;
  for (const std::string& n : NetNamesInUse()) items.Add(Latin1(n));
  auto* list = new wxListBox(&select, wxID_ANY, wxDefaultPosition, wxSize(200, 200), items, wxLB_SORT);
  col->Add(list, 1, wxEXPAND | wxALL, 4);
  select.FinishLayout(col, false);
  // A double click on a net opens its editor over the list; OK opens the
  // editor of the net chosen, once the list has closed.
  auto edit = [mode](wxWindow* over, const wxString& chosen) {
    const std::string name = FromLatin1(chosen);
    const int index = ReadOnWorker<int>([&] {
      const NetRecord* r = FindNet(name.c_str());
      return r ? int(r->index) : -1;
    });
    if (index < 0) return;
    NetEditorDialog editor(over, mode, index);
    editor.ShowModal();
  };
  list->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent& e) { edit(&select, e.GetString()); });
  if (select.ShowModal() != wxID_OK || list->GetSelection() == wxNOT_FOUND) return;
  edit(parent, list->GetStringSelection());
}
