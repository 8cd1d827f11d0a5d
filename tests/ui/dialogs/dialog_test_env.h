// What the dialog tests share: the toolkit started once for the program, a
// loaded database in a folder of its own (no engine threads), the engine's
// message boxes recorded, and every modal box (a validator's standard
// message) recorded and answered instead of waiting.
#pragma once
#include <string>
#include <vector>

class AleDialog;
class wxWindow;

namespace dialog_test {
// Texts of the engine's message boxes since the last Clear.
std::vector<std::string>& EngineBoxes();
// Messages of the modal boxes the toolkit showed since the last Clear.
std::vector<std::string>& ModalBoxes();
// The static texts of each modal dialog (other than a message box) shown
// since the last Clear, joined by blanks.
std::vector<std::string>& ModalTexts();
// The static texts below w, joined by blanks.
std::string StaticTexts(wxWindow* w);
void Clear();
// A fresh station's database, as a first start makes it: every setting
// (not only those with a default), no records; and Clear. Each test starts
// from it, so no test sees what another one stored.
void FreshStation();
// The station folder of the test program.
std::string Folder();
void PressOk(AleDialog& d);
}  // namespace dialog_test
