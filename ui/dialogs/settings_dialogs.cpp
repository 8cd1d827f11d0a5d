// Device settings dialogs. See settings_dialogs.h.
#include "ui/dialogs/settings_dialogs.h"

#include "dsp/datalink/datalink_host.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "ale/protocol_trace.h"
#include "core/api/text_api_server.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "dsp/sound/audio_recorder.h"
#include "dsp/sound/mixer.h"
#include "dsp/sound/sound_card.h"
#include "platform/sound_device.h"
#include "radio/at200pc_tuner.h"
#include "core/worker_call.h"
#include "ui/app/wx_text.h"

namespace {

constexpr int kMaxListedDevices = 50;
const char kDefaultDevice[] = " Default Device";

// Copies a text into a fixed field, cut to the field and NUL-ended.
void StoreText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

bool AllOf(const std::string& s, int (*is)(int)) {
  return std::all_of(s.begin(), s.end(), [is](unsigned char ch) { return is(ch) != 0; });
}

}  // namespace

// ---- Soundcard Configure ----

void SoundcardDialog::Fill(DeviceList& d, bool input, int stored) {
  for (const platform::SoundDeviceInfo& dev : platform::ListSoundDevices(input)) {
    if (static_cast<int>(d.ids.size()) == kMaxListedDevices) break;
    d.ids.push_back(dev.number);
    d.names.push_back(dev.name);
    d.list->Append(Latin1(" " + dev.name));
  }
  d.ids.push_back(-1);
  d.names.emplace_back();
  d.list->Append(kDefaultDevice);
  // A stored device that is gone selects nothing; the number stays stored.
  for (size_t i = 0; i < d.ids.size(); ++i)
    if (d.ids[i] == stored) d.list->SetSelection(static_cast<int>(i));
}

SoundcardDialog::SoundcardDialog(wxWindow* parent) : AleDialog(parent, "Soundcard Configure") {
  const ConfigBlock copy = SettingsCopy();
  const ConfigBlock* c = &copy;
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto add_device = [&](const char* caption, DeviceList& d, wxSlider*& slider, bool input, int stored,
                        uint32_t level) {
    col->Add(new wxStaticText(this, wxID_ANY, caption), 0, wxLEFT | wxTOP, 4);
    d.list = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(320, -1));
    Fill(d, input, stored);
    col->Add(d.list, 0, wxEXPAND | wxALL, 4);
    slider = new wxSlider(this, wxID_ANY, static_cast<int>(std::min<uint32_t>(level, 100)), 0, 100,
                          wxDefaultPosition, wxSize(320, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    slider->SetTickFreq(10);
    col->Add(slider, 0, wxEXPAND | wxALL, 4);
    // The stored level as a number: the Options take 0 to 255, and a level
    // above the slider's 100 stood at its end with nothing said.
    const char* name = input ? "RX Audio Level" : "TX Audio Level";
    auto level_text = [name](uint32_t v) {
      return v > 100 ? wxString::Format("%s %u (the slider stops at 100)", name, v)
                     : wxString::Format("%s %u", name, v);
    };
    auto* shown = new wxStaticText(this, wxID_ANY, level_text(level));
    col->Add(shown, 0, wxLEFT | wxBOTTOM, 4);
    d.list->Bind(wxEVT_CHOICE, [this, input](wxCommandEvent& e) { ChooseDevice(input, e.GetSelection()); });
    slider->Bind(wxEVT_SCROLL_CHANGED, [this, input, slider, shown, level_text](wxScrollEvent&) {
      LevelReleased(input, slider->GetValue());
      shown->SetLabel(level_text(static_cast<uint32_t>(slider->GetValue())));
    });
  };
  add_device("Input Device", input_, input_level_, true, c->wave_in_device, c->rx_audio_level);
  add_device("Output Device", output_, output_level_, false, c->wave_out_device, c->tx_audio_level);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  line_ = new wxCheckBox(this, wxID_ANY, "Line In");
  mic_ = new wxCheckBox(this, wxID_ANY, "Mic In");
  row->Add(line_, 0, wxALL, 4);
  row->Add(mic_, 0, wxALL, 4);
  col->Add(row);
  const bool mic = ApplyInputSelection() == 1;
  mic_->SetValue(mic);
  line_->SetValue(!mic);
  line_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ChooseInput(0); });
  mic_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ChooseInput(1); });
  FinishLayout(col);
}

