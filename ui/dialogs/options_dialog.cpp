// The ALE options dialog. See options_dialog.h.
#include "ui/dialogs/options_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "core/worker_call.h"
#include "dsp/sound/mixer.h"
#include "radio/radio_models.h"
#include "ui/app/capitals.h"
#include "ui/app/wx_text.h"
#include "ui/dialogs/serial_port_names.h"
#include "ui/dialogs/settings_dialogs.h"
#include "ui/dialogs/station_dialogs.h"
#include "ui/models/radio_type_names.h"

namespace {

constexpr int kModelChars = 15;
constexpr int kMotdChars = 90;

// Ranges are those the engine's accessors keep, so a number the dialog
// accepts is stored as typed and never changed behind the operator's back:
// the station database stores port numbers 1 to 9 only (a 12 would be
// dropped), the PTT delay up to 5000 ms and a sounding period from 1 minute.
constexpr unsigned long kLastPort = 9;
constexpr unsigned long kMaxPttDelayMs = 5000;

}  // namespace

namespace {
// Narrower boxes than the form's own, so the dialog fits a small screen.
constexpr int kNumberWidth = 64;
// Room for the port boxes in their column: enough for most port names whole.
constexpr int kPortWidthMost = 330;
}  // namespace

wxSizer* AleOptionsDialog::Group(const char* caption, std::vector<FormField> fields) {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, caption);
  std::vector<wxWindow*> made;
  box->Add(BuildForm(box->GetStaticBox(), fields, &made), 0, wxALL, 4);
  fields_.insert(fields_.end(), fields.begin(), fields.end());
  controls_.insert(controls_.end(), made.begin(), made.end());
  return box;
}

wxSizer* AleOptionsDialog::Columns(wxWindow* parent, const std::vector<FormField>& fields, size_t per,
                                   int width) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  for (size_t at = 0; at < fields.size(); at += per) {
    std::vector<FormField> part(fields.begin() + at, fields.begin() + std::min(fields.size(), at + per));
    std::vector<wxWindow*> made;
    row->Add(BuildForm(parent, part, &made), 0, wxALL, 2);
    if (width > 0)
      for (wxWindow* w : made) w->SetMinSize(wxSize(width, -1));
    fields_.insert(fields_.end(), part.begin(), part.end());
    controls_.insert(controls_.end(), made.begin(), made.end());
  }
  return row;
}

