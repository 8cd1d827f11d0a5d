// Test side: an X server of its own for a window program run as a child,
// with a window manager on it when asked.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// An X server of its own (and, when asked, the window manager on it) for
// the time of one child.
class OwnDisplay {
 public:
  OwnDisplay(const std::string& size, bool window_manager) {
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = size + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') display_ += c;
    close(fds[0]);
    if (display_.empty() || !window_manager) return;
    wm_ = fork();
    if (wm_ == 0) {
      setenv("DISPLAY", (":" + display_).c_str(), 1);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The manager is up once it has set its check window on the root.
    const std::string probe = "xprop -display :" + display_ + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window";
    for (int i = 0; i < 200 && std::system(probe.c_str()) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The server goes away under its clients, as a lost display does.
  void Lose() {
    if (xvfb_ <= 0) return;
    kill(xvfb_, SIGKILL);
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = -1;
  }
  // TERM, and KILL after 5 s for one that does not end on it.
  ~OwnDisplay() {
    for (pid_t p : {wm_, xvfb_}) {
      if (p <= 0) continue;
      kill(p, SIGTERM);
      int i = 0;
      while (waitpid(p, nullptr, WNOHANG) == 0 && i++ < 100) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (i > 100) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
      }
    }
  }
  const std::string& Name() const { return display_; }

 private:
  pid_t xvfb_ = -1, wm_ = -1;
  std::string display_;
};
