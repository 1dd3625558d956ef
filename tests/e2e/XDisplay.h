// A test's own view of an X server: find a process's window, read its pixels, close it as a
// window manager would. Kept apart so that X11's names stay out of the test's own code.
#pragma once
#include <sys/types.h>

#include <memory>

#include "platform/Core.h"

class XDisplay {
 public:
  // Connects to the display (":N"); Connected() tells whether it worked.
  explicit XDisplay(const String& display);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  bool Connected() const;

  // The viewable top-level window at least minWidth wide that carries the process id; 0 if none.
  unsigned long FindWindow(pid_t pid, int minWidth) const;
  int Width(unsigned long window) const;
  // The colour (&hRRGGBB) of the window's pixel at x, y; 0xFFFFFFFF when it cannot be read.
  Color Pixel(unsigned long window, int x, int y) const;
  // Asks the window to close (WM_DELETE_WINDOW), as a window manager does.
  void Close(unsigned long window) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
