// Forms: a settings dialog described as data. Each field names its label,
// its control (number, editable list, check box, text) and its limits, and
// points at the dialog's value it edits; the builder makes the controls and
// wxWidgets validators carry the limits, so a number out of range or a text
// too long gets the toolkit's standard message and the dialog stays open
// with nothing stored.
#pragma once
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

struct FormField {
  enum Kind { kNumber, kList, kCheck, kText, kNumberList };
  const char* label;
  Kind kind;
  // kNumber, kNumberList: the value and its range. kNumberList: a number
  // typed or picked from items that each begin with their number followed
  // by two blanks and a description ("3  com3 -> ...").
  unsigned long* number = nullptr;
  unsigned long min = 0, max = 0;
  // kList, kText: the text and its longest length; kList: the offered items
  // (sorted by the list, typed text forced to capitals).
  wxString* text = nullptr;
  int width = 0;
  std::vector<std::string> items = {};
  // kCheck.
  bool* check = nullptr;
  // What messages call the field when its label is blank (a box captioned
  // by its group's title).
  const char* name = nullptr;
};

// The same field, named name in messages.
inline FormField Named(FormField f, const char* name) {
  f.name = name;
  return f;
}

inline FormField NumberField(const char* label, unsigned long* v, unsigned long min, unsigned long max) {
  FormField f{label, FormField::kNumber};
  f.number = v;
  f.min = min;
  f.max = max;
  return f;
}
// Any 32-bit unsigned number; the dialog limits it itself. Not a number:
// "Please enter a positive integer."
constexpr unsigned long kAnyUnsigned = 0xFFFFFFFFul;
inline FormField UnsignedField(const char* label, unsigned long* v) { return NumberField(label, v, 0, kAnyUnsigned); }
inline FormField NumberListField(const char* label, unsigned long* v, unsigned long min, unsigned long max,
                                 std::vector<std::string> items) {
  FormField f = NumberField(label, v, min, max);
  f.kind = FormField::kNumberList;
  f.items = std::move(items);
  return f;
}
inline FormField ListField(const char* label, wxString* v, int width, std::vector<std::string> items) {
  FormField f{label, FormField::kList};
  f.text = v;
  f.width = width;
  f.items = std::move(items);
  return f;
}
inline FormField CheckField(const char* label, bool* v) {
  FormField f{label, FormField::kCheck};
  f.check = v;
  return f;
}
inline FormField TextField(const char* label, wxString* v, int width) {
  FormField f{label, FormField::kText};
  f.text = v;
  f.width = width;
  return f;
}

// A field's name as messages give it: its label without trailing blanks.
std::string FieldName(const char* label);

// The line that tells the operator a number was stored otherwise than typed
// ("DTM Retries: 0 is stored as 7."), or "" when it was stored as typed.
std::string StoredAsNotice(const char* label, unsigned long typed, unsigned long stored);

// The first field whose control holds a number out of its range or not a
// number: its message, naming the field ("Sync Errors: Please enter an
// integer between 0 and 3."), else
// "", and its control in *bad when given. Checked before anything is
// transferred, so nothing is half-stored. The boxes take any digits as they
// are typed (a box for 56..1023 starts empty, and 256 in a box for 0..255
// must be refused, not cut to 25): the limits are checked here, on OK.
std::string CheckForm(const std::vector<FormField>& fields, const std::vector<wxWindow*>& controls,
                      wxWindow** bad = nullptr);

// Builds the fields' controls into parent, laid out as label and control
// rows (check boxes carry their own label), and returns the sizer holding
// them. The controls, in field order, go to *controls when given.
wxSizer* BuildForm(wxWindow* parent, const std::vector<FormField>& fields,
                   std::vector<wxWindow*>* controls = nullptr);
