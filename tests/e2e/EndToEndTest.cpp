// The real program end to end: a development build (stage code 0) runs in its own X server
// against a backend on port 3000, in a network of the test's own where the system allows one. The
// test reads the window's pixels from the X server and closes the window as a window manager
// would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "XDisplay.h"
#include "backend/BackendTestSupport.h"
#include "platform/JSONItem.h"
#include "support/Support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPort = 3000;
constexpr Color kFirst = 0xC03020, kSecond = 0x20A040;

// A network of the test's own, so that no other program on port 3000 keeps the run from taking
// place: as root a network namespace, as another user one inside a user namespace of its own
// where the kernel allows that. Made before main, while the process has one thread: a threaded
// process cannot enter a user namespace, and the threads and children made later all start in
// it. Its loopback interface starts down.
enum class Network { Own, Shared, Broken };

bool WriteText(const char* path, const String& text) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

Network MakeOwnNetwork() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNET) != 0) return Network::Shared;
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return Network::Shared;
    // The same user and group inside, so that files and the program's lock look as outside.
    if (!WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return Network::Broken;
  }
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Network::Broken;
  ifreq lo{};
  std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &lo) == 0;
  lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP);
  up = up && ::ioctl(fd, SIOCSIFFLAGS, &lo) == 0;
  ::close(fd);
  return up ? Network::Own : Network::Broken;
}

const Network g_network = MakeOwnNetwork();

bool InCI() {
  const char* ci = std::getenv("CI");
  return ci && *ci;
}

bool PortFree(int family) {
  int fd = ::socket(family, SOCK_STREAM, 0);
  if (fd < 0) return family == AF_INET6;  // no IPv6 here: nothing can take ::1
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  int rc;
  if (family == AF_INET) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(kPort);
    a.sin6_addr = in6addr_loopback;
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (rc != 0 && errno == EADDRNOTAVAIL) rc = 0;  // no IPv6 loopback
  }
  ::close(fd);
  return rc == 0;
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

