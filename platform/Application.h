// The application object, start-up and the event loop.
#pragma once
#include <functional>
#include "Core.h"
#include "Entry.h"
#include "MenuBar.h"

class Application {
 public:
  Application();
  virtual ~Application();

  virtual void Event_Open() {}

  bool AutoQuit = false;  // quit when the last window closes
  int64 MajorVersion = 0, MinorVersion = 0, BugVersion = 0, NonReleaseVersion = 0, StageCode = 0;
  String Version, ProductName, Copyright;

  void SetMenuBar(std::shared_ptr<::MenuBar> bar) { menuBar_ = std::move(bar); }
  std::shared_ptr<::MenuBar> MenuBar() const { return menuBar_; }

  // Closes every window (each raises its Close) and ends the event loop with the exit code.
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return quitRequested_; }

  // Registers the application object; Current() answers it from then on.
  static void Register(std::shared_ptr<Application> app);
  static std::shared_ptr<Application> Current();

  // Raises Open; unless Open quit, runs lateStartup and the event loop until the application
  // quits. Answers the exit code.
  int Run(const std::function<void()>& lateStartup);

 private:
  std::shared_ptr<::MenuBar> menuBar_;
  bool quitRequested_ = false;
  int exitCode_ = 0;
};

namespace Platform {
// Initialises the run time: the GUI application object, high-resolution drawing.
void Init(int& argc, char** argv);
// Ends the run time's background work before a process that does not run the event loop to its
// end exits (Run does this itself): every transfer ends (its child process and temporary file
// with it) and the network stops its thread.
void Shutdown();
// Ends the program's process with the exit code once Run has returned: standard output and error
// are flushed, and the run time's own objects are left to the operating system (it closes the
// files, releases the named lock, and Run has already ended every child process). Their
// destructors would wait for the system's name look-ups, which nothing can interrupt, so a quit
// during a slow look-up would keep the process, and its lock, for the resolver's whole time-out.
[[noreturn]] void EndProcess(int exitCode);
}  // namespace Platform
