// Data settings dialogs. See data_settings_dialogs.h.
#include "ui/dialogs/data_settings_dialogs.h"

#include "dsp/datalink/datalink_host.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/mail/mail_gateway.h"
#include "core/worker_call.h"
#include "ui/app/wx_text.h"
#include "ui/dialogs/dialog_base.h"

// ---- Data Transfer Encryption Key ----

DataTransferKeyDialog::DataTransferKeyDialog(wxWindow* parent)
    : AleDialog(parent, "Data Transfer Encryption Key") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(new wxStaticText(this, wxID_ANY,
                            "24 byte Encryption key used for File and Email Transfers.\nFormat is Hexidecimal"),
           0, wxALL, 4);
  // The stored key is never put into the box: it shows as stars, and a box
  // left as it is keeps the key.
  key_ = NewKeyBox(this, wxString('*', kDigits), kDigits);
  col->Add(key_, 0, wxEXPAND | wxALL, 4);
  FinishLayout(col);
}

void DataTransferKeyDialog::OnOk() {
  const std::string text = FromLatin1(key_->GetValue());
  if (text == std::string(kDigits, '*')) {
    Finish(wxID_OK);
    return;
  }
  const bool hex = text.size() == kDigits &&
                   std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
  if (!hex) {
    Warn("Key: enter 48 hexadecimal digits (0-9, A-F)");
    return;
  }
  uint8_t bytes[24];
  for (int i = 0; i < 24; ++i) bytes[i] = static_cast<uint8_t>(std::strtoul(text.substr(2 * i, 2).c_str(), nullptr, 16));
  if (std::all_of(bytes, bytes + 24, [](uint8_t b) { return b == 0; })) {
    Warn("Key: a key of zeros encrypts nothing");
    return;
  }
  RunOnWorker([&] {
    DatabaseLock lock;
    std::copy(bytes, bytes + 24, &GetConfig()->transfer_keys[0][0]);
  });
  SaveAleDatabase();
  Finish(wxID_OK);
}

// ---- Email Configuration ----

EmailConfigurationDialog::EmailConfigurationDialog(wxWindow* parent) : AleDialog(parent, "Email Configuration") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  enable_ = new wxCheckBox(this, wxID_ANY, "Enable Email");
  secure_ = new wxCheckBox(this, wxID_ANY, "Secure Email");
  bool enabled = false, secure = false;
  RunOnWorker([&] {
    enabled = IsEmailEnabled();
    secure = GetConfig()->secure_email == 1;
  });
  enable_->SetValue(enabled);
  secure_->SetValue(secure);
  // Nothing encrypts mail: the switch is kept in the file but not offered,
  // so nobody believes their mail goes out encrypted.
  secure_->Disable();
  secure_->SetToolTip("Mail is not encrypted");
  col->Add(enable_, 0, wxALL, 4);
  col->Add(secure_, 0, wxALL, 4);
  FinishLayout(col);
}

void EmailConfigurationDialog::OnOk() {
  const bool on = enable_->GetValue();
  RunOnWorker([on] { SetEmailEnabled(on ? 1 : 0); });
  // The listeners start and stop here: stopping waits for their threads,
  // which may be waiting for the worker.
  if (on)
    StartMailListeners();
  else
    StopMailListeners();
  SaveAleDatabase();
  Finish(wxID_OK);
}

// ---- FTP Configuration ----

FtpConfigurationDialog::FtpConfigurationDialog(wxWindow* parent) : AleDialog(parent, "FTP Configuration") {
  auto* col = new wxBoxSizer(wxVERTICAL);
  secure_ = new wxCheckBox(this, wxID_ANY, "Secure FTP Transfers");
  secure_->SetValue(SettingsCopy().secure_ftp == 1);
  col->Add(secure_, 0, wxALL, 4);
  FinishLayout(col);
}

void FtpConfigurationDialog::OnOk() {
  const uint32_t secure = secure_->GetValue() ? 1 : 0;
  RunOnWorker([secure] {
    DatabaseLock lock;
    GetConfig()->secure_ftp = secure;
  });
  SaveAleDatabase();
  Finish(wxID_OK);
}

// ---- FS-1052 Options ----

namespace {
const char* const kArqRates[] = {"75 BPS", "150 BPS", "300 BPS", "600 BPS", "1200 BPS", "2400 BPS"};
constexpr uint32_t kArqBps[] = {75, 150, 300, 600, 1200, 2400};
const char* const kBroadcastList[] = {"75S",  "75L",  "150L", "150S",  "300L",  "300S",
                                      "600L", "600S", "1200L", "1200S", "2400L", "2400S"};
// Broadcast rate codes 0..13: 2r short, 2r + 1 long, then 2400V and 4800S.
const char* const kBroadcastByCode[] = {"75S",  "75L",  "150S",  "150L",  "300S",  "300L",  "600S",
                                        "600L", "1200S", "1200L", "2400S", "2400L", "2400V", "4800S"};
constexpr uint32_t kArqModes[] = {3, 0, 2};  // Fixed, Variable, Circuit

wxChoice* RateChoice(wxWindow* parent, const char* const* items, size_t n) {
  wxArrayString list;
  for (size_t i = 0; i < n; ++i) list.Add(items[i]);
  return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, list);
}
}  // namespace

