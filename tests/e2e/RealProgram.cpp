/*
 * Runs the real program and its Xvfb from outside the test. Child forks and execs with /dev/null
 * as standard input and, unless a descriptor is kept, as standard output; its destructor ends
 * whatever still runs with SIGTERM and then SIGKILL. XServer starts Xvfb through Child and keeps
 * the write end of a pipe open in it, so that Xvfb can write its display number there. LeftRunning
 * and EndAll find and kill the test process's descendants outside the X server.
 */
#include "RealProgram.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "support/Processes.h"

namespace RealProgram {

namespace {
const Support::Network g_network = Support::MakeOwnNetwork();

bool PortFree(int port, int family) {
  int fd = ::socket(family, SOCK_STREAM, 0);
  if (fd < 0) return family == AF_INET6;  // no IPv6 here: nothing can take ::1
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  int rc;
  if (family == AF_INET) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<uint16_t>(port));
    a.sin6_addr = in6addr_loopback;
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (rc != 0 && errno == EADDRNOTAVAIL) rc = 0;  // no IPv6 loopback
  }
  ::close(fd);
  return rc == 0;
}
}  // namespace

Support::Network TestNetwork() { return g_network; }

bool PortFree(int port) { return PortFree(port, AF_INET) && PortFree(port, AF_INET6); }

bool InCI() {
  const char* ci = std::getenv("CI");
  return ci && *ci;
}

String FindInPath(const String& name) {
  const char* path = std::getenv("PATH");
  String all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Using <= lets a trailing colon yield a last, empty entry: "/usr/bin:" gives "/usr/bin" and
  // then "". The dir.empty() check skips it, so an empty entry never means the current folder.
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    String dir = all.substr(start, end == String::npos ? String::npos : end - start);
    String candidate = dir + "/" + name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == String::npos) break;
    start = end + 1;
  }
  return "";
}

// Builds the argument and environment arrays before the fork, pointing into the caller's strings,
// so the child only redirects, closes and execs.
Child::Child(const std::vector<String>& argv, const std::vector<String>& env, int keepFd) {
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 0);
    // Standard error is always inherited; when keepFd is given, standard output is inherited too.
    if (keepFd < 0) {
      ::dup2(devnull, 1);
    }
    // Closes each inherited descriptor from 3 to 1023 except keepFd. The child then holds no pipe
    // end or socket of the test, so a reader of a pipe sees end of file once the other ends are
    // closed.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keepFd) ::close(fd);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
}

Child::~Child() {
  // There is nothing to end when the fork failed or Wait has already reaped the child.
  if (pid_ <= 0 || exited_) return;
  ::kill(pid_, SIGTERM);
  // Allows three seconds after SIGTERM, then sends SIGKILL and waits up to three more seconds to
  // reap.
  if (!Wait(3000)) {
    ::kill(pid_, SIGKILL);
    Wait(3000);
  }
}

// Polls waitpid with WNOHANG every 20 ms, so Wait(0) checks once without sleeping. Once the child
// is reaped, exited_ keeps later calls from waiting on a pid that may since have been reused.
bool Child::Wait(int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!exited_) {
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    else if (Clock::now() > until) return false;
    else std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

XServer::XServer() {
  String xvfb = FindInPath("Xvfb");
  if (xvfb.empty()) {
    missing_ = true;
    return;
  }
  // It names its display once it is ready. On a busy machine it now and then fails to compile
  // its keymap and ends at once: another try then starts it.
  for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    // -displayfd makes Xvfb choose a free display and write its number, followed by a newline, to
    // fds[1].
    server_ = std::make_unique<Child>(std::vector<String>{xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                                          "1024x768x24", "-nolisten", "tcp"},
                                      std::vector<String>{}, fds[1]);
    ::close(fds[1]);
    String display;
    pollfd pfd{fds[0], POLLIN, 0};
    char buf[32];
    // Reads until a newline, end of file or 30 s of silence. A server that has died gives end of
    // file, because the parent has already closed its copy of the write end.
    while (::poll(&pfd, 1, 30000) > 0) {
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      display.append(buf, static_cast<size_t>(n));
      if (display.find('\n') != String::npos) break;
    }
    ::close(fds[0]);
    // "1\n" gives ":1". Without a newline display_ stays empty and the loop tries again; the next
    // assignment to server_ destroys, and so ends, the failed server.
    if (display.find('\n') != String::npos) display_ = ":" + display.substr(0, display.find('\n'));
  }
}

std::vector<int> LeftRunning(const XServer& xserver) {
  std::vector<int> left = Support::DescendantsNamed(::getpid(), "");
  if (xserver.Pid() > 0) {
    std::vector<int> server = Support::DescendantsNamed(xserver.Pid(), "");
    server.push_back(xserver.Pid());
    // Xvfb and everything below it belong to the test, not to what the program left behind.
    std::erase_if(left, [&](int pid) { return std::find(server.begin(), server.end(), pid) != server.end(); });
  }
  return left;
}

void EndAll(const std::vector<int>& left) {
  for (int pid : left) ::kill(pid, SIGKILL);
  // They are this process's children by now; a grandchild goes with its parent's reaping.
  for (int pid : left) ::waitpid(pid, nullptr, 0);
}

std::vector<String> ProgramEnvironment(const String& home, const String& display) {
  const String runtime = home + "/run";
  // The tests look in this tmp folder for the single-instance lock.
  std::filesystem::create_directories(home + "/tmp");
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  std::vector<String> env{"HOME=" + home,
                          "XDG_DATA_HOME=" + home + "/.local/share",
                          "XDG_CONFIG_HOME=" + home + "/.config",
                          "XDG_CACHE_HOME=" + home + "/.cache",
                          "XDG_RUNTIME_DIR=" + runtime,
                          "TMPDIR=" + home + "/tmp",
                          "DISPLAY=" + display,
                          "QT_QPA_PLATFORM=xcb",
                          "PATH=/usr/bin:/bin"};
  // Only the sanitizers' options pass on from the test's own environment; PATH and everything else
  // are set above.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(String(name) + "=" + value);
  return env;
}

}  // namespace RealProgram
