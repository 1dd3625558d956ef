// The real program in an X server of its own, watched from outside as a person's desktop sees it:
// the window's mapping and pixels through X, a drag from this process (the XDND protocol, as a
// file manager speaks it), and the process's memory and processor time through /proc. The
// program learns nothing of the benchmark.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace realwindow {

using String = std::string;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d);
double Median(std::vector<double> v);

// Xvfb on a display it picks itself; ended with the object.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  bool Ok() const { return !display_.empty(); }
  const String& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  String display_;
};

// A program started on the display in an empty home of its own (settings, lock and caches apart
// from the user's) and, where the system allows it, in a network of its own that reaches nothing:
// its requests fail at once instead of reaching a server that someone else runs on this machine.
// Ended (SIGTERM, then SIGKILL) with the object.
class Process {
 public:
  // homeFiles: files written into the home before the start (path in the home, content).
  Process(const String& executable, const std::vector<String>& args, const String& display,
          const std::vector<std::pair<String, String>>& homeFiles = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  pid_t Pid() const { return pid_; }
  // When the program's executable was started (the exec call).
  Clock::time_point Started() const { return started_; }
  bool Running();
  // "VmRSS", "VmHWM" of /proc/<pid>/status in kB; -1 when it cannot be read.
  long StatusKB(const char* field) const;
  // Processor time of all the process's threads so far, in ms.
  double CpuMs() const;
  // Waits until the process has used no processor time for quietMs (at most timeoutMs).
  bool WaitIdle(int quietMs, int timeoutMs) const;

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  Clock::time_point started_;
  String home_;
};

// One connection to the display.
class XClient {
 public:
  explicit XClient(const String& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool Ok() const;

  // Waits for the first top-level window of pid that is mapped and at least minWidth wide; 0 when
  // none came within timeoutMs. `when` gets the moment the map event arrived. Listening starts
  // with Listen(), to be called before the process starts.
  void Listen();
  unsigned long WaitMapped(pid_t pid, int minWidth, int timeoutMs, Clock::time_point* when);
  int Width(unsigned long window) const;
  int Height(unsigned long window) const;
  // A fingerprint of the window's pixels in the rectangle; 0 when they cannot be read.
  unsigned long long Fingerprint(unsigned long window, int x, int y, int w, int h) const;

  // Drags text/uri-list data from this process onto the window at x, y (window coordinates):
  // enter, position, and, once the window accepts, the drop; the data goes over when the window
  // asks for it. `dropping` runs just before the drop is sent; then `done` is asked between events until
  // it holds (or timeoutMs passes). Answers false when the window refused the drag or the time ran out.
  // finished (if given) tells whether the window ended the drop (XdndFinished) and took it.
  struct Finished {
    bool seen = false, taken = false;
  };
  bool Drag(unsigned long window, int x, int y, const String& uriList, const std::function<void()>& dropping,
            const std::function<bool()>& done, int timeoutMs, Finished* finished = nullptr);
  // The viewable top-level window at least minWidth wide that carries the process id; 0 if none.
  unsigned long FindWindow(pid_t pid, int minWidth) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// text/uri-list bytes for the paths, each path's bytes percent-encoded, CR LF after each line.
String UriList(const std::vector<String>& paths);

}  // namespace realwindow