// A child process that is ended (SIGTERM, then SIGKILL) when the test leaves, however it leaves.
class Child {
 public:
  Child(const std::vector<String>& argv, const std::vector<String>& env, int keepFd = -1) {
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
  ~Child() {
    if (pid_ <= 0 || exited_) return;
    ::kill(pid_, SIGTERM);
    if (!Wait(3000)) {
      ::kill(pid_, SIGKILL);
      Wait(3000);
    }
  }
  pid_t Pid() const { return pid_; }
  // True once the process has ended within ms; its status is then in Status().
  bool Wait(int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!exited_) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
      else if (Clock::now() > until) return false;
      else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  int Status() const { return status_; }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};

// The development backend on 127.0.0.1:3000, in its own thread.
class Backend {
 public:
  Backend(const String& launchReply, const std::map<String, String>& images) {
    server_.Post("/backend/launch", [this, launchReply](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        launches_.push_back({req.get_header_value("Content-Type"), req.body});
      }
      res.set_content(launchReply, "application/json");
    });
    for (const auto& [name, bytes] : images) {
      server_.Get("/img/" + name, [bytes](const httplib::Request&, httplib::Response& res) {
        res.set_content(bytes, "image/png");
      });
    }
    // Connections stay open until the program closes them: the side that closes first keeps the
    // port in TIME_WAIT, and that must not be port 3000, or a second run soon after would find it taken.
    server_.set_keep_alive_max_count(1000);
    server_.set_keep_alive_timeout(60);
    bound_ = server_.bind_to_port("127.0.0.1", kPort);
    if (bound_) thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Backend() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  bool Bound() const { return bound_; }
  std::vector<std::pair<String, String>> Launches() {
    std::lock_guard<std::mutex> lock(mutex_);
    return launches_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  bool bound_ = false;
  std::mutex mutex_;
  std::vector<std::pair<String, String>> launches_;  // content type, body
};

template <class F>
bool WaitFor(F cond, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

String Read(const String& path) { return Support::FileExists(path) ? Support::ReadFile(path) : String(); }

String Ad(const String& name, int64 ms) {
  return R"({"filename": ")" + name + R"(", "filepath": "http://127.0.0.1:3000/img/)" + name +
         R"(", "url": "https://shop.example.com/)" + name + R"(", "description": ")" + name + R"(", "msToShow": )" +
         std::to_string(ms) + "}";
}

}  // namespace

// A run that cannot take place here is skipped, but fails in CI (CI set): a skip there would leave
// CI green without it.
#define CANNOT_RUN(why)     \
  do {                      \
    if (InCI()) {           \
      FAIL() << (why);      \
    } else {                \
      GTEST_SKIP() << (why); \
    }                       \
  } while (0)

TEST(EndToEnd, DevelopmentBuildShowsAndKeepsTheBackendsNewerBanners) {
  ASSERT_NE(g_network, Network::Broken) << "a network of the test's own was made but its loopback did not come up";
  String xvfb = FindInPath("Xvfb");
  if (xvfb.empty()) CANNOT_RUN("Xvfb is not installed (scripts/deps.sh installs it); the end-to-end run needs an X server");
  const char* portTaken = "port 3000 is taken on this machine, and the system gives the test no network of its own; "
                          "the end-to-end run serves the development backend there";
  if (!PortFree(AF_INET) || !PortFree(AF_INET6)) CANNOT_RUN(portTaken);

  const String first = BackendTest::SolidPNG(60, 15, kFirst), second = BackendTest::SolidPNG(60, 15, kSecond);
  const String reply = R"({"date": 100, "ads": [)" + Ad("e2e-first.png", 1500) + "," + Ad("e2e-second.png", 1500) + "]}";
  Backend backend(reply, {{"e2e-first.png", first}, {"e2e-second.png", second}});
  if (!backend.Bound()) CANNOT_RUN(portTaken);

  // An X server of its own; it names its display once it is ready.
  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  Child xserver({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
                fds[1]);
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
  ASSERT_NE(String::npos, display.find('\n')) << "Xvfb did not start";
  display = ":" + display.substr(0, display.find('\n'));

  // A home of its own: settings, ads folder and the single-instance lock all live in it. The stored
  // set (dated 2, no ads, newer than the shipped one) leaves the strip on the default banner.
  const String home = Support::TempDir() + "/home", data = home + "/.local/share", tmp = home + "/tmp",
               runtime = home + "/run";
  const String settingsDir = data + "/Vorlyn 2", settingsFile = settingsDir + "/Settings.json";
  Support::WriteFile(settingsFile, R"({"Banners": {"date": 2, "ads": []}})");
  fs::create_directories(tmp);
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  std::vector<String> env{"HOME=" + home, "XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME=" + home + "/.config",
                          "XDG_CACHE_HOME=" + home + "/.cache", "XDG_RUNTIME_DIR=" + runtime, "TMPDIR=" + tmp,
                          "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "PATH=/usr/bin:/bin"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(String(name) + "=" + value);
  Child program({VORLYN_DEV_EXECUTABLE}, env);

  // The launch report arrives, and the two images land in the ads folder.
  // The waits are generous: each ends as soon as its event comes, and a busy machine (a sanitizer
  // build, other programs) starts the program slowly.
  ASSERT_TRUE(WaitFor([&] { return !backend.Launches().empty(); }, 90000)) << "no launch report";
  auto launch = backend.Launches().front();
  EXPECT_EQ(0u, launch.first.rfind("application/json", 0)) << launch.first;
  auto body = JSONItem::Parse(launch.second);
  EXPECT_EQ(2, body->Count()) << launch.second;
  EXPECT_EQ(Variant("M"), body->Value("ostype"));
  EXPECT_EQ(Variant("2.0.1.8"), body->Value("version"));
  EXPECT_TRUE(WaitFor([&] {
    return Read(settingsDir + "/ads/e2e-first.png") == first && Read(settingsDir + "/ads/e2e-second.png") == second;
  }, 60000)) << "the images did not land in the ads folder";

  // The banner strip shows both, read from the X server.
  XDisplay x(display);
  ASSERT_TRUE(x.Connected()) << "cannot open " << display;
  unsigned long w = 0;
  ASSERT_TRUE(WaitFor([&] { return (w = x.FindWindow(program.Pid(), 600)) != 0; }, 60000)) << "no main window";
  // The middle of the 600 x 150 strip at the top left of the 620-wide window, at the screen's scale.
  const double scale = x.Width(w) / 620.0;
  bool sawFirst = false, sawSecond = false;
  WaitFor([&] {
    Color c = x.Pixel(w, static_cast<int>(300 * scale), static_cast<int>(75 * scale));
    sawFirst = sawFirst || c == kFirst;
    sawSecond = sawSecond || c == kSecond;
    return sawFirst && sawSecond;
  }, 60000);
  EXPECT_TRUE(sawFirst) << "the first new banner was never on show";
  EXPECT_TRUE(sawSecond) << "the second new banner was never on show";

  // Closed as a window manager closes it: the program saves its settings and ends.
  x.Close(w);
  ASSERT_TRUE(program.Wait(60000)) << "the program did not end when its window closed";
  EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0);
  auto saved = JSONItem::Parse(Read(settingsFile));
  EXPECT_EQ(JSONItem::Parse(reply)->ToString(), saved->Child("Banners")->ToString());
  EXPECT_EQ(1u, backend.Launches().size());
}
