// The Radio Control panel. See radio_control_dialog.h.
#include "ui/dialogs/radio_control_dialog.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <mutex>

#include "core/database/config_block.h"
#include "core/event_queue.h"
#include "core/worker_call.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_models.h"
#include "radio/radio_muting.h"
#include "radio/radio_state.h"

namespace {

// The mode display's text for a mode code ("" for a code it does not name);
// the two data modes only where asked.
const char* ModeName(uint32_t code, bool data_modes) {
  switch (code) {
    case 0: return " LSB ";
    case 1: return " USB ";
    case 3: return " FM  ";
    case 5: return " AM  ";
    case 21: return data_modes ? "LSB-D" : nullptr;
    case 22: return data_modes ? "USB-D" : nullptr;
    default: return nullptr;
  }
}

std::string HzText(uint32_t hz) {
  char s[16];
  std::snprintf(s, sizeof s, " %u", hz);
  return s;
}

bool In(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Kenwood identifications whose receivers take a volume level.
bool KenwoodHasVolume(int id) { return In(id, {15, 17, 18, 19, 20, 21}); }

class AreYouSureDialog : public AleDialog {
 public:
  explicit AreYouSureDialog(wxWindow* parent) : AleDialog(parent, "Are you sure !") {
    FinishQuestion("Store the panel's frequency and mode as a new channel (the first free one)?");
  }
};

}  // namespace

uint64_t PanelEntryHz(const std::string& entry, uint32_t multiplier) {
  size_t i = 0;
  while (i < entry.size() && entry[i] == ' ') ++i;
  auto digit = [&](size_t at) { return at < entry.size() && entry[at] >= '0' && entry[at] <= '9'; };
  // Past the upper limit the exact value no longer matters.
  constexpr uint64_t kEnough = 10ull * kPanelHighestHz;
  uint64_t hz = 0;
  for (; digit(i); ++i) hz = std::min<uint64_t>(kEnough, hz * 10 + static_cast<uint64_t>(entry[i] - '0')) ;
  hz *= multiplier;
  if (i < entry.size() && entry[i] == '.') {
    // Each fraction digit is worth a tenth of the one before; below 1 Hz
    // nothing is left (truncation).
    uint64_t unit = multiplier;
    for (++i; digit(i) && unit >= 10; ++i) {
      unit /= 10;
      hz += unit * static_cast<uint64_t>(entry[i] - '0');
    }
  }
  return hz;
}

int PanelVolumeMaximum(int t, int kenwood_id) {
  const RadioModel* m = FindRadioModel(t);
  if (m == nullptr) return kPanelVolumeNone;
  if (m->panel_volume == kPanelVolumeByKenwoodModel) return KenwoodHasVolume(kenwood_id) ? 255 : kPanelVolumeNone;
  return m->panel_volume;
}

RadioControlDialog::RadioControlDialog(wxWindow* parent) : AleDialog(parent, "Radio Control ") {
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  // The toolkit draws no border round a static text: each display sits in
  // a sunken panel of its own.
  auto display = [&](long align) {
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
    auto* text = new wxStaticText(panel, wxID_ANY, "", wxDefaultPosition, wxSize(200, -1),
                                  align | wxST_NO_AUTORESIZE);
    auto* inside = new wxBoxSizer(wxVERTICAL);
    inside->Add(text, 0, wxEXPAND | wxALL, 3);
    panel->SetSizer(inside);
    left->Add(panel, 0, wxEXPAND | wxALL, 3);
    return text;
  };
  mode_box_ = display(wxALIGN_CENTRE_HORIZONTAL);
  entry_box_ = display(0);

  auto button = [this](wxSizer* into, const char* label, std::function<void()> run) {
    auto* b = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxSize(56, -1));
    b->Bind(wxEVT_BUTTON, [run](wxCommandEvent&) { run(); });
    into->Add(b, 0, wxALL, 2);
  };
  auto* keys = new wxGridSizer(4, 2, 2);
  const char* labels[] = {"1", "2", "3", "ENTER", "4", "5", "6", "CLEAR", "7", "8", "9", "DEL",
                          "*", "0", "Mhz", "Khz"};
  for (const char* l : labels) {
    const std::string s = l;
    if (s.size() == 1)
      button(keys, l, [this, s] { Key(s == "*" ? '.' : s[0]); });
    else if (s == "ENTER")
      button(keys, l, [this] { Enter(1); });
    else if (s == "CLEAR")
      button(keys, l, [this] { ClearEntry(); });
    else if (s == "DEL")
      button(keys, l, [this] { DeleteLast(); });
    else
      button(keys, l, [this, s] { Enter(s == "Mhz" ? 1000000 : 1000); });
  }
  left->Add(keys);
  auto* modes = new wxBoxSizer(wxHORIZONTAL);
  const std::pair<const char*, uint32_t> mode_keys[] = {{"USB", 1}, {"LSB", 0}, {"FM", 3}, {"AM", 5}};
  for (const auto& [label, code] : mode_keys) {
    const uint32_t c = code;
    button(modes, label, [this, c] { ChooseMode(c); });
  }
  left->Add(modes);
  auto* steps = new wxStaticBoxSizer(wxHORIZONTAL, this, "Step");
  const std::pair<const char*, uint32_t> step_keys[] = {{"1 Hz", 1}, {"10 Hz", 10}, {"100 Hz", 100},
                                                        {"1 KHz", 1000}};
  for (const auto& [label, hz] : step_keys) {
    auto* r = new wxRadioButton(steps->GetStaticBox(), wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                hz == 1 ? wxRB_GROUP : 0);
    const uint32_t h = hz;
    r->Bind(wxEVT_RADIOBUTTON, [this, h](wxCommandEvent&) { SetStepHz(h); });
    if (hz == 1000) r->SetValue(true);
    steps->Add(r, 0, wxALL, 2);
  }
  left->Add(steps, 0, wxEXPAND | wxALL, 2);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  button(row, "UP", [this] { Step(+1); });
  button(row, "DN", [this] { Step(-1); });
  button(row, "SAVE", [this] { Save(); });
  button(row, "SCAN", [this] { Scan(); });
  button(row, "MUTE", [] { RadioMuteToggle(); });
  left->Add(row);
  columns->Add(left);

