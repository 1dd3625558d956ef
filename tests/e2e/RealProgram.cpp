#include "RealProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace RealProgram {

bool InCI() {
  const char* ci = std::getenv("CI");
  return ci && *ci;
}

String FindInPath(const String& name) {
  const char* path = std::getenv("PATH");
  String all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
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
    if (keepFd < 0) {
      ::dup2(devnull, 1);
    }
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keepFd) ::close(fd);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
}

Child::~Child() {
  if (pid_ <= 0 || exited_) return;
  ::kill(pid_, SIGTERM);
  if (!Wait(3000)) {
    ::kill(pid_, SIGKILL);
    Wait(3000);
  }
}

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
  // It names its display once it is ready.
  int fds[2];
  if (::pipe(fds) != 0) return;
  server_ = std::make_unique<Child>(std::vector<String>{xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                                        "1024x768x24", "-nolisten", "tcp"},
                                    std::vector<String>{}, fds[1]);
  ::close(fds[1]);
  String display;
  pollfd pfd{fds[0], POLLIN, 0};
  char buf[32];
  while (::poll(&pfd, 1, 30000) > 0) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    display.append(buf, static_cast<size_t>(n));
    if (display.find('\n') != String::npos) break;
  }
  ::close(fds[0]);
  if (display.find('\n') != String::npos) display_ = ":" + display.substr(0, display.find('\n'));
}

std::vector<String> ProgramEnvironment(const String& home, const String& display) {
  const String runtime = home + "/run";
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
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(String(name) + "=" + value);
  return env;
}

}  // namespace RealProgram