void SoundcardDialog::ChooseDevice(bool input, int position) {
  DeviceList& d = input ? input_ : output_;
  if (position < 0 || position >= static_cast<int>(d.ids.size())) return;
  const int id = d.ids[position];
  if (id != -1) {
    // The device may have gone since the list was made (a USB card pulled):
    // then nothing is stored and the card is not reopened.
    bool present = false;
    for (const platform::SoundDeviceInfo& dev : platform::ListSoundDevices(input))
      present = present || (dev.number == id && dev.name == d.names[position]);
    if (!present) {
      Warn("Sound device " + d.names[position] + " is no longer present");
      return;
    }
  }
  RunOnWorker([&] {
    DatabaseLock lock;
    (input ? GetConfig()->wave_in_device : GetConfig()->wave_out_device) = id;
  });
  CloseSoundCard();
  OpenSoundCard();
}

void SoundcardDialog::LevelReleased(bool input, int level) {
  RunOnWorker([&] {
    DatabaseLock lock;
    (input ? GetConfig()->rx_audio_level : GetConfig()->tx_audio_level) = static_cast<uint32_t>(level);
  });
  if (input)
    SetRecordLevel(level);
  else
    SetSpeakerLevel(level);
}

void SoundcardDialog::ChooseInput(uint32_t mic) {
  mic_->SetValue(mic == 1);
  line_->SetValue(mic != 1);
  SetInputSelection(mic);
}

// ---- KORAL Configuration ----

KoralDialog::KoralDialog(wxWindow* parent) : AleDialog(parent, "KORAL Configuration") {
  // Network byte order: the lowest byte in memory is the first octet.
  uint32_t a = 0, p = 0;
  RunOnWorker([&] {
    a = GetApiAddress();
    p = GetApiPort() & 0xFFFF;
    enabled = IsApiEnabled();
  });
  for (int i = 0; i < 4; ++i) octet[i] = (a >> (8 * i)) & 0xFF;
  port = ((p & 0xFF) << 8) | (p >> 8);
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* ip = new wxStaticBoxSizer(wxHORIZONTAL, this, "IP Address");
  for (int i = 0; i < 4; ++i) {
    std::vector<FormField> one = {Named(NumberField("", &octet[i], 0, 255), "IP Address")};
    std::vector<wxWindow*> made;
    ip->Add(BuildForm(ip->GetStaticBox(), one, &made), 0, wxALL, 2);
    static_cast<wxTextCtrl*>(made[0])->SetWindowStyleFlag(wxTE_CENTRE);
    made[0]->SetMinSize(wxSize(60, -1));
    fields_.push_back(one[0]);
    controls_.push_back(made[0]);
  }
  col->Add(ip, 0, wxEXPAND | wxALL, 4);
  auto* port_box = new wxStaticBoxSizer(wxHORIZONTAL, this, "Port");
  std::vector<FormField> rest = {Named(NumberField("", &port, 0, 65535), "Port"),
                                 CheckField("Interface Enabled", &enabled)};
  std::vector<wxWindow*> made;
  port_box->Add(BuildForm(port_box->GetStaticBox(), rest, &made), 0, wxALL, 2);
  fields_.insert(fields_.end(), rest.begin(), rest.end());
  controls_.insert(controls_.end(), made.begin(), made.end());
  col->Add(port_box, 0, wxEXPAND | wxALL, 4);
  FinishLayout(col);
  TransferDataToWindow();
}

void KoralDialog::OnOk() {
  if (!ReadForm(fields_, controls_)) return;
  uint32_t a = 0;
  for (int i = 0; i < 4; ++i) a |= static_cast<uint32_t>(octet[i]) << (8 * i);
  RunOnWorker([&] {
    SetApiAddress(a);
    SetApiPort(static_cast<uint32_t>(((port & 0xFF) << 8) | ((port >> 8) & 0xFF)));
    SetApiEnabled(enabled ? 1 : 0);
  });
  // Here, not on the worker: stopping waits for the interface's thread,
  // which may itself be waiting for the worker.
  if (enabled)
    TextApiServer::Start();
  else
    TextApiServer::Stop();
  SaveAleDatabase();
  Finish(wxID_OK);
}