AleOptionsDialog::AleOptionsDialog(wxWindow* parent) : AleDialog(parent, "MIL-STD-188-141A Options") {
  using C = ConfigBlock;
  checks_ = {{"Polling", &C::polling}, {"LQA", &C::lqa_enabled}, {"Allcalls", &C::allcalls},
             {"Anycalls", &C::anycalls}, {"LP", &C::lp_enabled}, {"Display Sounds", &C::display_sounds},
             {"Listen Calls", &C::listen_calls}, {"Wild Cards", &C::wildcards},
             {"Freq display", &C::freq_display}, {"Linked Batch File", &C::linked_batch_files},
             {"Linked TWX", &C::linked_twx}, {"Voice ID", &C::voice_id}, {"Log to disk", &C::log_to_disk},
             {"MOTD", &C::motd_enabled}, {"Display Bad Data ", &C::display_bad_data},
             {"Display QRZ", &C::display_qrz}, {"Busy Detect", &C::voice_detect}, {"Use GPS", &C::gps_enabled},
             {"Use LDG ATU", &C::ldg_tuner_enabled}, {"Use DTR for Power", &C::dtr_power},
             {"Use RTS for  Power", &C::rts_power}, {"Use RTS for PTT", &C::rts_ptt},
             {"Use DTR for PTT", &C::dtr_ptt}, {"Use CAT for PTT", &C::cat_ptt},
             {"Use RTS for Mute", &C::rts_mute}, {"Use DTR for Mute", &C::dtr_mute},
             {"Use CAT for Mute", &C::cat_mute}, {"Level", &C::level_mute}, {"AQC Enable", &C::aqc_enabled},
             {"AQC Burst", &C::aqc_burst}};
  released_ = {{"CAT Comm Port", &C::release_cat_port}, {"PTT Comm Port", &C::release_ptt_port},
               {"PC Sound Device", &C::release_sound_device}};
  numbers_ = {{"DTM Retries", &C::dtm_retries, 0, 30, SetDtmRetries},
              {"Max frame time ", &C::dtm_max_frame_time, 10, 1800, nullptr},
              {"DBM Retries", &C::dbm_retries, 0, 30, SetDbmRetries},
              {"Max Frame time", &C::dbm_max_frame_time, 10, 1800, nullptr},
              // The period is kept at one minute or more.
              {"Sounding Period", &C::sounding_period, 1, 300, SetSoundingPeriod},
              {"Resound Period", &C::resound_period, 0, 1000, SetResoundPeriod},
              {"Tune Words", &C::tune_words, 0, 50, nullptr},
              {"SC-SC Length", &C::scan_call_length, 0, 100, SetScanCallLength},
              {"TWA", &C::twa, 0, 1000, SetTwa},
              {"PTTD ms", &C::ptt_delay, 3, kMaxPttDelayMs, SetPttDelay},
              {"LQA Timeout", &C::lqa_timeout, 10, 1000, SetLqaTimeout},
              {"Listen time ", &C::listen_time, 1, 86400, SetListenTime},
              {"Sync Votes", &C::sync_votes, 0, 30, SetSyncVotes},
              {"Sync Errors", &C::sync_errors, 0, 3, SetSyncErrors},
              {"Frame Votes", &C::frame_votes, 0, 30, SetFrameVotes},
              {"Frame Errors", &C::frame_errors, 0, 3, SetFrameErrors},
              // Written as typed: the command language's setters cap these at
              // 31, below the stored default of 50 the sound card takes.
              {"TX Audio Level", &C::tx_audio_level, 0, 255, nullptr},
              {"RX Audio Level", &C::rx_audio_level, 0, 255, nullptr},
              {"Un-Muted Audio", &C::unmuted_audio_level, 0, 255, nullptr},
              {"Muted Audio", &C::muted_audio_level, 0, 255, nullptr}};
  // The order the set-up is marked in: GPS, tuner, CAT, PTT; the emulation
  // port first, since changing it also turns the emulation on.
  ports_ = {{"REM Comm Port", &C::emulation_port, 1, kLastPort, StoreEmulationPortNumber},
            {"GPS Comm Port", &C::gps_port, 1, kLastPort, StoreGpsPortNumber},
            {"LDG Comm Port", &C::tuner_port, 1, kLastPort, StoreTunerPortNumber},
            {"CAT Comm Port", &C::cat_port, 1, kLastPort, StoreCatPortNumber},
            {"PTT Comm Port", &C::ptt_port, 1, kLastPort, StorePttPortNumber}};

  // A copy of the settings, taken where they live.
  ConfigBlock copy{};
  RunOnWorker([&] { copy = *GetConfig(); });
  const ConfigBlock* c = &copy;
  for (auto* list : {&checks_, &released_})
    for (Check& k : *list) k.value = c->*k.field == 1;
  for (auto* list : {&numbers_, &ports_})
    for (Number& n : *list) n.value = c->*n.field;
  model_ = Latin1(RadioTypeName(static_cast<int>(c->radio_type)));
  motd_ = Latin1(NameOf(c->motd));
  stored_antenna_ = c->scan_antenna;

  // Two columns, laid out to be seen whole on a 1000 x 700 screen.
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* right = new wxBoxSizer(wxVERTICAL);
  {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* rate = new wxStaticBoxSizer(wxHORIZONTAL, this, "Scan Rate");
    const char* rates[] = {"1", "2", "5"};
    for (int i = 0; i < 3; ++i) {
      scan_rate_[i] = new wxRadioButton(rate->GetStaticBox(), wxID_ANY, rates[i], wxDefaultPosition,
                                        wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
      rate->Add(scan_rate_[i], 0, wxALL, 2);
    }
    if (c->scan_rate <= 2) scan_rate_[c->scan_rate]->SetValue(true);
    row->Add(rate, 0, wxALL, 2);
    auto* ant = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < 2; ++i) {
      antenna_[i] = new wxRadioButton(this, wxID_ANY, i == 0 ? "Scan Antenna 1" : "Scan Antenna 2",
                                      wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
      antenna_[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { antenna_chosen_ = true; });
      ant->Add(antenna_[i], 0, wxALL, 2);
    }
    if (stored_antenna_ == 1 || stored_antenna_ == 2) antenna_[stored_antenna_ - 1]->SetValue(true);
    row->Add(ant, 0, wxALL, 2);
    left->Add(row);
  }
  {
    std::vector<std::string> models;
    for (int i = 0; i < RadioModelListSize(); ++i) models.emplace_back(RadioModelListName(i));
    auto* type = new wxStaticBoxSizer(wxHORIZONTAL, this, "Radio Type");
    type->Add(Columns(type->GetStaticBox(), {ListField("Model", &model_, kModelChars, models)}, 1), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // A child of its box, so the box draws its title clear of it.
    auto* port = new wxButton(type->GetStaticBox(), wxID_ANY, "Radio Port");
    radio_port_ = port;
    // Its settings are kept with the others: stored on OK, dropped on Cancel.
    port->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      ConfigBlock edit = port_edit_ ? *port_edit_ : SettingsCopy();
      RadioPortSetupDialog d(this, &edit);
      if (d.ShowModal() == wxID_OK) port_edit_ = edit;
    });
    type->Add(port, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    left->Add(type, 0, wxEXPAND | wxALL, 2);
  }
  {
    std::vector<FormField> fields;
    for (Check& k : checks_) fields.push_back(CheckField(k.label, &k.value));
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Enable/Disable Options");
    const size_t first = controls_.size();
    box->Add(Columns(box->GetStaticBox(), fields, (fields.size() + 2) / 3));
    for (size_t i = first; i < fields_.size(); ++i)
      if (std::strcmp(fields_[i].label, "LP") == 0) controls_[i]->Disable();  // shown, not changeable here
    left->Add(box, 0, wxEXPAND | wxALL, 2);
  }
  // Made here, so its boxes keep their place among the fields (before the
  // port lists), and shown below the ports in the right column.
  auto* released = new wxStaticBoxSizer(wxVERTICAL, this, "Released Resources");
  {
    std::vector<FormField> fields;
    for (Check& k : released_) fields.push_back(CheckField(k.label, &k.value));
    released->Add(Columns(released->GetStaticBox(), fields, 1));
  }
  {
    std::vector<FormField> fields;
    for (size_t i = 0; i < 4; ++i)
      fields.push_back(NumberField(numbers_[i].label, &numbers_[i].value, numbers_[i].min, numbers_[i].max));
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Orderwire Data Parameters");
    box->Add(Columns(box->GetStaticBox(), fields, 2, kNumberWidth));
    left->Add(box, 0, wxEXPAND | wxALL, 2);
  }
  {
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, "Sounding / Reporting");
    const char* modes[] = {"No Sound", "TWS Sound", "TIS Sound", "Report"};
    // One row, so the port boxes below have the height they need.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 4; ++i) {
      sounding_[i] = new wxRadioButton(box->GetStaticBox(), wxID_ANY, modes[i], wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
      buttons->Add(sounding_[i], 0, wxALL, 2);
    }
    box->Add(buttons, 0, wxALIGN_CENTER_VERTICAL);
    const uint32_t mode = c->sounding_mode;
    sounding_[mode >= 1 && mode <= 3 ? mode : 0]->SetValue(true);
    auto* report = new wxButton(box->GetStaticBox(), wxID_ANY, "REPORT");
    report->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      ReportDialog d(this);
      d.ShowModal();
    });
    box->Add(report, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
    right->Add(box, 0, wxEXPAND | wxALL, 2);
  }
  {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Parameters");
    std::vector<FormField> fields;
    for (size_t i = 4; i < numbers_.size(); ++i)
      fields.push_back(NumberField(numbers_[i].label, &numbers_[i].value, numbers_[i].min, numbers_[i].max));
    box->Add(Columns(box->GetStaticBox(), fields, (fields.size() + 1) / 2, kNumberWidth));
    // Each port offered with what it opens; the number is what is stored.
    // One column, each box wide enough to show what the port opens
    // ("1  /dev/ttyS0"), not only its number.
    const std::vector<std::string> port_labels = SerialPortLabels(static_cast<int>(kLastPort));
    fields.clear();
    for (Number& n : ports_) fields.push_back(NumberListField(n.label, &n.value, n.min, n.max, port_labels));
    const size_t first = controls_.size();
    box->Add(Columns(box->GetStaticBox(), fields, fields.size()), 0, wxTOP, 6);
    for (size_t i = first; i < controls_.size(); ++i) {
      auto* port = static_cast<wxComboBox*>(controls_[i]);
      int width = 0;
      for (const std::string& label : port_labels)
        width = std::max(width, port->GetSizeFromTextSize(port->GetTextExtent(Latin1(label)).x).x);
      port->SetMinSize(wxSize(std::min(width, kPortWidthMost), -1));
    }
    right->Add(box, 0, wxEXPAND | wxALL, 2);
  }
  right->Add(released, 0, wxEXPAND | wxALL, 2);
  {
    auto* motd = new wxStaticBoxSizer(wxVERTICAL, this, "MOTD");
    std::vector<FormField> fields = {TextField("", &motd_, kMotdChars)};
    std::vector<wxWindow*> made;
    motd->Add(BuildForm(motd->GetStaticBox(), fields, &made), 0, wxEXPAND | wxALL, 2);
    ForceCapitals(static_cast<wxTextCtrl*>(made[0]));
    made[0]->SetMinSize(wxSize(360, -1));
    fields_.insert(fields_.end(), fields.begin(), fields.end());
    controls_.insert(controls_.end(), made.begin(), made.end());
    left->Add(motd, 0, wxEXPAND | wxALL, 2);
  }
  columns->Add(left);
  columns->Add(right);
  FinishLayout(columns);
  TransferDataToWindow();
}

