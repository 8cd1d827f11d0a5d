// Own addresses and the linking-protection keys: "Own Address" (asked at the
// first start), "Add Own Address", "Delete Own Address", "Select Address"
// then "Modify Own Address", "Own Addresses " and "Linking Protection
// Keys". They change the records through the database accessors only;
// ALE.DAT is written at the next save.
//
// Beyond the station's old dialogs: a new or changed own address must be a
// valid ALE address (1 to 15 of A-Z, 0-9, '@', '?') and, when changed, not
// another own address's name; keys are never shown (a stored key shows as
// asterisks, the box masks what is typed) and a key that is not 14
// hexadecimal digits is refused with nothing stored (an empty box switches
// the key off).
#pragma once
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <array>
#include <string>

#include "ui/dialogs/dialog_base.h"

class OwnAddressDialog : public AleDialog {
 public:
  explicit OwnAddressDialog(wxWindow* parent);
  wxTextCtrl* Box() { return box_; }
  void OnOk() override;

 private:
  wxTextCtrl* box_;
};

class AddOwnAddressDialog : public AleDialog {
 public:
  explicit AddOwnAddressDialog(wxWindow* parent);
  wxTextCtrl* Box() { return box_; }
  void OnOk() override;

 private:
  wxTextCtrl* box_;
};

class DeleteOwnAddressDialog : public NamePickDialog {
 public:
  explicit DeleteOwnAddressDialog(wxWindow* parent);
  void OnOk() override;
};

class ModifyOwnAddressDialog : public AleDialog {
 public:
  ModifyOwnAddressDialog(wxWindow* parent, const std::string& address);
  wxTextCtrl* Box() { return box_; }
  void OnOk() override;

 private:
  std::string address_;
  wxTextCtrl* box_;
};

class OwnAddressesDialog : public AleDialog {
 public:
  explicit OwnAddressesDialog(wxWindow* parent);
  std::string Listing() const;
  wxTextCtrl* Text() { return text_; }

 private:
  wxTextCtrl* text_;
};

// The listing of the 20 own-address slots, four to a line.
std::string OwnAddressListing();

class LinkingProtectionKeysDialog : public AleDialog {
 public:
  static constexpr int kKeys = 5;
  static constexpr int kKeyChars = 14;
  // What a stored key shows instead of its digits.
  static constexpr const char* kStoredKey = "**************";

  explicit LinkingProtectionKeysDialog(wxWindow* parent);
  wxTextCtrl* KeyBox(int i) { return boxes_[i]; }
  wxCheckBox* Level(int i, int level) { return levels_[i][level]; }
  void OnOk() override;

 private:
  std::array<wxTextCtrl*, kKeys> boxes_{};
  std::array<std::array<wxCheckBox*, 3>, kKeys> levels_{};
};

// Runs Addresses/Modify/Own: "Select Address", then "Modify Own Address".
void RunModifyOwnAddress(wxWindow* parent);
