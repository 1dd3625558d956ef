// The real program run from outside: child processes that end with the test, an X server of the
// test's own, and the environment the program starts in.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Core.h"

namespace RealProgram {

using Clock = std::chrono::steady_clock;

bool InCI();
String FindInPath(const String& name);

// A child process that is ended (SIGTERM, then SIGKILL) when the test leaves, however it leaves.
// Its standard input and output are /dev/null, except keepFd, which it keeps.
class Child {
 public:
  Child(const std::vector<String>& argv, const std::vector<String>& env, int keepFd = -1);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t Pid() const { return pid_; }
  // True once the process has ended within ms; its status is then in Status().
  bool Wait(int ms);
  int Status() const { return status_; }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};

// Xvfb on a display of its own, ended with the object.
class XServer {
 public:
  XServer();
  // ":N", or "" when Xvfb is missing or did not start; Missing() tells which.
  const String& Display() const { return display_; }
  bool Missing() const { return missing_; }
  pid_t Pid() const { return server_ ? server_->Pid() : -1; }

 private:
  std::unique_ptr<Child> server_;
  String display_;
  bool missing_ = false;
};

// The program's environment on display: a home of its own with the data, config, cache, runtime
// and temporary folders below it (made here), and the sanitizers' options of this run.
std::vector<String> ProgramEnvironment(const String& home, const String& display);

template <class F>
bool WaitFor(F cond, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace RealProgram

// A run that cannot take place here is skipped, but fails in CI (CI set): a skip there would leave
// CI green without it.
#define CANNOT_RUN(why)           \
  do {                            \
    if (RealProgram::InCI()) {    \
      FAIL() << (why);            \
    } else {                      \
      GTEST_SKIP() << (why);      \
    }                             \
  } while (0)