Fs1052OptionsDialog::Fs1052OptionsDialog(wxWindow* parent) : AleDialog(parent, "FS-1052 Options") {
  const Fs1052Options o = ReadOnWorker<Fs1052Options>([] { return *GetFs1052Options(); });
  immediate = o.immediate_mode == 1;
  negotiate = o.negotiate_every_series == 1;
  frame_size = o.frame_size;
  retries = o.retry_count;
  transmissions = o.broadcast;
  auto* col = new wxBoxSizer(wxVERTICAL);
  fields_ = {NumberField("Frame Size", &frame_size, 56, 1023), NumberField("Retry Count", &retries, 1, 100),
             NumberField("Transmissions", &transmissions, 1, 50), CheckField("Immediate Mode", &immediate),
             CheckField("Negotiate Every Series", &negotiate)};
  // "Transmissions" goes in the "Broadcast Mode" box below; the controls
  // keep the fields' order.
  std::vector<wxWindow*> top;
  col->Add(BuildForm(this, {fields_[0], fields_[1], fields_[3], fields_[4]}, &top), 0, wxALL, 4);
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  auto rate_row = [&](const char* label, wxChoice*& choice, uint32_t bps) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    choice = RateChoice(this, kArqRates, std::size(kArqRates));
    for (size_t i = 0; i < std::size(kArqBps); ++i)
      if (kArqBps[i] == bps) choice->SetSelection(static_cast<int>(i));
    grid->Add(choice);
  };
  rate_row("ARQ Minimum Datarate", min_, o.arq_min_rate);
  rate_row("ARQ Maximum Datarate", max_, o.arq_max_rate);
  rate_row("ARQ Default Datarate", default_, o.arq_default_rate <= 11 ? kArqBps[o.arq_default_rate / 2] : 0);
  col->Add(grid, 0, wxALL, 4);
  auto* arq = new wxStaticBoxSizer(wxHORIZONTAL, this, "ARQ Mode");
  const char* modes[] = {"Fixed", "Variable", "Circuit"};
  for (int i = 0; i < 3; ++i) {
    mode_[i] = new wxRadioButton(arq->GetStaticBox(), wxID_ANY, modes[i], wxDefaultPosition, wxDefaultSize,
                                 i == 0 ? wxRB_GROUP : 0);
    mode_[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { mode_chosen_ = true; });
    if (kArqModes[i] == o.frame_size_mode) {
      mode_[i]->SetValue(true);
      mode_known_ = true;
    }
    arq->Add(mode_[i], 0, wxALL, 2);
  }
  col->Add(arq, 0, wxEXPAND | wxALL, 4);
  auto* il = new wxBoxSizer(wxHORIZONTAL);
  long_ = new wxRadioButton(this, wxID_ANY, "Long Interleave", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  short_ = new wxRadioButton(this, wxID_ANY, "Short Interleave");
  (o.arq_default_rate % 2 == 1 ? long_ : short_)->SetValue(true);
  il->Add(long_, 0, wxALL, 2);
  il->Add(short_, 0, wxALL, 2);
  col->Add(il);
  auto* broadcast = new wxStaticBoxSizer(wxVERTICAL, this, "Broadcast Mode");
  wxWindow* in_box = broadcast->GetStaticBox();
  auto* rate = new wxFlexGridSizer(2, 4, 8);
  rate->Add(new wxStaticText(in_box, wxID_ANY, "Datarate"), 0, wxALIGN_CENTER_VERTICAL);
  broadcast_ = RateChoice(in_box, kBroadcastList, std::size(kBroadcastList));
  if (o.broadcast_rate < std::size(kBroadcastByCode))
    broadcast_->SetStringSelection(kBroadcastByCode[o.broadcast_rate]);
  rate->Add(broadcast_);
  broadcast->Add(rate, 0, wxALL, 2);
  std::vector<wxWindow*> count;
  broadcast->Add(BuildForm(in_box, {fields_[2]}, &count), 0, wxALL, 2);
  col->Add(broadcast, 0, wxEXPAND | wxALL, 4);
  controls_ = {top[0], top[1], count[0], top[2], top[3]};
  FinishLayout(col);
  TransferDataToWindow();
}

