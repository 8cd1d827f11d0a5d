// The top-level windows as the X server shows them, read through a
// connection of the test's own: the toolkit's idea of a native dialog's size
// (a file chooser's) is not always what stands on the screen.
#pragma once
#include <string>
#include <vector>

namespace screen_windows {

struct Shown {
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;  // in root coordinates
  // The program's own window in it: the same under no window manager, the
  // part inside the frame under one.
  int client_width = 0, client_height = 0;
};

struct Size {
  int width = 0, height = 0;
};

// The default screen's size in pixels.
Size ScreenSize();

// The mapped top-level windows (not the override-redirect ones: menus and
// tips), with a window manager's frame where there is one.
std::vector<Shown> TopLevels();

// The screen's pixels in the rectangle, 3 bytes (red, green, blue) a pixel,
// row by row; empty where the server gave none. (The toolkit's screen
// device showed a chooser opened after another one with the first one's
// pixels.)
std::vector<unsigned char> Capture(int x, int y, int width, int height);

}  // namespace screen_windows
