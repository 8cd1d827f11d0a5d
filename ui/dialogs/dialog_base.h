// What the station's dialogs share: closing with a result whether run
// modally or shown by a test, the address boxes (15 characters, capitals)
// and the sorted, editable lists of names.
#pragma once
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

struct FormField;

class AleDialog : public wxDialog {
 public:
  AleDialog(wxWindow* parent, const char* caption);
  // Ends the dialog with code (wxID_OK, wxID_CANCEL).
  void Finish(int code);
  // Adds the OK (and Cancel) buttons below the content and fits the dialog,
  // at least as wide as its title (a window manager cut a narrow dialog's
  // title short).
  void FinishLayout(wxSizer* content, bool cancel = true);
  // A question's dialog: the question in its body (its title alone was cut
  // by a window manager and absent without one), then OK and Cancel.
  void FinishQuestion(const std::string& question);
  // The OK handler subclasses override; the default closes with wxID_OK.
  virtual void OnOk();
  // Shows a warning (exclamation box, default caption) before the dialog
  // stays open; a dialog not run modally (tests) only keeps the text.
  void Warn(const std::string& text);
  const std::string& LastWarning() const { return last_warning_; }
  // The box a refused value came from takes the focus, its text selected,
  // for the operator to type again.
  void FocusRefused(wxWindow* box);
  // Checks the form's numbers (the first bad one is warned of and the
  // dialog stays open), then moves the controls to their values; false when
  // something was refused and nothing may be stored.
  bool ReadForm(const std::vector<FormField>& fields, const std::vector<wxWindow*>& controls);

 private:
  std::string last_warning_;
};

constexpr int kAddressChars = 15;



// A record's name field as a text (it need not end in a NUL).
template <size_t N>
std::string NameOf(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::string(field, n);
}
// A copy of the settings, taken on the worker (their one writer): a dialog
// fills its controls from it, and stores its edits there (RunOnWorker).
struct ConfigBlock;
ConfigBlock SettingsCopy();

// Names of the own addresses, other addresses and nets in use, in slot order.
std::vector<std::string> OwnAddressNamesInUse();
std::vector<std::string> OtherAddressNamesInUse();
std::vector<std::string> NetNamesInUse();

// Slots four to a line: "%.2d %-15s " for a named slot, dots for an empty
// one (name_of gives "").
std::string SlotListing(int slots, const std::function<std::string(int)>& name_of);

wxTextCtrl* NewAddressBox(wxWindow* parent, const std::string& value = "");
// An editable drop-down of names, sorted.
wxComboBox* NewNameList(wxWindow* parent, const std::vector<std::string>& names);
// The box's text (8-bit), at most limit characters.
std::string TextOf(const wxTextEntry* box, size_t limit);

// A dialog that offers names in a sorted drop-down (editable or not).
class NamePickDialog : public AleDialog {
 public:
  NamePickDialog(wxWindow* parent, const char* caption, const std::vector<std::string>& names,
                 bool editable = true);
  wxComboBox* List() { return list_; }
  std::string Chosen() const { return TextOf(list_, kAddressChars); }

 private:
  wxComboBox* list_;
};

// "Select Address", then the editor for the chosen name.
template <typename Editor>
void RunSelectThenEdit(wxWindow* parent, const std::vector<std::string>& names) {
  NamePickDialog select(parent, "Select Address", names);
  if (select.ShowModal() != wxID_OK) return;
  Editor edit(parent, select.Chosen());
  edit.ShowModal();
}

// The toolkit's file chooser opens at a size of its own (1096 x 822 here),
// whatever the screen, and takes no size from us: on a small screen its name
// box and buttons were off it. This caps it at the screen it opens on, with
// room for a window manager's frame (990 x 660 on 1000 x 700); on a larger
// screen it keeps its own size.
class wxFileDialog;
void FitFileDialog(wxFileDialog& d);

// A read-only listing in a fixed-width font, wide enough for its longest
// line (no column cut off at the right) and at most rows lines high, showing
// its first line when the dialog opens.
wxTextCtrl* NewListingBox(wxWindow* parent, const std::string& text, int rows);

// A masked box for a key of chars characters, wide enough to show every
// mask character of a full key: a narrower box scrolls the first one out.
wxTextCtrl* NewKeyBox(wxWindow* parent, const wxString& value, int chars);

// An AMD text box: capitals, at most 90 characters.
constexpr int kAmdTextChars = 90;
wxTextCtrl* NewAmdBox(wxWindow* parent, int limit = kAmdTextChars, int width = 420);
