// The dialog tests' shared environment. See dialog_test_env.h.
#include "dialog_test_env.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <filesystem>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/front_end.h"
#include "ui/dialogs/dialog_base.h"

// A plain application object: these tests need the toolkit, not the station.
wxIMPLEMENT_APP_NO_MAIN(wxApp);

namespace {

namespace fs = std::filesystem;

class BoxRecorder : public NullFrontEnd {
 public:
  void MessageBox(const char* text, const char*) override { dialog_test::EngineBoxes().emplace_back(text); }
};

class ModalRecorder : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
      dialog_test::ModalBoxes().push_back(box->GetMessage().ToStdString());
    else {
      dialog_test::ModalBoxes().push_back(dialog->GetTitle().ToStdString());
      dialog_test::ModalTexts().push_back(dialog_test::StaticTexts(dialog));
    }
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

BoxRecorder g_boxes;
ModalRecorder g_modal;
fs::path g_folder;

class DialogEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_folder = fs::temp_directory_path() / ("ale_gui_dialogs_" + std::to_string(getpid()));
    fs::create_directories(g_folder);
    fs::current_path(g_folder);
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    g_modal.Register();
    SetFrontEnd(&g_boxes);
    LoadAleDatabase();
  }
  void TearDown() override {
    SetFrontEnd(nullptr);
    g_modal.Unregister();
    wxEntryCleanup();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(g_folder);
  }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

}  // namespace

namespace dialog_test {
std::vector<std::string>& EngineBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
std::vector<std::string>& ModalBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
std::vector<std::string>& ModalTexts() {
  static std::vector<std::string> texts;
  return texts;
}
std::string StaticTexts(wxWindow* w) {
  std::string all;
  for (wxWindow* c : w->GetChildren()) {
    std::string t = dynamic_cast<wxStaticText*>(c) ? c->GetLabel().ToStdString() : StaticTexts(c);
    if (!t.empty()) all += (all.empty() ? "" : " ") + t;
  }
  return all;
}
void Clear() {
  EngineBoxes().clear();
  ModalBoxes().clear();
  ModalTexts().clear();
}
void FreshStation() {
  *GetConfig() = ConfigBlock{};
  ResetAleDatabase();
  Clear();
}
std::string Folder() { return g_folder.string(); }
void PressOk(AleDialog& d) {
  wxWindow* ok = d.FindWindow(wxID_OK);
  wxCommandEvent e(wxEVT_BUTTON, wxID_OK);
  e.SetEventObject(ok);
  ok->ProcessWindowEvent(e);
}
}  // namespace dialog_test
