// The form builder. See form.h.
#include "ui/dialogs/form.h"

#include <wx/stattext.h>
#include <wx/valgen.h>
#include <wx/valnum.h>
#include <wx/valtext.h>

#include "ui/app/capitals.h"
#include "ui/app/wx_text.h"

namespace {

// The number a kNumberList control holds: its whole text as a number, or an
// item's text (its number, two blanks, the description); false otherwise.
bool NumberOfListText(const FormField& f, const wxString& typed, unsigned long* v) {
  const wxString text = typed.Strip(wxString::both);
  for (const std::string& item : f.items)
    if (text == Latin1(item)) return Latin1(item).BeforeFirst(' ').ToULong(v);
  return !text.empty() && !text.StartsWith("-") && !text.StartsWith("+") && text.ToULong(v);
}

// Moves a kNumberList value: shown as its item when there is one.
class NumberListValidator : public wxValidator {
 public:
  explicit NumberListValidator(const FormField& f) : field_(f) {}
  wxObject* Clone() const override { return new NumberListValidator(field_); }
  bool Validate(wxWindow*) override { return true; }  // CheckForm checks
  bool TransferToWindow() override {
    const std::string number = std::to_string(*field_.number);
    wxString shown = Latin1(number);
    for (const std::string& item : field_.items)
      if (item.rfind(number + "  ", 0) == 0) shown = Latin1(item);
    static_cast<wxComboBox*>(GetWindow())->SetValue(shown);
    return true;
  }
  bool TransferFromWindow() override {
    unsigned long v = 0;
    if (!NumberOfListText(field_, static_cast<wxComboBox*>(GetWindow())->GetValue(), &v)) return false;
    *field_.number = v;
    return true;
  }

 private:
  FormField field_;
};

}  // namespace

wxSizer* BuildForm(wxWindow* parent, const std::vector<FormField>& fields,
                   std::vector<wxWindow*>* controls) {
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  for (const FormField& f : fields) {
    wxWindow* control = nullptr;
    switch (f.kind) {
      case FormField::kNumber: {
        // Digits only; the range is CheckForm's (see form.h).
        wxIntegerValidator<unsigned long> v(f.number);
        auto* box = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(110, -1), 0, v);
        control = box;
        break;
      }
      case FormField::kList: {
        wxArrayString items;
        for (const std::string& s : f.items) items.Add(Latin1(s));
        auto* list = new wxComboBox(parent, wxID_ANY, "", wxDefaultPosition, wxSize(150, -1), items,
                                    wxCB_SORT | wxCB_DROPDOWN, wxTextValidator(wxFILTER_NONE, f.text));
        list->SetMaxLength(f.width);
        ForceCapitals(list);
        control = list;
        break;
      }
      case FormField::kNumberList: {
        wxArrayString items;
        for (const std::string& item : f.items) items.Add(Latin1(item));
        control = new wxComboBox(parent, wxID_ANY, "", wxDefaultPosition, wxSize(260, -1), items, wxCB_DROPDOWN,
                                 NumberListValidator(f));
        break;
      }
      case FormField::kText: {
        auto* box = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(220, -1), 0,
                                   wxTextValidator(wxFILTER_NONE, f.text));
        box->SetMaxLength(f.width);
        control = box;
        break;
      }
      case FormField::kCheck:
        control = new wxCheckBox(parent, wxID_ANY, f.label, wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(f.check));
        break;
    }
    if (f.kind == FormField::kCheck)
      grid->AddSpacer(1);
    else
      grid->Add(new wxStaticText(parent, wxID_ANY, f.label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 0, wxEXPAND);
    if (controls) controls->push_back(control);
  }
  return grid;
}

std::string CheckForm(const std::vector<FormField>& fields, const std::vector<wxWindow*>& controls,
                      wxWindow** bad) {
  for (size_t i = 0; i < fields.size() && i < controls.size(); ++i) {
    const FormField& f = fields[i];
    unsigned long v = 0;
    bool number = false;
    if (f.kind == FormField::kNumber) {
      const wxString text = static_cast<wxTextCtrl*>(controls[i])->GetValue().Strip(wxString::both);
      number = !text.empty() && text.ToULong(&v) && !text.StartsWith("-") && !text.StartsWith("+");
    } else if (f.kind == FormField::kNumberList) {
      number = NumberOfListText(f, static_cast<wxComboBox*>(controls[i])->GetValue(), &v);
    } else {
      continue;
    }
    if (!number || v < f.min || v > f.max) {
      if (bad) *bad = controls[i];
      const std::string name = FieldName(f.name ? f.name : f.label) + ": ";
      if (f.min == 0 && f.max == kAnyUnsigned) return name + "Please enter a positive integer.";
      return name + wxString::Format("Please enter an integer between %lu and %lu.", f.min, f.max).ToStdString();
    }
  }
  return "";
}

std::string FieldName(const char* label) {
  std::string name = label ? label : "";
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string StoredAsNotice(const char* label, unsigned long typed, unsigned long stored) {
  if (typed == stored) return "";
  return FieldName(label) + ": " + std::to_string(typed) + " is stored as " + std::to_string(stored) + ".\n";
}
