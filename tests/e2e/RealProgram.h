// The real program run from outside: child processes that end with the test, an X server of the
// test's own, and the environment the program starts in.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Core.h"
#include "support/OwnNetwork.h"

namespace RealProgram {

using Clock = std::chrono::steady_clock;

// How long the program may stay after it was asked to end: saving the settings and ending the
// transfers take a fraction of it, also under the sanitizers on a busy machine. A quit that waits
// for a name look-up stays for the resolver's time-out (5 s, twice, by default).
constexpr int kQuitBoundMs = 4000;

bool InCI();
String FindInPath(const String& name);

// The network the test program runs in: one of its own, made before main (see OwnNetwork.h), so
// that the programs it starts reach no other program's port 3000.
Support::Network TestNetwork();
// Whether this machine's loopback port is free for a test to serve on, over IPv4 and IPv6.
bool PortFree(int port);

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
  // Ends the server, as a session that ends takes its display away.
  void Stop() { server_.reset(); }

 private:
  std::unique_ptr<Child> server_;
  String display_;
  bool missing_ = false;
};

// This process's live descendants other than the X server and what it started: once the program
// has ended, what it left running (the test process made itself their subreaper).
std::vector<int> LeftRunning(const XServer& xserver);
// Kills what LeftRunning found, so that a fault in one run does not spill into the next.
void EndAll(const std::vector<int>& left);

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
