// A child process run by /bin/sh -c. Output and completion arrive as events on the main thread.
// A child that still runs when its Shell is closed or released is ended, and so is one whose
// program dies (the parent-death signal; a command that should end with the program execs its
// last program rather than forking it).
#pragma once
#include "Core.h"
#include "Event.h"

class Shell {
 public:
  enum class ExecuteModes { Synchronous = 0, Asynchronous = 1 };

  Shell();
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  ExecuteModes ExecuteMode = ExecuteModes::Synchronous;
  // The largest file the next children may write, in bytes (-1: no limit); a write past it fails.
  int64 MaxFileBytes = -1;

  // Runs commandLine through /bin/sh -c. Synchronous: returns when the child has ended, its
  // standard output in Result. Asynchronous: returns at once. An earlier child still running is
  // ended first. Raises RuntimeException when the shell cannot be started.
  void Execute(const String& commandLine);
  // The whole standard output of the last synchronous run.
  String Result() const { return result_; }
  // The child's exit code; 0 while it runs and before any run; -1 for a child that crashed.
  int64 ExitCode() const;
  bool IsRunning() const;
  // The standard output that has arrived and not been read yet.
  String ReadAll();
  // Ends a running child and drops its pending events.
  void Close();

  // Asynchronous runs only: output has arrived; the child has ended.
  Event<void(Shell&)> DataAvailable;
  Event<void(Shell&)> Completed;

  // Asynchronous children started and not yet ended, over every Shell: a child counts until its
  // Completed has been raised or its Shell ended it.
  static int64 ChildrenRunning();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
  String result_;
};
