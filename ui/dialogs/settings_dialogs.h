// Device settings: "Soundcard Configure" (devices by name, levels, input;
// each change takes effect at once), "KORAL Configuration" (the TCP text
// interface's address, port and switch), "Tracing", "Custom Radio Port
// Setup", "DLL Radio Filename", "LDG AT200PC" (the tuner's firmware) and
// "Recorder Parameters" (recording on or off, its folder, its longest length).
#pragma once
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "ui/dialogs/dialog_base.h"
#include "ui/dialogs/form.h"

class SoundcardDialog : public AleDialog {
 public:
  explicit SoundcardDialog(wxWindow* parent);
  wxChoice* InputList() { return input_.list; }
  wxChoice* OutputList() { return output_.list; }
  wxSlider* InputLevel() { return input_level_; }
  wxSlider* OutputLevel() { return output_level_; }
  wxCheckBox* LineIn() { return line_; }
  wxCheckBox* MicIn() { return mic_; }
  // What the controls' events run (tests call them directly).
  void ChooseDevice(bool input, int position);
  void LevelReleased(bool input, int level);
  void ChooseInput(uint32_t mic);

 private:
  struct DeviceList {
    wxChoice* list = nullptr;
    std::vector<int> ids;  // device number of each entry, -1 the default
    std::vector<std::string> names;
  };
  void Fill(DeviceList& d, bool input, int stored);

  DeviceList input_, output_;
  wxSlider* input_level_;
  wxSlider* output_level_;
  wxCheckBox* line_;
  wxCheckBox* mic_;
};

class KoralDialog : public AleDialog {
 public:
  explicit KoralDialog(wxWindow* parent);
  void OnOk() override;
  // The four octets, the port, the switch.
  wxWindow* Control(size_t i) { return controls_[i]; }
  unsigned long octet[4] = {0, 0, 0, 0};
  unsigned long port = 0;
  bool enabled = false;

 private:
  std::vector<FormField> fields_;
  std::vector<wxWindow*> controls_;
};

class TracingDialog : public AleDialog {
 public:
  explicit TracingDialog(wxWindow* parent);
  void OnOk() override;
  wxCheckBox* Box(int i) { return static_cast<wxCheckBox*>(controls_[i]); }
  // rx words, tx words, states, events, commands, timers, FS-1052, serial
  bool trace[8] = {};

 private:
  std::vector<wxWindow*> controls_;
};

// The custom radio port's settings (note, serial settings, bus address,
// split VFO) from one settings block to another.
struct ConfigBlock;
void CopyCustomPort(const ConfigBlock& from, ConfigBlock* to);

class RadioPortSetupDialog : public AleDialog {
 public:
  // With pending, the dialog shows and edits that block's custom port (the
  // options dialog stores it on its own OK); else the station's settings.
  explicit RadioPortSetupDialog(wxWindow* parent, ConfigBlock* pending = nullptr);
  void OnOk() override;
  // Note, baud rate, data bits, stop bits, parity, radio address, split.
  wxWindow* Control(size_t i) { return controls_[i]; }
  wxString note, baud, data_bits, stop_bits, parity, address;
  bool split = false;

 private:
  ConfigBlock* pending_;
  std::vector<wxWindow*> controls_;
};

class DllRadioFilenameDialog : public AleDialog {
 public:
  explicit DllRadioFilenameDialog(wxWindow* parent);
  void OnOk() override;
  wxString file;
};

class At200pcDialog : public AleDialog {
 public:
  // Asks the tuner for its firmware version and waits 100 ms for it.
  explicit At200pcDialog(wxWindow* parent);
  wxString VersionText() const { return version_->GetLabel(); }

 private:
  wxStaticText* version_;
};

class RecorderParametersDialog : public AleDialog {
 public:
  static constexpr unsigned long kMaxSeconds = 86400;
  explicit RecorderParametersDialog(wxWindow* parent);
  void OnOk() override;
  // "Enable Recorder", "Path", "Max Period in Secs".
  wxWindow* Control(size_t i) { return controls_[i]; }
  bool enabled = false;
  wxString path;
  unsigned long seconds = 0;

 private:
  std::vector<FormField> fields_;
  std::vector<wxWindow*> controls_;
};
