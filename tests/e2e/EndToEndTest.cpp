// The real program end to end: a development build (stage code 0) runs in its own X server
// against a backend on port 3000, in a network of the test's own where the system allows one. The
// test reads the window's pixels from the X server and closes the window as a window manager
// would.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <thread>

#include "RealProgram.h"
#include "XDisplay.h"
#include "backend/BackendTestSupport.h"
#include "platform/JSONItem.h"
#include "support/Support.h"

using namespace RealProgram;
using Support::Network;

namespace {

constexpr int kPort = 3000;
constexpr Color kFirst = 0xC03020, kSecond = 0x20A040;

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

String Read(const String& path) { return Support::FileExists(path) ? Support::ReadFile(path) : String(); }

String Ad(const String& name, int64 ms) {
  return R"({"filename": ")" + name + R"(", "filepath": "http://127.0.0.1:3000/img/)" + name +
         R"(", "url": "https://shop.example.com/)" + name + R"(", "description": ")" + name + R"(", "msToShow": )" +
         std::to_string(ms) + "}";
}

}  // namespace

TEST(EndToEnd, DevelopmentBuildShowsAndKeepsTheBackendsNewerBanners) {
  ASSERT_NE(TestNetwork(), Network::Broken) << "a network of the test's own was made but its loopback did not come up";
  XServer xserver;
  if (xserver.Missing()) CANNOT_RUN("Xvfb is not installed (scripts/deps.sh installs it); the end-to-end run needs an X server");
  const char* portTaken = "port 3000 is taken on this machine, and the system gives the test no network of its own; "
                          "the end-to-end run serves the development backend there";
  if (!PortFree(kPort)) CANNOT_RUN(portTaken);

  const String first = BackendTest::SolidPNG(60, 15, kFirst), second = BackendTest::SolidPNG(60, 15, kSecond);
  const String reply = R"({"date": 100, "ads": [)" + Ad("e2e-first.png", 1500) + "," + Ad("e2e-second.png", 1500) + "]}";
  Backend backend(reply, {{"e2e-first.png", first}, {"e2e-second.png", second}});
  if (!backend.Bound()) CANNOT_RUN(portTaken);

  ASSERT_FALSE(xserver.Display().empty()) << "Xvfb did not start";
  const String display = xserver.Display();

  // A home of its own: settings, ads folder and the single-instance lock all live in it. The stored
  // set (dated 2, no ads, newer than the shipped one) leaves the strip on the default banner.
  const String home = Support::TempDir() + "/home";
  const String settingsDir = home + "/.local/share/Vorlyn 2", settingsFile = settingsDir + "/Settings.json";
  Support::WriteFile(settingsFile, R"({"Banners": {"date": 2, "ads": []}})");
  Child program({VORLYN_DEV_EXECUTABLE}, ProgramEnvironment(home, display));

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
