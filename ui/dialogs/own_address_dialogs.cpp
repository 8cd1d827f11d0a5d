// Own-address and linking-protection key dialogs. See own_address_dialogs.h.
#include "ui/dialogs/own_address_dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "core/display/event_lines.h"
#include "core/worker_call.h"
#include "ui/app/capitals.h"
#include "ui/app/wx_text.h"

namespace {

constexpr int kOwnSlots = 20;


int OwnSlotOf(const std::string& name) {
  return ReadOnWorker<int>([&] {
    const OwnAddressRecord* r = FindOwnAddress(name.c_str());
    return r ? int(r->index) : -1;
  });
}

// A new own address must be one the station can be called by.
bool CheckNewAddress(AleDialog* d, const std::string& name) {
  if (IsValidAddress(name.c_str())) return true;
  d->Warn("Invalid Address " + name +
          ": use 1 to 15 characters A-Z, 0-9, @ and ?");
  return false;
}

// Adds a new own address after checking it; false (with the warning shown)
// when it is not one the station can be called by.
bool AddCheckedOwnAddress(AleDialog* d, const std::string& name) {
  if (!CheckNewAddress(d, name)) return false;
  OwnAddressRecord rec{};
  std::strncpy(rec.name, name.c_str(), kAddressChars);
  RunOnWorker([&] { AddOwnAddress(&rec); });
  return true;
}

bool IsHexDigits(const std::string& s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

OwnAddressDialog::OwnAddressDialog(wxWindow* parent) : AleDialog(parent, "Own Address") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* prompt = new wxStaticText(
      this, wxID_ANY,
      "Please enter your Callsign (Max15 characters). Varnel must have a default Callsign "
      "(Address). If you are using this program for monitoring you still need to enter an "
      "Address.");
  prompt->Wrap(320);
  col->Add(prompt, 0, wxALL, 4);
  box_ = NewAddressBox(this);
  col->Add(box_, 0, wxALL | wxALIGN_CENTER, 6);
  FinishLayout(col, false);
  // The station cannot go on without an own address: no way out but OK.
  Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) { e.Veto(); });
  SetEscapeId(wxID_NONE);
  box_->SetFocus();
}

void OwnAddressDialog::OnOk() {
  const std::string name = TextOf(box_, kAddressChars);
  if (name.empty() || !AddCheckedOwnAddress(this, name)) return;
  Finish(wxID_OK);
}

AddOwnAddressDialog::AddOwnAddressDialog(wxWindow* parent) : AleDialog(parent, "Add Own Address") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  box_ = NewAddressBox(this);
  col->Add(box_, 0, wxALL, 4);
  FinishLayout(col);
}

void AddOwnAddressDialog::OnOk() {
  const std::string name = TextOf(box_, kAddressChars);
  if (!name.empty() && !AddCheckedOwnAddress(this, name)) return;
  Finish(wxID_OK);
}

DeleteOwnAddressDialog::DeleteOwnAddressDialog(wxWindow* parent)
    : NamePickDialog(parent, "Delete Own Address", OwnAddressNamesInUse()) {}

void DeleteOwnAddressDialog::OnOk() {
  const std::string name = Chosen();
  RunOnWorker([&] {
    const OwnAddressRecord* r = FindOwnAddress(name.c_str());
    if (r == nullptr) return;
    const int slot = r->index;
    if (IsOwnAddressInUse(slot))
      WarnOwnAddressInUse();
    else
      DeleteOwnAddress(slot);
  });
  Finish(wxID_OK);
}


ModifyOwnAddressDialog::ModifyOwnAddressDialog(wxWindow* parent, const std::string& address)
    : AleDialog(parent, "Modify Own Address"), address_(address) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Address"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
  box_ = NewAddressBox(this, address);
  row->Add(box_, 0, wxALL, 4);
  FinishLayout(row);
}

void ModifyOwnAddressDialog::OnOk() {
  const std::string name = TextOf(box_, kAddressChars);
  const int slot = OwnSlotOf(address_);
  if (slot >= 0 && name != address_) {
    if (!CheckNewAddress(this, name)) return;
    // Two own addresses of one name could never be told apart again.
    if (OwnSlotOf(name) >= 0) {
      Warn("Own Address " + name + " already exists");
      return;
    }
    RunOnWorker([&] { SetOwnAddressAt(name.c_str(), slot); });
  }
  Finish(wxID_OK);
}

