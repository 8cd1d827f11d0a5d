// "Radio Control ": an on-screen front panel for the configured radio. It
// works on the scratch channel (channel slot 0): a keypad entry in Hz, kHz
// or MHz, the steps, the mode buttons and the volume slider store it and
// retune the radio at once. SAVE keeps the panel's frequency as a new
// channel, SCAN toggles scanning, MUTE the receiver muting. While the panel
// is open the frame's status refresh shows the current channel on it
// (ShowChannel), unless the operator is typing.
#pragma once
#include <wx/slider.h>
#include <wx/stattext.h>

#include <cstdint>
#include <string>

#include "core/database/ale_database.h"
#include "ui/dialogs/dialog_base.h"

// Frequency limits of the panel's entries and steps, Hz.
constexpr uint32_t kPanelLowestHz = 10000;
constexpr uint32_t kPanelHighestHz = 88000000;

// The keypad entry (a leading decimal number, optionally with a fraction)
// times multiplier (1, 1000 or 1000000), truncated towards zero. Computed in
// decimal, so 7.1 MHz is 7100000 exactly; a number far above the panel's
// upper limit reads as some value still above it. An entry outside the
// limits is refused with a message naming them, and tunes nothing.
uint64_t PanelEntryHz(const std::string& entry, uint32_t multiplier);

// The volume slider's maximum for a radio type (kenwood_id: what a Kenwood
// answered to its identification); 0 when the model has no slider, -1 when
// it is shown but does nothing.
int PanelVolumeMaximum(int radio_type, int kenwood_id);

class RadioControlDialog : public AleDialog {
 public:
  explicit RadioControlDialog(wxWindow* parent);

  // What the panel's buttons run.
  void Key(char c);  // '0'..'9', '.'
  void ClearEntry();
  void DeleteLast();
  void Enter(uint32_t multiplier);
  void Step(int direction);  // +1 UP, -1 DN
  void SetStepHz(uint32_t hz) { step_ = hz; }
  void ChooseMode(uint32_t code);
  void Save();
  void Scan();
  void VolumeMoved();
  // The frame's status refresh: the current channel, unless typing.
  void ShowChannel(const ChannelRecord* rec);
  void ShowCurrentChannel();

  wxString ModeText() const { return mode_box_->GetLabel(); }
  wxString EntryText() const { return entry_box_->GetLabel(); }
  wxSlider* Volume() { return volume_; }

 private:
  void UpdateDisplay();
  // Stores the scratch record and tunes the radio to it.
  void StoreAndTune();
  void FollowChannel(const ChannelRecord* rec, bool data_modes);
  // FollowChannel with a copy of the current channel taken on the worker,
  // which owns the table (nothing when there is none).
  void FollowCurrentChannel(bool data_modes);

  wxStaticText* mode_box_;
  wxStaticText* entry_box_;
  wxSlider* volume_ = nullptr;
  wxWindow* volume_group_ = nullptr;
  int volume_max_ = 0;
  std::string mode_text_, entry_text_;
  bool typing_ = false;
  ChannelRecord scratch_{};
  uint32_t frequency_ = 0;
  uint32_t step_ = 1000;
};