void Fs1052OptionsDialog::OnOk() {
  if (!ReadForm(fields_, controls_)) return;
  Fs1052Options o = ReadOnWorker<Fs1052Options>([] { return *GetFs1052Options(); });
  o.immediate_mode = immediate ? 1 : 0;
  o.negotiate_every_series = negotiate ? 1 : 0;
  if (mode_known_ || mode_chosen_)
    for (int i = 0; i < 3; ++i)
      if (mode_[i]->GetValue()) o.frame_size_mode = kArqModes[i];
  if (const int r = default_->GetSelection(); r != wxNOT_FOUND)
    o.arq_default_rate = static_cast<uint32_t>(2 * r + (long_->GetValue() ? 1 : 0));
  o.frame_size = static_cast<uint32_t>(frame_size);
  o.retry_count = static_cast<uint32_t>(retries);
  if (const int r = min_->GetSelection(); r != wxNOT_FOUND) o.arq_min_rate = kArqBps[r];
  if (const int r = max_->GetSelection(); r != wxNOT_FOUND) o.arq_max_rate = kArqBps[r];
  o.broadcast = static_cast<uint32_t>(transmissions);
  const wxString b = broadcast_->GetStringSelection();
  for (size_t code = 0; code < std::size(kBroadcastByCode); ++code)
    if (b == kBroadcastByCode[code]) o.broadcast_rate = static_cast<uint32_t>(code);
  RunOnWorker([&] { SetFs1052Options(&o); });
  ConfigureDataLink();  // the data link takes the new options now, not at its next set-up
  Finish(wxID_OK);
}

// ---- MIL-STD 188-110 Options ----

namespace {
struct RateItem {
  const char* item;
  const char* rate;
};
constexpr RateItem kRates[] = {
    {"75 BPS LONG", "75NL"},    {"75 BPS SHORT", "75NS"},   {"150 BPS LONG", "150L"},
    {"150 BPS SHORT", "150S"},  {"300 BPS LONG", "300L"},   {"300 BPS SHORT", "300S"},
    {"600 BPS LONG", "600L"},   {"600 BPS SHORT", "600S"},  {"1200 BPS LONG", "1200L"},
    {"1200 BPS SHORT", "1200S"}, {"2400 BPS LONG", "2400L"}, {"2400 BPS SHORT", "2400S"},
    {"4800 BPS NONE", "4800S"}};

wxString RateCaption(const char* rate) { return rate && *rate ? Latin1(rate) : wxString("DATARATE"); }
}  // namespace

Modem110OptionsDialog::Modem110OptionsDialog(wxWindow* parent) : AleDialog(parent, "MIL-STD 188-110 Options") {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto group = [&](const char* caption, wxRadioButton** buttons, const char* const* labels, int chosen) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, caption);
    for (int i = 0; i < 3; ++i) {
      buttons[i] = new wxRadioButton(box->GetStaticBox(), wxID_ANY, labels[i], wxDefaultPosition, wxDefaultSize,
                                     i == 0 ? wxRB_GROUP : 0);
      box->Add(buttons[i], 0, wxALL, 2);
    }
    buttons[chosen >= 0 && chosen <= 2 ? chosen : 0]->SetValue(true);
    row->Add(box, 0, wxALL, 4);
  };
  const char* const modes[] = {"ASYNC", "FS-1052 DLP", "5066 DLP"};
  const char* const enables[] = {"OFF", "LINKED", "ALWAYS"};
  int data_mode = 0, enable_mode = 0;
  std::string stored_rate;
  RunOnWorker([&] {
    data_mode = GetModemDataMode();
    enable_mode = GetModemEnableMode();
    const char* r = GetModemDataRate();
    stored_rate = r ? r : "";
  });
  group("Mode", mode_, modes, data_mode);
  mode_[2]->Disable();
  group("", enable_, enables, enable_mode);
  // The button's caption is the rate; it says what it is for while none is
  // stored, and its box names it whatever the rate.
  auto* rate_box = new wxStaticBoxSizer(wxVERTICAL, this, "DATARATE");
  rate_ = new wxButton(rate_box->GetStaticBox(), wxID_ANY, RateCaption(stored_rate.c_str()));
  rate_box->Add(rate_, 0, wxALL, 2);
  row->Add(rate_box, 0, wxALL, 4);
  rate_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    wxMenu menu;
    for (size_t i = 0; i < std::size(kRates); ++i) menu.Append(wxID_HIGHEST + 1 + static_cast<int>(i), kRates[i].item);
    menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ChooseRate(kRates[e.GetId() - wxID_HIGHEST - 1].rate); });
    // Under the button: its place in the dialog's own coordinates (the
    // button stands in a box, whose coordinates its rectangle is in).
    PopupMenu(&menu, ScreenToClient(rate_->GetScreenRect().GetBottomLeft()));
  });
  FinishLayout(row);
}

void Modem110OptionsDialog::ChooseRate(const char* text) {
  // Kept for OK, as the buttons are: Cancel leaves the stored rate.
  chosen_rate_ = text;
  rate_->SetLabel(RateCaption(text));
}

void Modem110OptionsDialog::OnOk() {
  const int data_mode = mode_[1]->GetValue() ? 1 : mode_[2]->GetValue() ? 2 : 0;
  const int enable_mode = enable_[1]->GetValue() ? 1 : enable_[2]->GetValue() ? 2 : 0;
  const char* rate = chosen_rate_;
  RunOnWorker([=] {
    SetModemDataMode(data_mode);
    SetModemEnableMode(enable_mode);
    if (rate) SetModemDataRate(rate);
  });
  Finish(wxID_OK);
}