wxWindow* AleOptionsDialog::Control(const char* label, int nth) {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (std::strcmp(fields_[i].label, label) == 0 && nth-- == 0) return controls_[i];
  return nullptr;
}

void AleOptionsDialog::OnOk() {
  if (!ReadForm(fields_, controls_)) return;
  // The message of the day goes out in ALE characters only; another one was
  // stored as '?'.
  const wxString typed_motd = motd_.Upper();
  for (wxUniChar ch : typed_motd)
    if (!ch.IsAscii() || !IsAleChar(static_cast<unsigned char>(ch.GetValue()))) {
      std::string signs;
      for (int a = '!'; a < 128; ++a)
        if (IsAleChar(a) && !std::isalnum(a)) signs += static_cast<char>(a);
      Warn("MOTD: \"" + FromLatin1(wxString(ch)) + "\" is not an ALE character; a message of the day takes " +
           "A-Z, 0-9, blanks and " + signs + " only.");
      FocusRefused(Control(""));
      return;
    }
  bool changed = false;
  // What the controls hold is read here on the window thread; the settings
  // are written on the worker, which owns them.
  int scan_rate = -1;
  for (int i = 0; i < 3; ++i)
    if (scan_rate_[i]->GetValue()) scan_rate = i;
  const bool antenna_2 = antenna_[1]->GetValue();
  const std::string motd = FromLatin1(motd_);
  int mode = 0;
  for (int i = 1; i < 4; ++i)
    if (sounding_[i]->GetValue()) mode = i;
  const int type = RadioTypeFromName(FromLatin1(model_).c_str());
  std::string replaced;  // what a setter kept instead of the number typed
  RunOnWorker([&] {
    DatabaseLock lock;
    ConfigBlock* c = GetConfig();
    for (const Check& k : checks_) {
      const bool line = k.field == &ConfigBlock::rts_power || k.field == &ConfigBlock::dtr_power ||
                        k.field == &ConfigBlock::gps_enabled || k.field == &ConfigBlock::ldg_tuner_enabled;
      if (line && (c->*k.field == 1) != k.value) changed = true;
      c->*k.field = k.value ? 1 : 0;
    }
    for (const Check& k : released_) c->*k.field = k.value ? 1 : 0;
    if (port_edit_) CopyCustomPort(*port_edit_, c);
    for (const Number& n : numbers_) {
      if (n.store)
        n.store(static_cast<int>(n.value));
      else
        c->*n.field = static_cast<uint32_t>(n.value);
      replaced += StoredAsNotice(n.label, n.value, c->*n.field);
    }
    if (scan_rate >= 0) SetScanRate(scan_rate);
    // A stored antenna of neither 1 nor 2 stays as it is unless one is chosen.
    if (stored_antenna_ == 1 || stored_antenna_ == 2 || antenna_chosen_)
      SetScanAntenna(antenna_2 ? 2 : 1);
    else
      SetScanAntenna(0);
    SetMotdText(motd.c_str());
    SetSoundingMode(mode);
    for (const Number& n : ports_) {
      if (c->*n.field == n.value) continue;
      n.store(static_cast<int>(n.value));
      if (n.field == &ConfigBlock::emulation_port) c->radio_emulation = 1;
      changed = true;
    }
    if (type != GetRadioType()) {
      SetRadioType(type);
      changed = true;
    }
  });
  SetSpeakerLevel(GetTxAudioLevel());
  SetRecordLevel(GetRxAudioLevel());
  SaveAleDatabase();
  // The station keeps some numbers otherwise than typed (0 retries are 7):
  // the operator is told which.
  if (!replaced.empty()) Warn(replaced);
  // The set-up runs here, on the window thread, with no lock held: it
  // pauses between the model's commands and may show port messages.
  ran_setup_ = changed;
  if (changed) {
    RadioSetupPorts();
    OpenGpsPort();
    OpenEmulationPort();
  }
  Finish(wxID_OK);
}
