// What downloads leave behind: nothing once the program has quit, and nothing of an earlier run
// after the next start.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "OnlineTestSupport.h"
#include "platform/Timer.h"
#include "settings/Settings.h"
#include "support/Processes.h"

using namespace OnlineTest;
using BackendTest::AdsDir;

// The program quits while an image is half downloaded: by the end of its run the transfer has
// ended, with its child process and its temporary file.
TEST_P(Online, QuitEndsARunningDownload) {
  StoreBannerSet(5, "[]");
  LocalServer::Response slow = Image(String(300000, 'x'));
  slow.mode = LocalServer::Mode::TwoPieces;
  slow.splitAt = 100000;
  slow.delayMs = 20000;
  server.Route("GET", "/img/slow.png", slow);
  server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + Ad("slow.png", Img("slow.png")) + "]}"));
  Seams::Current().callLater = nullptr;  // real timers: this is a real run of the event loop

  auto app = App();
  std::vector<String> atOpen;
  std::vector<int> children;
  bool downloading = false;
  int polls = 300;
  std::function<void()> poll = [&] {
    // Under way: a file beside the images has appeared (and, on curl, curl runs).
    auto names = Listing(AdsDir());
    bool written = std::any_of(names.begin(), names.end(), [&](const String& n) {
      return std::find(atOpen.begin(), atOpen.end(), n) == atOpen.end();
    });
    children = Support::DescendantsNamed(::getpid(), "curl");
    downloading = written && (String(GetParam()) != kCurl || !children.empty());
    if (downloading || --polls <= 0) {
      app->Quit(0);
    } else {
      Timer::CallLater(50, poll);
    }
  };
  int code = app->Run([&] {
    MainWindow();
    atOpen = Listing(AdsDir());
    Timer::CallLater(50, poll);
  });

  EXPECT_EQ(0, code);
  ASSERT_TRUE(downloading) << "the download never got under way";
  EXPECT_EQ(atOpen, Listing(AdsDir())) << "the half-written image is left behind";
  EXPECT_TRUE(Support::DescendantsNamed(::getpid(), "curl").empty()) << "curl goes on after the run";
}

// The temporary download files of an earlier run go at the next start: regular files with
// exactly our own name. Every other name, however close, and every other kind of entry under our
// name stays.
TEST(LeftoverDownloads, GoAtTheNextStartAndNothingElseDoes) {
  Support::StartApplication();
  std::filesystem::create_directories(AdsDir());
  const std::vector<String> leftovers = {".vorlyn-tmp-AbC123", ".vorlyn-tmp-000000", ".vorlyn-tmp-zZ9yY8"};
  const std::vector<String> others = {
      ".x.abcdef",          ".net-a.png.AbC123",  "net-a.png",          ".vorlyn-tmp-AbC12", ".vorlyn-tmp-AbC1234",
      ".vorlyn-tmp-AbC12!", "vorlyn-tmp-AbC123",  ".vorlyn-tmp-AbC123.png", ".Vorlyn-tmp-AbC123", ".vorlyn-tmpAbC1234"};
  for (const auto& name : leftovers) Support::WriteFile(AdsDir() + "/" + name, "part");
  for (const auto& name : others) Support::WriteFile(AdsDir() + "/" + name, "mine");
  const String outside = Support::TempDir() + "/outside.txt";
  Support::WriteFile(outside, "theirs");
  std::filesystem::create_symlink(outside, AdsDir() + "/.vorlyn-tmp-Link01");
  std::filesystem::create_symlink(Support::TempDir() + "/gone", AdsDir() + "/.vorlyn-tmp-Dang01");
  ASSERT_EQ(0, ::mkfifo((AdsDir() + "/.vorlyn-tmp-Fifo01").c_str(), 0600));
  std::filesystem::create_directories(AdsDir() + "/.vorlyn-tmp-Dir001");

  Settings settings;

  for (const auto& name : leftovers) EXPECT_FALSE(Support::FileExists(AdsDir() + "/" + name)) << name;
  for (const auto& name : others) EXPECT_EQ("mine", Support::ReadFile(AdsDir() + "/" + name)) << name;
  EXPECT_TRUE(std::filesystem::is_symlink(AdsDir() + "/.vorlyn-tmp-Link01"));
  EXPECT_EQ("theirs", Support::ReadFile(outside));
  EXPECT_TRUE(std::filesystem::is_symlink(AdsDir() + "/.vorlyn-tmp-Dang01"));
  EXPECT_TRUE(std::filesystem::is_fifo(AdsDir() + "/.vorlyn-tmp-Fifo01"));
  EXPECT_TRUE(std::filesystem::is_directory(AdsDir() + "/.vorlyn-tmp-Dir001"));
}

// An ads folder that is a link to a folder of the user's: only our own temporary files go there.
TEST(LeftoverDownloads, InALinkedAdsFolderOnlyOursGo) {
  Support::StartApplication();
  const String theirs = Support::TempDir() + "/home-folder";
  std::filesystem::create_directories(theirs);
  std::filesystem::create_directories(BackendTest::SettingsDir());
  std::filesystem::create_directory_symlink(theirs, AdsDir());
  const std::vector<String> foreign = {".profile.orig12", ".bashrc.AbC123", ".x.abcdef", "notes.txt"};
  for (const auto& name : foreign) Support::WriteFile(theirs + "/" + name, "theirs");
  Support::WriteFile(theirs + "/.vorlyn-tmp-AbC123", "part");

  Settings settings;

  for (const auto& name : foreign) EXPECT_EQ("theirs", Support::ReadFile(theirs + "/" + name)) << name;
  EXPECT_FALSE(Support::FileExists(theirs + "/.vorlyn-tmp-AbC123"));
  EXPECT_TRUE(std::filesystem::is_symlink(AdsDir()));
}
