// "MIL-STD-188-141A Options": the station's main settings (scanning, radio
// model, protocol switches, timing and voting, orderwire, sounding, ports,
// lines, audio levels, released resources, message of the day). OK checks
// every number first, then writes everything at once, sets the sound-card
// levels, saves ALE.DAT and sets the radio up again when a port, the model
// or a line option changed. Cancel changes nothing.
#pragma once
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/database/config_block.h"
#include "ui/dialogs/dialog_base.h"
#include "ui/dialogs/form.h"

class AleOptionsDialog : public AleDialog {
 public:
  explicit AleOptionsDialog(wxWindow* parent);
  void OnOk() override;

  // The control of the nth field with this label (two groups both have a
  // "CAT Comm Port" and a "PTT Comm Port").
  wxWindow* Control(const char* label, int nth = 0);
  wxRadioButton* ScanRate(int i) { return scan_rate_[i]; }
  wxRadioButton* Antenna(int i) { return antenna_[i]; }
  wxRadioButton* Sounding(int i) { return sounding_[i]; }
  // Whether the last OK ran the radio set-up.
  bool RanSetup() const { return ran_setup_; }

 private:
  struct Check {
    const char* label;
    uint32_t ConfigBlock::*field;
    bool value = false;
  };
  struct Number {
    const char* label;
    uint32_t ConfigBlock::*field;
    unsigned long min, max;
    void (*store)(int);  // the accessor, or null to write the field
    unsigned long value = 0;
  };

  wxSizer* Group(const char* caption, std::vector<FormField> fields);
  // The fields as side-by-side forms of at most `per` rows each, built into
  // parent; controls narrowed to `width` pixels when it is given.
  wxSizer* Columns(wxWindow* parent, const std::vector<FormField>& fields, size_t per, int width = -1);

  std::vector<Check> checks_, released_;
  std::vector<Number> numbers_, ports_;
  wxString model_, motd_;
  std::vector<FormField> fields_;
  std::vector<wxWindow*> controls_;
  wxRadioButton* scan_rate_[3];
  wxRadioButton* antenna_[2];
  wxRadioButton* sounding_[4];
  uint32_t stored_antenna_ = 0;
  bool antenna_chosen_ = false;
  bool ran_setup_ = false;
  // The Radio Port dialog's settings, once it was closed with OK.
  std::optional<ConfigBlock> port_edit_;

 public:
  // The Radio Port button.
  wxButton* RadioPortButton() { return radio_port_; }

 private:
  wxButton* radio_port_ = nullptr;
};
