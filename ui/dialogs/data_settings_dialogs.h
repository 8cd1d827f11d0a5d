// Data settings: "Data Transfer Encryption Key" (the 24-byte triple-DES
// key of file transfers, never shown), "Email Configuration", "FTP
// Configuration", "FS-1052 Options" and "MIL-STD 188-110 Options".
#pragma once
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "ui/dialogs/dialog_base.h"
#include "ui/dialogs/form.h"

class DataTransferKeyDialog : public AleDialog {
 public:
  static constexpr int kDigits = 48;
  explicit DataTransferKeyDialog(wxWindow* parent);
  void OnOk() override;
  wxTextCtrl* Key() { return key_; }

 private:
  wxTextCtrl* key_;
};

class EmailConfigurationDialog : public AleDialog {
 public:
  explicit EmailConfigurationDialog(wxWindow* parent);
  void OnOk() override;
  wxCheckBox* Enable() { return enable_; }
  wxCheckBox* Secure() { return secure_; }

 private:
  wxCheckBox* enable_;
  wxCheckBox* secure_;
};

class FtpConfigurationDialog : public AleDialog {
 public:
  explicit FtpConfigurationDialog(wxWindow* parent);
  void OnOk() override;
  wxCheckBox* Secure() { return secure_; }

 private:
  wxCheckBox* secure_;
};

class Modem110OptionsDialog : public AleDialog {
 public:
  explicit Modem110OptionsDialog(wxWindow* parent);
  void OnOk() override;
  wxRadioButton* Mode(int i) { return mode_[i]; }
  wxRadioButton* Enable(int i) { return enable_[i]; }
  wxButton* Rate() { return rate_; }
  // A "DATARATE" menu item: shown as the caption, stored on OK.
  void ChooseRate(const char* text);

 private:
  const char* chosen_rate_ = nullptr;  // one of the menu's texts, or none chosen
  wxRadioButton* mode_[3];
  wxRadioButton* enable_[3];
  wxButton* rate_;
};

// The data link's options (all but its trace switch). A rate or mode the
// lists do not hold shows nothing chosen and is kept unless one is chosen.
class Fs1052OptionsDialog : public AleDialog {
 public:
  explicit Fs1052OptionsDialog(wxWindow* parent);
  void OnOk() override;
  wxChoice* MinRate() { return min_; }
  wxChoice* MaxRate() { return max_; }
  wxChoice* DefaultRate() { return default_; }
  wxChoice* BroadcastRate() { return broadcast_; }
  wxRadioButton* ArqMode(int i) { return mode_[i]; }  // Fixed, Variable, Circuit
  wxRadioButton* Long() { return long_; }
  wxRadioButton* Short() { return short_; }
  // Frame size, retry count, transmissions.
  wxWindow* Number(size_t i) { return controls_[i]; }
  bool immediate = false, negotiate = false;
  unsigned long frame_size = 0, retries = 0, transmissions = 0;

 private:
  std::vector<FormField> fields_;
  std::vector<wxWindow*> controls_;
  wxChoice* min_;
  wxChoice* max_;
  wxChoice* default_;
  wxChoice* broadcast_;
  wxRadioButton* mode_[3];
  wxRadioButton* long_;
  wxRadioButton* short_;
  bool mode_known_ = false, mode_chosen_ = false;
};
