// Every way the real program ends, each followed by what must hold after it: the exit status, the
// settings (an option changed in the window just before is kept, or the file stays as it was),
// the single-instance lock free, nothing the program started left running, and no temporary
// download file left in the ads folder. Each run has an X server of its own and a backend on port
// 3000 whose banner download never finishes, so that a temporary file exists when the end comes.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "RealProgram.h"
#include "XDisplay.h"
#include "platform/JSONItem.h"
#include "support/Processes.h"
#include "support/Support.h"

using namespace RealProgram;
using Support::Network;

namespace {

constexpr int kPort = 3000;
// Generous: each wait ends as soon as its event comes, and a busy machine (a sanitizer build,
// other programs) starts the program slowly.
constexpr int kEventMs = 60000;

// How the program is started.
enum class Start {
  Normal,              // stored settings whose banner image is still to come
  UnreadableSettings,  // a settings file that is no JSON
  NoSettingsFolder,    // the data folder is a file: no settings folder can be made
  BesideARunningOne,   // a second start while the first runs
  NoXServer,           // the display names no X server
};
// How it is ended.
enum class End { CtrlQ, FileMenuQuit, WindowClosed, Terminated, XServerGone, None };
// What the settings file holds afterwards.
enum class Kept {
  Change,                     // the option changed in the window, with the rest as stored
  FileAsItWas,                // the file as it was before the start, byte for byte
  ChangeAndUnreadableAside,   // a new file with the change; the unreadable one kept beside it
  NothingWritten,             // the data folder's place still holds its file
};

struct Ending {
  const char* name;
  Start start;
  End end;
  const char* status;  // as Describe() gives it; nullptr: anything but "exit 0"
  Kept settings;
  bool temporaryFileGone;
};

const Ending kEndings[] = {
    {"CtrlQ", Start::Normal, End::CtrlQ, "exit 0", Kept::Change, true},
    {"FileMenuQuitClicked", Start::Normal, End::FileMenuQuit, "exit 0", Kept::Change, true},
    {"WindowClosedAsByAWindowManager", Start::Normal, End::WindowClosed, "exit 0", Kept::Change, true},
    // The program has no handler of its own: it ends as the system ends it, with the settings of
    // the last save untouched, and the next start removes the temporary file.
    {"Terminated", Start::Normal, End::Terminated, "signal 15", Kept::FileAsItWas, false},
    // The session's display goes away: the window system's library ends the program with 1.
    {"XServerGone", Start::Normal, End::XServerGone, "exit 1", Kept::FileAsItWas, false},
    {"UnreadableSettingsKeptAside", Start::UnreadableSettings, End::CtrlQ, "exit 0", Kept::ChangeAndUnreadableAside,
     true},
    // The quit tells that the settings could not be saved, and ends once that is answered.
    {"NoSettingsFolder", Start::NoSettingsFolder, End::CtrlQ, "exit 0", Kept::NothingWritten, true},
    // The second start ends at once with 0, touching nothing of the first's; the first then quits.
    {"SecondStartWhileOneRuns", Start::BesideARunningOne, End::CtrlQ, "exit 0", Kept::Change, true},
    {"NoXServer", Start::NoXServer, End::None, nullptr, Kept::FileAsItWas, true},
};

const char* const kSlowImage = "slow.png";
const String kBannerSet = R"({"date": 5, "ads": [{"filename": "slow.png",
    "filepath": "http://127.0.0.1:3000/img/slow.png", "url": "https://shop.example.com/slow",
    "description": "slow", "msToShow": 4000}]})";
const String kStored = R"({"Banners": )" + kBannerSet + R"json(, "TagFormat": "title - artist",
    "UseFilters": true, "AddIndexNumbers": false, "IgnoreBackToBackDoubles": true,
    "WordFilters": ["(live)"], "SongFilters": ["intro"]})json";
const String kUnreadable = "{\"UseFilters\": false, \"WordFilters\": [\"(live)\"";  // cut short

String Describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// A stored value as JSON writes it, for readable failures.
String Shown(const Variant& v) {
  switch (v.GetType()) {
    case Variant::Type::Boolean: return v.BooleanValue() ? "true" : "false";
    case Variant::Type::String: return "\"" + v.StringValue() + "\"";
    case Variant::Type::Object: return v.ObjectValue()->ToString();
    default: return v.StringValue();
  }
}

String Read(const String& path) { return Support::FileExists(path) ? Support::ReadFile(path) : String(); }

std::vector<String> TemporaryFiles(const String& folder) {
  std::vector<String> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind(".vorlyn-tmp-", 0) == 0) found.push_back(e.path().filename().string());
  return found;
}

