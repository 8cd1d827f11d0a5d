// Channel dialogs: "Add Channel", "Select Channel to Modify" then "Modify
// Channel", "Delete Channel", and the "Channels Information" lists (all
// channels, or those of the current group). The editor is a form over the
// channel's fields; records go into the database only through
// AddChannelRecord, StoreChannelRecord and DeleteChannel.
//
// Limits: frequencies 0 .. 1000000000 Hz and power 0 .. 10000 %
// (1 .. 10000 when adding).
#pragma once
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/vlbox.h>

#include <array>
#include <string>
#include <vector>

#include "core/database/ale_database.h"
#include "ui/dialogs/dialog_base.h"
#include "ui/dialogs/form.h"

class ChannelEditorDialog : public AleDialog {
 public:
  static constexpr unsigned long kMaxHz = 1000000000;
  static constexpr unsigned long kMaxPower = 10000;
  // channel -1: Add Channel; 0..100: Modify Channel of that number.
  ChannelEditorDialog(wxWindow* parent, int channel);
  void OnOk() override;

  // The form's values, as the controls show them after TransferDataToWindow.
  unsigned long rx_hz = 0, tx_hz = 0, power = 100, antenna = 0, key = 0, associated = 0;
  wxString rx_mode = "USB", tx_mode = "USB", usage = "BOTH", permission = "TXRX", own;
  bool attn = false, no_sounding = false, no_reporting = false, no_calling = false;
  std::array<bool, 16> groups{};

  // The record OK would store, from the values above.
  ChannelRecord BuildRecord() const;

 private:
  int channel_;
  std::vector<FormField> fields_;
  std::vector<wxWindow*> controls_;
};

// The channel pick list's lines, "%.2d  RX %9ldHz - TX %9ldHz", of the
// channels 1..100 in use.
std::vector<std::string> ChannelPickLines();
// An editable, sorted drop-down of channel lines (50 characters).
wxComboBox* NewChannelList(wxWindow* parent, const std::vector<std::string>& lines);
// The number at the start of a pick-list text, 0 when there is none.
int ChannelNumberOf(const std::string& text);
// One line of Channels Information.
std::string FormatChannelLine(const ChannelRecord& c);

class ChannelPickDialog : public AleDialog {
 public:
  // "Select Channel to Modify" or "Delete Channel".
  ChannelPickDialog(wxWindow* parent, const char* caption);
  wxComboBox* List() { return list_; }
  // The chosen channel, -1 for an empty choice.
  int Chosen() const;

 private:
  wxComboBox* list_;
};

// A sorted list of fixed-width lines that draws its own rows, so where a
// row's text starts is known (the toolkit's list box pads its rows by an
// amount of its own theme): a header can stand over its columns.
class FixedLineList : public wxVListBox {
 public:
  FixedLineList(wxWindow* parent, const wxFont& font, const wxSize& size);
  void SetLines(std::vector<wxString> lines);
  unsigned int GetCount() const { return static_cast<unsigned int>(lines_.size()); }
  const wxString& GetString(unsigned int n) const { return lines_[n]; }
  // From the list's left edge to where each row's text starts.
  int TextInset() const;

 private:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;
  std::vector<wxString> lines_;
};

class ChannelsInformationDialog : public AleDialog {
 public:
  // Each title over the first character of its column (FormatChannelLine
  // pads the modes, the permission and the usage to their titles' width;
  // unpadded, "MODE" stood over "Hz USB").
  static constexpr const char* kHeader =
      "ID RX FREQ     MODE  TX FREQ     MODE  T/R GRPS     SRC AS SND SELF            ANT PWR% USE  ATTN";
  // group_only: only the channels of the current scan group.
  ChannelsInformationDialog(wxWindow* parent, bool group_only);
  FixedLineList* List() { return list_; }

 private:
  void Fill();
  void EditChosen();
  bool group_only_;
  FixedLineList* list_;
};

// The menu commands' runs.
void RunAddChannel(wxWindow* parent);
void RunModifyChannel(wxWindow* parent);
void RunDeleteChannel(wxWindow* parent);

// "Current Group Setup": the 16 groups by their labels, the current one
// chosen; OK makes the chosen group current. "Edit Current Group Text"
// edits the chosen group's label ("Edit Group Label") and shows the stored
// current group chosen again.
class CurrentGroupSetupDialog : public AleDialog {
 public:
  explicit CurrentGroupSetupDialog(wxWindow* parent);
  void OnOk() override;
  // 0..15.
  int ChosenGroup() const;
  void ChooseGroup(int g);
  void EditChosenLabel();
  std::string ShownLabel(int g) const;

 private:
  void Reload();
  std::array<wxRadioButton*, 16> groups_{};
};

class EditGroupLabelDialog : public AleDialog {
 public:
  static constexpr int kLabelChars = 39;
  EditGroupLabelDialog(wxWindow* parent, int group);
  wxTextCtrl* Box() { return box_; }
  void OnOk() override;

 private:
  int group_;
  wxTextCtrl* box_;
};