void RunModifyOwnAddress(wxWindow* parent) {
  RunSelectThenEdit<ModifyOwnAddressDialog>(parent, OwnAddressNamesInUse());
}

std::string OwnAddressListing() {
  return ReadOnWorker<std::string>([] {
    return SlotListing(kOwnSlots, [](int i) {
      const OwnAddressRecord* r = GetOwnAddressRecord(i);
      return (r && r->used) ? NameOf(r->name) : std::string();
    });
  });
}

OwnAddressesDialog::OwnAddressesDialog(wxWindow* parent) : AleDialog(parent, "Own Addresses ") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  text_ = NewListingBox(this, OwnAddressListing(), 8);
  col->Add(text_, 1, wxEXPAND | wxALL, 4);
  FinishLayout(col, false);
}

std::string OwnAddressesDialog::Listing() const { return FromLatin1(text_->GetValue()); }

LinkingProtectionKeysDialog::LinkingProtectionKeysDialog(wxWindow* parent)
    : AleDialog(parent, "Linking Protection Keys") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(new wxStaticText(this, wxID_ANY, "ALL KEYS 14 DIGITS LONG"), 0, wxALIGN_CENTER);
  col->Add(new wxStaticText(this, wxID_ANY, "(56 BITS)"), 0, wxALIGN_CENTER | wxBOTTOM, 6);
  // Copies of the keys, taken where the tables live.
  std::array<LpKeyRecord, kKeys> keys{};
  RunOnWorker([&] {
    const LpKeyRecord* stored = GetLpKeyTable();
    for (int i = 0; i < kKeys; ++i) keys[i] = stored[i];
  });
  for (int i = 0; i < kKeys; ++i) {
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString::Format("KEY %d", i));
    wxWindow* box_parent = group->GetStaticBox();
    boxes_[i] = NewKeyBox(box_parent, "", kKeyChars);
    ForceCapitals(boxes_[i]);
    group->Add(boxes_[i], 0, wxALL, 3);
    for (int level = 0; level < 3; ++level) {
      levels_[i][level] = new wxCheckBox(box_parent, wxID_ANY, wxString::Format("AL%d", level));
      group->Add(levels_[i][level], 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    }
    levels_[i][2]->Disable();
    const LpKeyRecord& k = keys[i];
    if (k.valid == 1) {
      boxes_[i]->ChangeValue(kStoredKey);
      for (int level = 0; level < 3; ++level) levels_[i][level]->SetValue((k.levels >> level) & 1);
    } else {
      levels_[i][0]->SetValue(true);
    }
    col->Add(group, 0, wxEXPAND | wxALL, 3);
  }
  FinishLayout(col);
}

void LinkingProtectionKeysDialog::OnOk() {
  // Every box is checked before anything is stored.
  std::array<std::string, kKeys> texts;
  for (int i = 0; i < kKeys; ++i) {
    texts[i] = TextOf(boxes_[i], kKeyChars);
    // An empty box switches the key off; a key cut short (a digit lost in
    // typing) is refused rather than switching it off unsaid.
    const bool whole = texts[i].size() == static_cast<size_t>(kKeyChars);
    if ((whole && texts[i] != kStoredKey && !IsHexDigits(texts[i])) || (!whole && !texts[i].empty())) {
      Warn(wxString::Format("KEY %d: enter 14 hexadecimal digits (0-9, A-F), or leave the box empty to switch "
                            "the key off",
                            i)
               .ToStdString());
      FocusRefused(boxes_[i]);
      return;
    }
  }
  std::array<uint32_t, kKeys> levels{};
  for (int i = 0; i < kKeys; ++i)
    for (int level = 0; level < 3; ++level)
      if (levels_[i][level]->GetValue()) levels[i] |= 1u << level;
  RunOnWorker([&] {
    const LpKeyRecord* keys = GetLpKeyTable();
    for (int i = 0; i < kKeys; ++i) {
      if (texts[i].size() != static_cast<size_t>(kKeyChars)) {
        ClearLpKey(i);  // the stored value and its levels stay
      } else if (texts[i] == kStoredKey) {
        if (keys[i].valid != 1) continue;
        const uint64_t key = (uint64_t{keys[i].key_high} << 32) | keys[i].key_low;
        SetLpKey(i, key, levels[i]);
      } else {
        SetLpKey(i, std::strtoull(texts[i].c_str(), nullptr, 16), levels[i]);
      }
    }
  });
  Finish(wxID_OK);
}