  auto* vol = new wxStaticBoxSizer(wxVERTICAL, this, "VOL");
  volume_group_ = vol->GetStaticBox();
  volume_ = new wxSlider(volume_group_, wxID_ANY, 0, 0, 100, wxDefaultPosition, wxSize(-1, 200),
                         wxSL_VERTICAL | wxSL_BOTH);
  vol->Add(volume_, 1, wxEXPAND | wxALL, 4);
  columns->Add(vol, 0, wxEXPAND | wxALL, 4);
  volume_->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent& e) {
    VolumeMoved();
    e.Skip();
  });

  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(columns, 1, wxEXPAND | wxALL, 6);
  auto* quit = new wxButton(this, wxID_CANCEL, "QUIT");
  quit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); });
  col->Add(quit, 0, wxALIGN_CENTER | wxALL, 6);
  SetEscapeId(wxID_CANCEL);
  // The keyboard's Enter closes the panel, whichever button has the focus.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER)
      Finish(wxID_OK);
    else
      e.Skip();
  });

  // A fresh scratch record each opening (10 MHz USB), stored but not tuned.
  scratch_ = ChannelRecord{};
  scratch_.number = 0;
  scratch_.rx_mode = scratch_.tx_mode = 1;
  scratch_.rx_frequency = scratch_.tx_frequency = 10000000;
  {
    std::lock_guard<std::recursive_mutex> g(WorkChannelLock());
    StoreChannelRecord(&scratch_);
  }
  FollowCurrentChannel(true);

  const int max = PanelVolumeMaximum(GetRadioType(), RadioState().kenwood_model_id.load());
  volume_max_ = max > 0 ? max : 100;
  if (max > 0) {
    volume_->SetRange(0, max);
    volume_->SetValue(max - std::clamp(RadioResetVolume(), 0, max));
  } else if (max == 0) {
    volume_group_->Hide();
    volume_->Hide();
  }
  SetSizerAndFit(col);
  UpdateDisplay();
}

void RadioControlDialog::UpdateDisplay() {
  mode_box_->SetLabel(mode_text_);
  entry_box_->SetLabel(entry_text_);
}

void RadioControlDialog::FollowChannel(const ChannelRecord* rec, bool data_modes) {
  if (!rec) return;
  frequency_ = rec->rx_frequency;
  entry_text_ = HzText(frequency_);
  if (const char* m = ModeName(rec->rx_mode, data_modes))
    mode_text_ = m;
  else if (data_modes)
    mode_text_.clear();  // at opening an unknown mode shows nothing
}

namespace {
// A copy of the current channel's record, taken on the worker; false when
// there is none.
bool CurrentChannelCopy(ChannelRecord* out) {
  return ReadOnWorker<bool>([out] {
    const ChannelRecord* rec = GetChannelRecord(GetCurrentChannel());
    if (rec) *out = *rec;
    return rec != nullptr;
  });
}
}  // namespace

void RadioControlDialog::FollowCurrentChannel(bool data_modes) {
  ChannelRecord rec{};
  if (CurrentChannelCopy(&rec)) FollowChannel(&rec, data_modes);
}

