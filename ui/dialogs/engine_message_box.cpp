// Engine message boxes. See engine_message_box.h.
#include "ui/dialogs/engine_message_box.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "ui/app/wx_text.h"

#ifdef ALE_HAVE_GTK3
#include <gtk/gtk.h>
#endif

EngineMessageBox::EngineMessageBox(wxWindow* parent, const std::string& text,
                                   const std::string& caption)
    : wxDialog(parent, wxID_ANY, caption.empty() ? wxString(" ALE Controller") : Latin1(caption)),
      text_(text) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX)),
           0, wxALL, 10);
  row->Add(new wxStaticText(this, wxID_ANY, Latin1(text)), 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(row, 1, wxEXPAND);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  col->Add(ok, 0, wxALL | wxALIGN_CENTER, 8);
  SetSizerAndFit(col);
  ok->SetDefault();
  ok->SetFocus();
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answered(); });
#ifdef ALE_HAVE_GTK3
  // A window group of its own: over a native file chooser, whose grab holds
  // the input of its group, the box took no click and Return went to the
  // chooser.
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, GTK_WINDOW(GetHandle()));
  g_object_unref(group);
#endif
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Answered(); });
}

void EngineMessageBox::Answered() {
  if (IsModal())
    EndModal(wxID_OK);
  else
    Destroy();
}
