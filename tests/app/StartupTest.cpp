// Start-up: the single-instance rule with real processes, version data and file types.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/App.h"
#include "app/FileTypes.h"
#include "support/OwnNetwork.h"
#include "support/Processes.h"
#include "support/Support.h"

extern char** environ;

namespace {

// The started programs are development builds, which send their launch report to port 3000 of
// the machine they see: in a network of this test's own, no other program there receives it.
[[maybe_unused]] const Support::Network g_network = Support::MakeOwnNetwork();

// Starts the program as a person would, with its own home, data and temp folders.
class Instance {
 public:
  explicit Instance(const String& root) {
    std::vector<String> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + root + "/home",
                               "XDG_DATA_HOME=" + root + "/data", "XDG_CONFIG_HOME=" + root + "/config",
                               "TMPDIR=" + root + "/tmp", "PATH=/usr/bin:/bin"};
    for (auto& e : env) envp_.push_back(e.data());
    envp_.push_back(nullptr);
    char* argv[] = {const_cast<char*>(VORLYN_EXECUTABLE), nullptr};
    EXPECT_EQ(0, posix_spawn(&pid_, VORLYN_EXECUTABLE, nullptr, nullptr, argv, envp_.data()));
  }
  ~Instance() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code, or -1 when it is still running after timeoutMs.
  int WaitExit(int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  bool Running() { return !exited_ && WaitExit(0) == -1; }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
  }

 private:
  std::vector<char*> envp_;
  std::vector<String> strings_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

bool WaitForLock(const String& tmp, bool held, int timeoutMs = 15000) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    if (Support::LockHeld(tmp) == held) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

TEST(SingleInstance, SecondProcessQuitsAtOnceAndAKilledHolderDoesNotBlock) {
  String root = Support::TempDir();
  for (auto d : {"/home", "/data", "/config", "/tmp"}) std::filesystem::create_directories(root + d);
  String tmp = root + "/tmp";

  Instance first(root);
  ASSERT_TRUE(WaitForLock(tmp, true)) << "the first instance never took the lock";

  Instance second(root);
  EXPECT_EQ(0, second.WaitExit(15000)) << "a second instance must quit with exit code 0";
  EXPECT_TRUE(first.Running()) << "the first instance must be left alone";
  EXPECT_TRUE(Support::LockHeld(tmp));

  first.Kill();
  Instance third(root);
  EXPECT_TRUE(WaitForLock(tmp, true)) << "a lock left by a killed process must not block the next start";
  EXPECT_TRUE(third.Running());
}

// Without a temporary folder there is no lock to take: the program starts anyway and writes no
// lock file anywhere else.
TEST(SingleInstance, AMissingTemporaryFolderDoesNotStopTheStart) {
  String root = Support::TempDir();
  for (auto d : {"/home", "/data", "/config"}) std::filesystem::create_directories(root + d);
  const String inRoot[] = {"/Vorlyn2.lock", "/Vorlyn2-" + std::to_string(::geteuid()) + ".lock"};
  bool before[2];
  for (int i = 0; i < 2; ++i) before[i] = std::filesystem::exists(inRoot[i]);
  Instance first(root);  // TMPDIR names a folder that does not exist
  EXPECT_EQ(-1, first.WaitExit(3000)) << "the program must start without a temporary folder";
  for (int i = 0; i < 2; ++i) {
    if (before[i]) continue;
    EXPECT_FALSE(std::filesystem::exists(inRoot[i])) << inRoot[i];
  }
}

TEST(StartUp, VersionDataAndMediaFileType) {
  auto app = std::make_shared<class App>();
  SetUpApplication(*app);
  EXPECT_EQ("2.0.1.8", app->Version);
  EXPECT_EQ(BuildStageCode(), app->StageCode) << "the stage code comes from the build (3 unless configured otherwise)";
  EXPECT_EQ(2, app->MajorVersion);
  EXPECT_EQ(8, app->NonReleaseVersion);

  myFileTypes::Init();
  auto media = myFileTypes::MediaFiles();
  ASSERT_TRUE(media);
  EXPECT_EQ(media, myFileTypes::MediaFiles());
  EXPECT_EQ("Media Files", media->Name);
  EXPECT_EQ(".mp3; .mp4; .m4a; .wav; .aif; .aiff; .ogg", media->Extensions);
  EXPECT_EQ((std::vector<String>{"mp3", "mp4", "m4a", "wav", "aif", "aiff", "ogg"}), media->ExtensionList());
  EXPECT_EQ(", public.data", media->ConformsTo);
  EXPECT_TRUE(media->Imported);
}