// ---- Tracing ----

TracingDialog::TracingDialog(wxWindow* parent) : AleDialog(parent, "Tracing") {
  const ConfigBlock copy = SettingsCopy();
  const ConfigBlock* c = &copy;
  const uint32_t words[8] = {c->trace_rx_words, c->trace_tx_words, c->trace_states,
                             c->trace_events,   c->trace_commands, c->trace_timers,
                             c->fs1052.trace & 0xFF, c->trace_serial};
  for (int i = 0; i < 8; ++i) trace[i] = words[i] != 0;
  const char* labels[8] = {"Trace RX words", "Trace TX words", "Trace States",  "Trace Events",
                           "Trace Commands", "TraceTimers",    "Trace FS-1052", "Trace Serial"};
  std::vector<FormField> fields;
  for (int i = 0; i < 8; ++i) fields.push_back(CheckField(labels[i], &trace[i]));
  wxSizer* form = BuildForm(this, fields, &controls_);
  FinishLayout(form, false);
  TransferDataToWindow();
}

void TracingDialog::OnOk() {
  if (TransferDataFromWindow()) RunOnWorker([&] {
      DatabaseLock lock;
      ConfigBlock* c = GetConfig();
      uint32_t* words[7] = {&c->trace_rx_words, &c->trace_tx_words, &c->trace_states, &c->trace_events,
                            &c->trace_commands, &c->trace_timers,   &c->trace_serial};
      const int from[7] = {0, 1, 2, 3, 4, 5, 7};
      for (int i = 0; i < 7; ++i) *words[i] = trace[from[i]] ? 1 : 0;
      // Only the low byte is the switch; the rest of the word is kept.
      c->fs1052.trace = (c->fs1052.trace & ~0xFFu) | (trace[6] ? 1u : 0u);
    });
  TraceLinkState();
  ConfigureDataLink();  // its trace switch is one of these
  Finish(wxID_OK);
}

// ---- Custom Radio Port Setup ----

void CopyCustomPort(const ConfigBlock& from, ConfigBlock* to) {
  std::memcpy(to->custom_note, from.custom_note, sizeof to->custom_note);
  to->custom_stop_bits = from.custom_stop_bits;
  to->custom_data_bits = from.custom_data_bits;
  to->custom_parity = from.custom_parity;
  to->custom_baud = from.custom_baud;
  to->custom_split_vfo = from.custom_split_vfo;
  to->custom_bus_address = from.custom_bus_address;
}

RadioPortSetupDialog::RadioPortSetupDialog(wxWindow* parent, ConfigBlock* pending)
    : AleDialog(parent, "Custom Radio Port Setup"), pending_(pending) {
  const ConfigBlock copy = pending ? *pending : SettingsCopy();
  const ConfigBlock* c = &copy;
  note = Latin1(NameOf(c->custom_note));
  split = c->custom_split_vfo != 0;
  auto ch = [](char v) { return v ? wxString(v) : wxString(); };
  parity = ch(c->custom_parity);
  data_bits = ch(c->custom_data_bits);
  stop_bits = ch(c->custom_stop_bits);
  address = wxString::Format("%.2X", unsigned(c->custom_bus_address));
  baud = wxString::Format("%d", static_cast<int>(c->custom_baud));
  const std::vector<FormField> fields = {
      TextField("Setup Note", &note, 39),
      ListField("Baud Rate", &baud, 10,
                {"0", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "240000"}),
      ListField("Data Bits", &data_bits, 1, {"7", "8"}),
      ListField("Stop Bits", &stop_bits, 1, {"1", "2"}),
      ListField("Parity", &parity, 1, {"E", "N", "O"}),
      TextField("Radio Address", &address, 2),
      CheckField("Split VFO", &split)};
  wxSizer* form = BuildForm(this, fields, &controls_);
  FinishLayout(form);
  TransferDataToWindow();
}

