// The main window's two bars: the tune bar at the top (meter area with the
// tone bars or the timing curve, the data-link, ALE mode and scan-group
// texts, RESOURCES and MAN SOUND) and the message entry bar at the bottom
// (address, message kind, text, SEND DATA, RESET and the report/command
// button).
#pragma once
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <string>

#include "ui/bars/meter_model.h"

class wxDC;

// Draws the meter area of size w x h from a snapshot: transmitting, the tone
// bars (tones) or the timing curve.
void DrawMeters(wxDC& dc, const MeterSnapshot& s, int w, int h, bool tones);

class TuneBar : public wxPanel {
 public:
  explicit TuneBar(wxWindow* parent);

  // Takes a new snapshot and redraws the meter area.
  void PaintMeters(int draw);
  void SetDataLinkText(const std::string& text);
  void SetAleModeText(const std::string& text);
  void SetScanGroupText(const std::string& text);
  void SetRecordingText(const std::string& text);
  void CheckTones();

  bool TonesChecked() const { return tones_->GetValue(); }
  // The picture last drawn into the meter area, and how many times it was.
  const wxBitmap& MeterPicture() const { return picture_; }
  int MeterPaintCount() const { return paints_; }
  wxWindow* Meter() { return meter_; }
  wxButton* ResourcesButton() { return resources_; }
  wxButton* ManSoundButton() { return man_sound_; }
  wxRadioButton* SyncButton() { return sync_; }
  wxStaticBox* DataLinkBox() { return data_link_box_; }

 private:
  void OnMeterPaint(wxPaintEvent& event);
  void OnPaint(wxPaintEvent& event);

  wxPanel* meter_;
  wxRadioButton* tones_;
  wxRadioButton* sync_;
  wxStaticBox* data_link_box_;
  wxStaticText* data_link_;
  wxStaticText* ale_mode_;
  wxStaticText* scan_group_;
  wxStaticText* recording_;
  wxButton* resources_;
  wxButton* man_sound_;
  MeterSnapshot snapshot_;
  bool draw_ = true;
  wxBitmap picture_;
  int paints_ = 0;
};

class DataBar : public wxPanel {
 public:
  explicit DataBar(wxWindow* parent);

  // "ARQ" off, "AMD" on, the other kinds off.
  void InitButtons();
  void EnableBar(int flag);
  void SendData();
  void ResetModem();
  void SendGprOrCommand();

  wxTextCtrl* Address() { return address_; }
  wxTextCtrl* Text() { return text_; }
  wxCheckBox* Mmi() { return mmi_; }
  wxCheckBox* Arq() { return arq_; }
  wxRadioButton* Amd() { return amd_; }
  wxRadioButton* Dtm() { return dtm_; }
  wxRadioButton* Dbm() { return dbm_; }
  wxRadioButton* Fs1052() { return fs1052_; }
  wxButton* GprButton() { return gpr_; }
  wxButton* SendButton() { return send_; }

 private:
  void OnUpdateUi(wxUpdateUIEvent& event);
  std::string ReadText(wxTextCtrl* box, size_t limit) const;

  wxTextCtrl* address_;
  wxRadioButton* amd_;
  wxRadioButton* dtm_;
  wxRadioButton* dbm_;
  wxRadioButton* fs1052_;
  wxCheckBox* arq_;
  wxButton* reset_;
  wxButton* send_;
  wxCheckBox* mmi_;
  wxTextCtrl* text_;
  wxButton* gpr_;
};
