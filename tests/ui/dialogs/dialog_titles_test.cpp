// Questions say what they ask in their body, and every dialog is at least
// as wide as its title as a window manager draws it (openbox cut "FTP
// Configuration" to "FTP ... ation"; without a window manager there is no
// title at all).
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/image.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialogs/address_dialogs.h"
#include "ui/dialogs/aqc_dialogs.h"
#include "ui/dialogs/channel_dialogs.h"
#include "ui/dialogs/data_settings_dialogs.h"
#include "ui/dialogs/dialog_test_env.h"
#include "ui/dialogs/own_address_dialogs.h"
#include "ui/frame/screen_windows.h"
#include "ui/window_driver.h"

namespace {

// The title's width in the bold face a window manager gives it.
int TitleWidth(wxDialog* d) {
  wxFont bold = d->GetFont();
  bold.MakeBold();
  int w = 0;
  d->GetTextExtent(d->GetTitle(), &w, nullptr, nullptr, nullptr, &bold);
  return w;
}

TEST(DialogTitles, QuestionsSayWhatTheyAskAndEveryDialogIsAsWideAsItsTitle) {
  dialog_test::FreshStation();
  struct Case {
    std::function<AleDialog*()> make;
    const char* asks;  // in the body, or nullptr for a dialog that is no question
  };
  const Case cases[] = {
      {[] { return new ResetDynamicAddressesDialog(nullptr); }, "Remove every other address added"},
      {[] { return new AqcConfirmDialog(nullptr, AqcConfirmDialog::kOperatorAck); }, "Send an operator ACK"},
      {[] { return new AqcConfirmDialog(nullptr, AqcConfirmDialog::kTerminateOwn); }, "End the link"},
      {[] { return new FtpConfigurationDialog(nullptr); }, nullptr},
      {[] { return new AddOwnAddressDialog(nullptr); }, nullptr},
      {[] { return new CurrentGroupSetupDialog(nullptr); }, nullptr},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AleDialog> d(c.make());
    SCOPED_TRACE(d->GetTitle().ToStdString());
    d->Show();
    if (c.asks) {
      EXPECT_NE(dialog_test::StaticTexts(d.get()).find(c.asks), std::string::npos);
    }
    // A picture of each, for people to look at.
    window_driver::PumpUntil([] { return false; }, 200);
    const wxRect r = d->GetScreenRect();
    std::vector<unsigned char> rgb = screen_windows::Capture(r.x, r.y, r.width, r.height);
    if (!rgb.empty()) {
      if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
      const std::filesystem::path dir = std::filesystem::path(ALE_BINARY_DIR) / "gui_screenshots";
      std::filesystem::create_directories(dir);
      wxImage(r.width, r.height, rgb.data(), true)
          .SaveFile((dir / ("Titled_" + d->GetTitle().ToStdString() + ".png")).string(), wxBITMAP_TYPE_PNG);
    }
    // Room beside the title for the manager's icon and its three buttons.
    EXPECT_GE(d->GetSize().x, TitleWidth(d.get()) + 100) << "title " << TitleWidth(d.get()) << " px";
    d->Hide();
  }
}

}  // namespace