void RadioPortSetupDialog::OnOk() {
  if (!TransferDataFromWindow()) return;
  const std::string b = FromLatin1(baud.Strip(wxString::both));
  const std::string a = FromLatin1(address.Strip(wxString::both));
  // A typing error must not become a baud rate of 0 or a radio address of
  // whatever digits came before it.
  if (b.empty() || b.size() > 9 || !AllOf(b, std::isdigit)) {
    Warn("Baud Rate: enter a number (0 uses the radio model's own settings)");
    return;
  }
  if (!AllOf(a, std::isxdigit)) {
    Warn("Radio Address: enter one or two hexadecimal digits (0-9, A-F)");
    return;
  }
  auto first = [](const wxString& s) { return s.empty() ? '\0' : static_cast<char>(s[0].GetValue()); };
  const std::string text = FromLatin1(note);
  const char stop = first(stop_bits), data = first(data_bits), par = first(parity);
  const auto rate = static_cast<uint32_t>(std::stoul(b));
  const auto bus = static_cast<uint8_t>(a.empty() ? 0 : std::stoul(a, nullptr, 16));
  ConfigBlock edit{};
  StoreText(edit.custom_note, sizeof edit.custom_note, text);
  edit.custom_stop_bits = stop;
  edit.custom_data_bits = data;
  edit.custom_parity = par;
  edit.custom_baud = rate;
  edit.custom_split_vfo = split ? 1 : 0;
  edit.custom_bus_address = bus;
  if (pending_) {
    CopyCustomPort(edit, pending_);
  } else {
    RunOnWorker([&] {
      DatabaseLock lock;
      CopyCustomPort(edit, GetConfig());
    });
  }
  Finish(wxID_OK);
}

// ---- DLL Radio Filename ----

DllRadioFilenameDialog::DllRadioFilenameDialog(wxWindow* parent) : AleDialog(parent, "DLL Radio Filename") {
  file = Latin1(NameOf(SettingsCopy().radio_plugin_file));
  const std::vector<FormField> fields = {TextField("Filename", &file, 30)};
  FinishLayout(BuildForm(this, fields));
  TransferDataToWindow();
}

void DllRadioFilenameDialog::OnOk() {
  if (!TransferDataFromWindow()) return;
  const std::string text = FromLatin1(file);
  RunOnWorker([&] {
    DatabaseLock lock;
    StoreText(GetConfig()->radio_plugin_file, sizeof GetConfig()->radio_plugin_file, text);
  });
  Finish(wxID_OK);
}

// ---- LDG AT200PC ----

At200pcDialog::At200pcDialog(wxWindow* parent) : AleDialog(parent, "LDG AT200PC") {
  At200pcRequestFirmware();
  // A tuner that has not answered by then leaves the text empty or as it was.
  wxMilliSleep(100);
  auto* col = new wxBoxSizer(wxVERTICAL);
  version_ = new wxStaticText(this, wxID_ANY, Latin1("Firmware Version " + GetTunerFirmwareVersion()));
  col->Add(version_, 0, wxALL, 8);
  FinishLayout(col);
}

// ---- Recorder Parameters ----

RecorderParametersDialog::RecorderParametersDialog(wxWindow* parent) : AleDialog(parent, "Recorder Parameters") {
  std::string folder;
  RunOnWorker([&] {
    enabled = IsRecorderEnabled();
    folder = NameOf(GetConfig()->recorder_path);
    seconds = static_cast<unsigned long>(GetRecorderMaxPeriod());
  });
  path = Latin1(folder);
  fields_ = {CheckField("Enable Recorder", &enabled),
             TextField("Path", &path, sizeof GetConfig()->recorder_path - 1),
             NumberField("Max Period in Secs", &seconds, 0, kMaxSeconds)};
  FinishLayout(BuildForm(this, fields_, &controls_));
  TransferDataToWindow();
}

void RecorderParametersDialog::OnOk() {
  if (!ReadForm(fields_, controls_)) return;
  const std::string folder = FromLatin1(path);
  // The settings for the next start, the recorder for this session.
  RunOnWorker([&] {
    if (enabled)
      EnableRecorder();
    else
      DisableRecorder();
    SetRecorderPath(folder.c_str());
    SetRecorderMaxPeriod(static_cast<int>(seconds));
  });
  if (enabled)
    AudioRecorder::Enable();
  else
    AudioRecorder::Disable();
  AudioRecorder::SetFolder(folder.c_str());
  AudioRecorder::SetMaxSeconds(static_cast<int>(seconds));
  SaveAleDatabase();
  Finish(wxID_OK);
}
