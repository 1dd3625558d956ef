// Drags files or addresses onto a program's window from another process, as a file manager does
// (XDND, text/uri-list), for trying drops by hand under Xvfb:
//   vorlyn-xdrag DISPLAY PID [--x=X --y=Y] [--uri=ADDRESS]... [FILE]...
// The drop lands at X, Y of the window (the middle of the main window's list unless told).
// Answers 0 once the window took the drop, 1 when it refused it, 2 on a usage or X error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/RealWindow.h"

int main(int argc, char** argv) {
  using namespace realwindow;
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DISPLAY PID [--x=X --y=Y] [--uri=ADDRESS]... [FILE]...\n", argv[0]);
    return 2;
  }
  XClient x(argv[1]);
  if (!x.Ok()) {
    std::fprintf(stderr, "cannot open display %s\n", argv[1]);
    return 2;
  }
  const pid_t pid = static_cast<pid_t>(std::atol(argv[2]));
  int px = -1, py = -1;
  String list;
  for (int i = 3; i < argc; ++i) {
    if (std::strncmp(argv[i], "--x=", 4) == 0) px = std::atoi(argv[i] + 4);
    else if (std::strncmp(argv[i], "--y=", 4) == 0) py = std::atoi(argv[i] + 4);
    else if (std::strncmp(argv[i], "--uri=", 6) == 0) list += String(argv[i] + 6) + "\r\n";
    else list += UriList({argv[i]});
  }
  const unsigned long w = x.FindWindow(pid, 300);
  if (!w) {
    std::fprintf(stderr, "no window of process %d\n", static_cast<int>(pid));
    return 2;
  }
  if (px < 0) px = x.Width(w) / 2;
  if (py < 0) py = x.Height(w) - static_cast<int>(194 * x.Width(w) / 620.0);
  XClient::Finished finished;
  x.Drag(w, px, py, list, nullptr, [&] { return finished.seen; }, 600000, &finished);
  std::printf("%s\n", !finished.seen ? "refused" : finished.taken ? "taken" : "refused at the drop");
  return finished.taken ? 0 : 1;
}
