// "Configuration" (Configuration/Properties): five pages of settings -
// "Alarms", "Scanning Section", "Calling", "Chat", "Rapid Call". Each page
// is a form; OK and Apply check the numbers of every page that was opened
// (a bad one: its page comes to the front with the range message, nothing
// is stored), a scanning section whose minimum is above its maximum and a
// changed rapid-call address that is not an ALE address, and then write
// those pages' settings; attempt counts outside 1 to 5 are stored as 1 or 5
// and the operator is told so. ALE.DAT takes them at its next save.
#pragma once
#include <wx/button.h>
#include <wx/notebook.h>

#include <string>
#include <vector>

#include "ui/dialogs/dialog_base.h"
#include "ui/dialogs/form.h"

class ConfigurationSheet : public AleDialog {
 public:
  explicit ConfigurationSheet(wxWindow* parent);
  void OnOk() override;
  // Writes the opened pages; false when a number was refused.
  bool Apply();
  // Filling the controls (here and when the sheet is shown) marks nothing.
  bool TransferDataToWindow() override;

  wxNotebook* Pages() { return book_; }
  wxButton* ApplyButton() { return apply_; }
  // The control of the field with this label.
  wxWindow* Control(const char* label);

 private:
  struct Page {
    const char* name;
    std::vector<FormField> fields;
    std::vector<wxWindow*> controls = {};
    bool opened = false;
  };
  enum { kScanningPage = 1, kRapidPage = 4 };
  // Stores a page on the worker; returns the notices of numbers stored
  // otherwise than typed.
  std::string StorePage(size_t index);
  // Brings the page to the front with the message, the box focused; false.
  bool Refuse(size_t page, size_t control, const std::string& why);

  std::vector<Page> pages_;
  wxNotebook* book_;
  wxButton* apply_;
  bool filling_ = false;
  bool call_alarm_ = false, amd_alarm_ = false, limit_ = false;
  unsigned long min_ = 0, max_ = 30, best_ = 1, all_ = 1;
  bool lqa_only_ = false, any_address_ = false, compression_ = false;
  wxString rapid_;
};