// The development backend on 127.0.0.1:3000: the launch answers with the stored set, and the
// set's image comes a byte at a time, so that its download lasts as long as the test.
class Backend {
 public:
  Backend() {
    server_.Post("/backend/launch", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kBannerSet, "application/json");
    });
    server_.Get(String("/img/") + kSlowImage, [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1 << 20, "image/png", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (stopping_) return false;
        const String part(offset == 0 ? 4096 : 1, 'x');
        return sink.write(part.data(), part.size());
      });
    });
    // Connections stay open until the program closes them: the side that closes first keeps the
    // port in TIME_WAIT, and that must not be port 3000, where the next run serves.
    server_.set_keep_alive_max_count(1000);
    server_.set_keep_alive_timeout(60);
    bound_ = server_.bind_to_port("127.0.0.1", kPort);
    if (bound_) thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Backend() {
    stopping_ = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  bool Bound() const { return bound_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  bool bound_ = false;
  std::atomic<bool> stopping_{false};
};

// A display that names no X server: a TCP port on the loopback that this process holds without
// listening, so that a connection to it is refused and no other server can take it meanwhile.
class NoDisplay {
 public:
  NoDisplay() {
    for (int n = 1000; n < 1100 && display_.empty(); ++n) {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(6000 + n));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        fd_ = fd;
        display_ = "127.0.0.1:" + std::to_string(n);
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  ~NoDisplay() {
    if (fd_ >= 0) ::close(fd_);
  }
  const String& Display() const { return display_; }

 private:
  int fd_ = -1;
  String display_;
};

// A failing row is named by its name, not by its bytes.
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class EndingTheProgram : public ::testing::TestWithParam<Ending> {};

}  // namespace

TEST_P(EndingTheProgram, LeavesItsSettingsLockAndFilesAsTheyMustBe) {
  const Ending& e = GetParam();
  // What the program leaves running comes to this process once the program has ended.
  ASSERT_EQ(0, ::prctl(PR_SET_CHILD_SUBREAPER, 1));
  ASSERT_NE(TestNetwork(), Network::Broken) << "a network of the test's own was made but its loopback did not come up";
  XServer xserver;
  if (xserver.Missing())
    CANNOT_RUN("Xvfb is not installed (scripts/deps.sh installs it); the program is ended on a real window");
  ASSERT_FALSE(xserver.Display().empty()) << "Xvfb did not start";
  const char* portTaken = "port 3000 is taken on this machine, and the system gives the test no network of its own; "
                          "the run serves the development backend there";
  // In a network of its own the port is this test's, whatever its earlier runs left in TIME_WAIT.
  if (TestNetwork() != Network::Own && !PortFree(kPort)) CANNOT_RUN(portTaken);
  Backend backend;
  if (!backend.Bound()) CANNOT_RUN(portTaken);
  auto x = std::make_unique<XDisplay>(xserver.Display());
  ASSERT_TRUE(x->Connected()) << "cannot open " << xserver.Display();
  ASSERT_TRUE(x->CanFakeInput()) << "the X server offers no test input";

  const String home = Support::TempDir() + "/home", dataHome = home + "/.local/share";
  const String settingsFile = dataHome + "/Vorlyn 2/Settings.json", ads = dataHome + "/Vorlyn 2/ads";
  const String lockFolder = home + "/tmp";
  String before;
  if (e.start == Start::NoSettingsFolder) {
    Support::WriteFile(dataHome, before = "not a folder");
  } else {
    Support::WriteFile(settingsFile, before = e.start == Start::UnreadableSettings ? kUnreadable : kStored);
  }
  NoDisplay noDisplay;
  const String display = e.start == Start::NoXServer ? noDisplay.Display() : xserver.Display();
  ASSERT_FALSE(display.empty()) << "no port for a display without a server";
  const std::vector<String> env = ProgramEnvironment(home, display);
  const bool downloads = e.start == Start::Normal || e.start == Start::UnreadableSettings ||
                         e.start == Start::BesideARunningOne;

  Child program({VORLYN_DEV_EXECUTABLE}, env);
  if (e.start == Start::NoXServer) {
    ASSERT_TRUE(program.Wait(kEventMs)) << "a start without an X server did not end";
  } else {
    unsigned long w = 0;
    ASSERT_TRUE(WaitFor([&] { return (w = x->FindWindow(program.Pid(), 600)) != 0; }, kEventMs)) << "no main window";
    if (downloads) {
      ASSERT_TRUE(WaitFor([&] { return !TemporaryFiles(ads).empty(); }, kEventMs)) << "the banner download never began";
    }

    if (e.start == Start::BesideARunningOne) {
      const auto temporary = TemporaryFiles(ads);
      const String settingsNow = Read(settingsFile);
      Child second({VORLYN_DEV_EXECUTABLE}, env);
      ASSERT_TRUE(second.Wait(kEventMs)) << "a second start did not end while the first runs";
      EXPECT_EQ(e.status, Describe(second.Status())) << "the second start";
      EXPECT_FALSE(program.Wait(0)) << "the first program ended with the second start";
      EXPECT_TRUE(Support::LockHeld(lockFolder)) << "the first program lost its lock";
      EXPECT_EQ(settingsNow, Read(settingsFile)) << "the second start touched the first's settings";
      EXPECT_EQ(temporary, TemporaryFiles(ads)) << "the second start touched the first's download";
    }

    // An option changed in the window, as a person changes it: the "Use filters" check box at
    // 10, 200 (24 x 24) of the 620 x 634 content below the menu bar, at the screen's scale. The
    // window may still grow its menu bar after it first shows, so its place is taken afresh.
    double scale = 1;
    int menuBar = 0, boxX = 0, boxY = 0;
    Color seen = 0;
    auto look = [&] {
      scale = x->Width(w) / 620.0;
      menuBar = x->Height(w) - static_cast<int>(634 * scale);
      boxX = static_cast<int>(22 * scale);
      boxY = menuBar + static_cast<int>(212 * scale);
      seen = x->Pixel(w, boxX, boxY);
      // Its light dot; a pixel that cannot be read (0xFFFFFFFF) is no dot.
      return seen <= 0xFFFFFF && (seen >> 16 & 0xFF) > 0xC0 && (seen >> 8 & 0xFF) > 0xC0 && (seen & 0xFF) > 0xC0;
    };
    ASSERT_TRUE(WaitFor(look, kEventMs)) << "the check box never showed ticked: at " << boxX << ", " << boxY
                                         << " of " << x->Width(w) << " x " << x->Height(w) << " the colour is "
                                         << std::hex << seen;
    x->Click(w, boxX, boxY);
    ASSERT_TRUE(WaitFor([&] { return !look() && seen <= 0xFFFFFF; }, kEventMs))
        << "the click did not clear the check box";
    if (downloads) {
      ASSERT_FALSE(TemporaryFiles(ads).empty()) << "the banner download ended before the program";
    }

    auto asked = Clock::now();
    switch (e.end) {
      case End::CtrlQ:
        x->Focus(w);
        x->Keys("ctrl+q");
        break;
      case End::FileMenuQuit: {
        // "File" opens on a click at the menu bar's left end; "Quit" is its menu's last item.
        x->Click(w, static_cast<int>(20 * scale), menuBar / 2);
        unsigned long menu = 0;
        ASSERT_TRUE(WaitFor([&] { return (menu = x->FindWindow(program.Pid(), 50, w)) != 0; }, kEventMs))
            << "the File menu did not open";
        x->Click(menu, x->Width(menu) / 4, x->Height(menu) - static_cast<int>(10 * scale));
        break;
      }
      case End::WindowClosed: x->Close(w); break;
      case End::Terminated: ::kill(program.Pid(), SIGTERM); break;
      case End::XServerGone:
        x.reset();
        xserver.Stop();
        break;
      case End::None: break;
    }
    if (e.start == Start::NoSettingsFolder) {
      unsigned long message = 0;
      WaitFor([&] { return (message = x->FindWindow(program.Pid(), 200, w)) != 0 || program.Wait(0); }, kEventMs);
      ASSERT_NE(0u, message) << "no message that the settings could not be saved";
      asked = Clock::now();
      x->Focus(message);
      x->Keys("Return");
    }
    const bool ended = program.Wait(kQuitBoundMs);
    const auto stayedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
    ASSERT_TRUE(ended) << "the program still runs " << stayedMs << " ms after it was asked to end";
  }
  if (e.status) {
    EXPECT_EQ(e.status, Describe(program.Status()));
  } else {
    EXPECT_NE("exit 0", Describe(program.Status())) << "a start that failed reported success";
  }

  EXPECT_FALSE(Support::LockHeld(lockFolder)) << "the single-instance lock outlives the program";
  const std::vector<int> left = LeftRunning(xserver);
  EXPECT_EQ(std::vector<int>{}, left) << "processes the program started are left running";
  EndAll(left);
  if (e.temporaryFileGone) {
    EXPECT_EQ(std::vector<String>{}, TemporaryFiles(ads)) << "temporary files left in " << ads;
  }
  EXPECT_FALSE(Support::FileExists(ads + "/" + kSlowImage)) << "a download cut short was kept as the image";

  switch (e.settings) {
    case Kept::Change:
    case Kept::ChangeAndUnreadableAside: {
      const String saved = Read(settingsFile);
      std::shared_ptr<JSONItem> json;
      ASSERT_NO_THROW(json = JSONItem::Parse(saved)) << saved;
      EXPECT_EQ("false", Shown(json->Value("UseFilters"))) << "the option changed before the end was not saved";
      if (e.settings == Kept::Change) {
        EXPECT_EQ("\"title - artist\"", Shown(json->Value("TagFormat")));
        EXPECT_EQ("false", Shown(json->Value("AddIndexNumbers")));
        EXPECT_EQ(R"json(["(live)"])json", json->Child("WordFilters")->ToString());
        EXPECT_EQ(R"(["intro"])", json->Child("SongFilters")->ToString());
        EXPECT_EQ(JSONItem::Parse(kBannerSet)->ToString(), json->Child("Banners")->ToString());
      } else {
        EXPECT_EQ(kUnreadable, Read(settingsFile + ".unreadable")) << "the unreadable settings were not kept aside";
      }
      break;
    }
    case Kept::FileAsItWas: EXPECT_EQ(before, Read(settingsFile)); break;
    case Kept::NothingWritten:
      EXPECT_TRUE(std::filesystem::is_regular_file(dataHome));
      EXPECT_EQ(before, Read(dataHome));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingTheProgram, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& row) { return String(row.param.name); });
