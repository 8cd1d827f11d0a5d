// What the tests that drive a whole window share: running its events until
// a condition holds, and pressing a button as the operator would.
#pragma once
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <thread>

namespace window_driver {

// Runs the window's events until done() or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Runs the window's events until w stands where it will stay: shown on the
// screen, its client area at the same place for twenty looks in a row. A window
// manager maps and moves a new window a while after Show returns: what is
// read of the window's place before then is where it was not yet (or no
// longer) shown.
inline bool PumpUntilPlaced(wxTopLevelWindow* w, int ms = 5000) {
  wxPoint last(-1, -1);
  int same = 0;
  return PumpUntil(
      [&] {
        if (!w->IsShownOnScreen()) return false;
        const wxPoint at = w->ClientToScreen(wxPoint(0, 0));
        same = at == last ? same + 1 : 0;
        last = at;
        return same >= 20;
      },
      ms);
}

inline void Click(wxWindow* button) {
  wxCommandEvent e(wxEVT_BUTTON, button->GetId());
  e.SetEventObject(button);
  button->ProcessWindowEvent(e);
}

}  // namespace window_driver