void RadioControlDialog::Key(char c) {
  if (!typing_) {
    entry_text_.assign(1, c);
    typing_ = true;
  } else {
    entry_text_ += c;
  }
  UpdateDisplay();
}

void RadioControlDialog::ClearEntry() {
  entry_text_.clear();
  typing_ = true;
  UpdateDisplay();
}

void RadioControlDialog::DeleteLast() {
  if (!typing_) {
    entry_text_.clear();
    typing_ = true;
  } else if (entry_text_.size() >= 2) {
    entry_text_.pop_back();
  }
  UpdateDisplay();
}

void RadioControlDialog::StoreAndTune() {
  // Channel 0 is shared with the CAT emulation and manual keying.
  std::lock_guard<std::recursive_mutex> g(WorkChannelLock());
  StoreChannelRecord(&scratch_);
  RadioTuneChannelNow(&scratch_);
}

void RadioControlDialog::Enter(uint32_t multiplier) {
  if (!typing_) return;
  const uint64_t hz = PanelEntryHz(entry_text_, multiplier);
  if (hz < kPanelLowestHz || hz > kPanelHighestHz) {
    // Refused, the entry kept for the operator to mend: nothing is tuned.
    const size_t from = entry_text_.find_first_not_of(' ');
    const std::string typed = from == std::string::npos ? "0" : entry_text_.substr(from);
    const char* unit = multiplier == 1000000 ? " MHz" : multiplier == 1000 ? " kHz" : " Hz";
    Warn("Frequency " + typed + unit + " is outside the panel's range, " + std::to_string(kPanelLowestHz) + " to " +
         std::to_string(kPanelHighestHz) + " Hz: nothing was tuned.");
    return;
  }
  frequency_ = static_cast<uint32_t>(hz);
  entry_text_ = HzText(frequency_);
  scratch_.rx_frequency = scratch_.tx_frequency = frequency_;
  StoreAndTune();
  typing_ = false;
  UpdateDisplay();
}

void RadioControlDialog::Step(int direction) {
  const int64_t next = static_cast<int64_t>(frequency_) + direction * static_cast<int64_t>(step_);
  if (direction > 0 ? next <= kPanelHighestHz : next >= kPanelLowestHz) {
    frequency_ = static_cast<uint32_t>(next);
    scratch_.rx_frequency = scratch_.tx_frequency = frequency_;
    StoreAndTune();
  } else {
    frequency_ = direction > 0 ? kPanelHighestHz : kPanelLowestHz;
  }
  entry_text_ = HzText(frequency_);
  UpdateDisplay();
}

void RadioControlDialog::ChooseMode(uint32_t code) {
  mode_text_ = ModeName(code, false);
  scratch_.rx_mode = scratch_.tx_mode = code;
  {
    std::lock_guard<std::recursive_mutex> g(WorkChannelLock());
    StoreChannelRecord(&scratch_);
    const RadioModel* m = FindRadioModel(GetRadioType());
    if (m != nullptr && m->panel_channel != nullptr) {
      m->panel_channel(&scratch_);
    } else {
      RadioTuneChannelNow(&scratch_);
    }
  }
  UpdateDisplay();
}

void RadioControlDialog::Save() {
  scratch_.used = 1;
  scratch_.attn = 0;
  scratch_.permission = 0;  // receive only
  scratch_.own_address = 0;
  scratch_.antenna = 0;
  scratch_.power = 0;
  scratch_.usage = 0;
  scratch_.lp_key = 0;
  scratch_.sounding_countdown = 0;
  scratch_.groups = 1;
  AreYouSureDialog sure(this);
  if (sure.ShowModal() == wxID_OK && scratch_.rx_frequency != 0) {
    const ChannelRecord rec = scratch_;
    RunOnWorker([&rec] {
      ChannelRecord copy = rec;
      AddChannelRecord(&copy);
    });
  }
}

void RadioControlDialog::Scan() {
  PostSimpleEvent(kEventToggleScan);
  FollowCurrentChannel(false);
  UpdateDisplay();
}

void RadioControlDialog::VolumeMoved() {
  if (PanelVolumeMaximum(GetRadioType(), RadioState().kenwood_model_id.load()) < 0) return;
  const int level = volume_max_ - volume_->GetValue();
  if (level != RadioResetVolume()) RadioSetVolume(level);
}

void RadioControlDialog::ShowCurrentChannel() {
  if (typing_) return;
  ChannelRecord rec{};
  if (CurrentChannelCopy(&rec)) ShowChannel(&rec);
}

void RadioControlDialog::ShowChannel(const ChannelRecord* rec) {
  if (typing_ || !rec) return;
  FollowChannel(rec, false);
  UpdateDisplay();
}
