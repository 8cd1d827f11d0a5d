// The tune bar. See bars.h.
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <iterator>

#include "ui/app/wx_text.h"
#include "ui/bars/bars.h"

namespace {

wxColour ColourOf(MeterColour c) {
  switch (c) {
    case MeterColour::kRed: return wxColour(255, 0, 0);
    case MeterColour::kGreen: return wxColour(0, 255, 0);
    case MeterColour::kYellow: return wxColour(255, 255, 0);
    case MeterColour::kOrange: return wxColour(255, 128, 0);
    case MeterColour::kBlack: break;
  }
  return wxColour(0, 0, 0);
}

const wxColour kBarGrey(200, 200, 200);

}  // namespace

void DrawMeters(wxDC& dc, const MeterSnapshot& s, int w, int h, bool tones) {
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(0, 0, w, h);
  if (s.transmitting) {
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const MeterText& t : ComputeTransmitTexts(s, w, h, dc.GetCharHeight())) {
      dc.SetTextForeground(ColourOf(t.colour));
      dc.DrawText(t.text, t.x, t.y);
    }
    return;
  }
  if (tones) {
    for (const ToneBar& b : ComputeToneBars(s, h)) {
      dc.SetBrush(wxBrush(ColourOf(b.fill)));
      dc.SetPen(*wxBLACK_PEN);
      dc.DrawRectangle(b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
    }
    return;
  }
  const TimingTrace t = ComputeTimingTrace(s, h);
  dc.SetPen(wxPen(ColourOf(t.line), 1));
  for (int k = 1; k < 64; ++k) dc.DrawLine(3 * (k - 1), h - t.y[k - 1], 3 * k, h - t.y[k]);
  dc.SetBrush(wxBrush(ColourOf(t.marker)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(t.marker_x, 0, 3, h);
}

TuneBar::TuneBar(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  SetBackgroundColour(kBarGrey);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "T\nU\nN\nE"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
  meter_ = new wxPanel(this, wxID_ANY, wxDefaultPosition,
                       ConvertDialogToPixels(wxSize(131, 40)), wxBORDER_SUNKEN);
  meter_->SetBackgroundStyle(wxBG_STYLE_PAINT);
  meter_->Bind(wxEVT_PAINT, &TuneBar::OnMeterPaint, this);
  row->Add(meter_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
  auto* mode = new wxBoxSizer(wxVERTICAL);
  tones_ = new wxRadioButton(this, wxID_ANY, "Tones", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  sync_ = new wxRadioButton(this, wxID_ANY, "Sync");
  mode->Add(tones_);
  mode->Add(sync_);
  row->Add(mode, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "FS - 1052 ");
  data_link_box_ = box->GetStaticBox();
  data_link_ = new wxStaticText(box->GetStaticBox(), wxID_ANY, "", wxDefaultPosition,
                                wxSize(160, -1), wxST_NO_AUTORESIZE);
  box->Add(data_link_, 0, wxALL, 2);
  row->Add(box, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
  auto* texts = new wxFlexGridSizer(2, 2, 2, 4);
  texts->Add(new wxStaticText(this, wxID_ANY, "ALE Mode:"));
  ale_mode_ = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(90, -1), wxST_NO_AUTORESIZE);
  texts->Add(ale_mode_);
  texts->Add(new wxStaticText(this, wxID_ANY, "Scan Group:"));
  scan_group_ = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(160, -1), wxST_NO_AUTORESIZE);
  texts->Add(scan_group_);
  row->Add(texts, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
  resources_ = new wxButton(this, wxID_ANY, "RESOURCES");
  man_sound_ = new wxButton(this, wxID_ANY, "MAN SOUND");
  // One above the other: side by side the row was wider than the window,
  // which squeezed MAN SOUND below its size.
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(resources_, 0, wxEXPAND | wxBOTTOM, 2);
  buttons->Add(man_sound_, 0, wxEXPAND);
  row->Add(buttons, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
  // Kept for the recorder's state; never shown.
  recording_ = new wxStaticText(this, wxID_ANY, "");
  recording_->Hide();
  SetSizer(row);
  Bind(wxEVT_PAINT, &TuneBar::OnPaint, this);
}

// The theme draws a group box's frame in a grey that vanishes on the bar's
// grey, leaving "FS - 1052" looking like a bare label: a darker line is drawn
// round it, just outside the theme's own, broken where the caption stands.
void TuneBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  wxRect r = data_link_box_->GetRect();
  const int top = data_link_box_->GetCharHeight() / 2;
  r.y += top;
  r.height -= top;
  r.Inflate(1);
  dc.SetFont(data_link_box_->GetFont());
  const int caption_end = r.x + dc.GetTextExtent(data_link_box_->GetLabel()).x + 4;
  dc.SetPen(wxPen(wxColour(120, 120, 120)));
  const wxPoint corners[] = {{std::min(caption_end, r.GetRight()), r.y}, r.GetTopRight(), r.GetBottomRight(),
                             r.GetBottomLeft(), r.GetTopLeft()};
  dc.DrawLines(int(std::size(corners)), corners);
}

void TuneBar::CheckTones() { tones_->SetValue(true); }

void TuneBar::PaintMeters(int draw) {
  snapshot_ = TakeMeterSnapshot();
  draw_ = draw == 1;
  meter_->Refresh(false);
}

void TuneBar::OnMeterPaint(wxPaintEvent&) {
  wxPaintDC paint(meter_);
  const wxSize size = meter_->GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  if (!picture_.IsOk() || picture_.GetSize() != size) picture_.Create(size.x, size.y, 24);
  {
    wxMemoryDC mem(picture_);
    MeterSnapshot s = snapshot_;
    if (!draw_ && !s.transmitting) {
      mem.SetBrush(*wxBLACK_BRUSH);
      mem.DrawRectangle(0, 0, size.x, size.y);
    } else {
      DrawMeters(mem, s, size.x, size.y, tones_->GetValue());
    }
  }
  paint.DrawBitmap(picture_, 0, 0);
  ++paints_;
}

void TuneBar::SetDataLinkText(const std::string& text) { data_link_->SetLabelText(Latin1(text)); }
void TuneBar::SetAleModeText(const std::string& text) { ale_mode_->SetLabelText(Latin1(text)); }
void TuneBar::SetScanGroupText(const std::string& text) { scan_group_->SetLabelText(Latin1(text)); }
void TuneBar::SetRecordingText(const std::string& text) { recording_->SetLabelText(Latin1(text)); }
