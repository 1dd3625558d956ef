// A test's own view of an X server: find a process's windows, read their pixels, close one as a
// window manager would, and click and type as a person would (through the server's test input,
// so the program cannot tell it from a real mouse and keyboard). Kept apart so that X11's names
// stay out of the test's own code.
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

  // The viewable top-level window at least minWidth wide that carries the process id, other than
  // `other`; 0 if none.
  unsigned long FindWindow(pid_t pid, int minWidth, unsigned long other = 0) const;
  int Width(unsigned long window) const;
  int Height(unsigned long window) const;
  // The colour (&hRRGGBB) of the window's pixel at x, y; 0xFFFFFFFF when it cannot be read.
  Color Pixel(unsigned long window, int x, int y) const;
  // Asks the window to close (WM_DELETE_WINDOW), as a window manager does.
  void Close(unsigned long window) const;
  // Gives the window the keyboard focus, as a window manager does when it activates one.
  void Focus(unsigned long window) const;
  // A left click at x, y of the window.
  void Click(unsigned long window, int x, int y) const;
  // Presses the keys of a combination such as "ctrl+q" or "Return" (X's key names, with "ctrl" for
  // the left-hand Control key) in order, then lets them go in reverse order.
  void Keys(const String& combination) const;
  // Whether the server offers the test input extension that Click and Keys use.
  bool CanFakeInput() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
