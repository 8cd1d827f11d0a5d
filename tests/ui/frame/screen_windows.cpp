/*
 * Asks the X server directly, through Xlib, for the screen's size, its top-level windows and its
 * pixels. Each public function opens a connection of its own and closes it on return, so no state
 * is shared and calls may come in any order. Without a display the results are zero or empty. The
 * window list walks the root's children and reads a title for each, going one level down where the
 * outer window has none.
 */
#include "screen_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace screen_windows {
namespace {

// unique_ptr skips its deleter for a null pointer, so a failed XOpenDisplay never reaches
// XCloseDisplay.
struct Closer {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using Connection = std::unique_ptr<Display, Closer>;

// The window's title: the toolkit sets both the UTF-8 and the old name.
bool TitleOf(Display* d, Window w, std::string* title) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  // The length 1024 counts 32-bit units, so at most 4096 bytes of title are read.
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
          Success &&
      data) {
    if (format == 8 && n > 0) *title = std::string(reinterpret_cast<char*>(data), n);
    XFree(data);
    // This tests the caller's string, so it must come in empty; an empty UTF-8 name falls through
    // to the old one.
    if (!title->empty()) return true;
  }
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    *title = name;
    XFree(name);
    return true;
  }
  return false;
}

}  // namespace

Size ScreenSize() {
  Connection d(XOpenDisplay(nullptr));
  if (!d) return {};
  return {DisplayWidth(d.get(), DefaultScreen(d.get())), DisplayHeight(d.get(), DefaultScreen(d.get()))};
}

std::vector<Shown> TopLevels() {
  std::vector<Shown> shown;
  Connection d(XOpenDisplay(nullptr));
  if (!d) return shown;
  const Window root = DefaultRootWindow(d.get());
  Window root_back, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d.get(), root, &root_back, &parent, &children, &count)) return shown;
  // XQueryTree lists children from the bottom of the stack to the top, and the result keeps that
  // order.
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d.get(), children[i], &a) || a.map_state != IsViewable || a.override_redirect)
      continue;
    Shown s;
    // X leaves the border out of a window's width: 200 with a border of 1 gives 202 here.
    s.x = a.x, s.y = a.y, s.width = a.width + 2 * a.border_width, s.height = a.height + 2 * a.border_width;
    s.client_width = a.width, s.client_height = a.height;
    // Under a window manager the client is a child of the manager's frame.
    if (!TitleOf(d.get(), children[i], &s.title)) {
      // The first titled child gives the title and the client size; if its attributes can't be
      // read, the outer window's size stays.
      Window r, p, *inner = nullptr;
      unsigned int m = 0;
      if (XQueryTree(d.get(), children[i], &r, &p, &inner, &m)) {
        for (unsigned int j = 0; j < m && s.title.empty(); ++j) {
          XWindowAttributes c;
          if (TitleOf(d.get(), inner[j], &s.title) && XGetWindowAttributes(d.get(), inner[j], &c))
            s.client_width = c.width, s.client_height = c.height;
        }
        if (inner) XFree(inner);
      }
    }
    shown.push_back(s);
  }
  if (children) XFree(children);
  return shown;
}

std::vector<unsigned char> Capture(int x, int y, int width, int height) {
  std::vector<unsigned char> rgb;
  Connection d(XOpenDisplay(nullptr));
  if (!d || width <= 0 || height <= 0) return rgb;
  // The rectangle must lie wholly on the screen, or the server answers with a BadMatch error.
  XImage* image = XGetImage(d.get(), DefaultRootWindow(d.get()), x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return rgb;
  rgb.reserve(3u * width * height);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue lowest: 0x3366CC gives
      // 0x33, 0x66, 0xCC.
      const unsigned long p = XGetPixel(image, col, row);
      rgb.push_back(static_cast<unsigned char>(p >> 16));
      rgb.push_back(static_cast<unsigned char>(p >> 8));
      rgb.push_back(static_cast<unsigned char>(p));
    }
  XDestroyImage(image);
  return rgb;
}

}  // namespace screen_windows
