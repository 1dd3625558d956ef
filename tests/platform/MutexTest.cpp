// The named lock: held only against another holder of the same user; anything else never stops a start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/Mutex.h"
#include "platform/Seams.h"
#include "support/Support.h"

namespace fs = std::filesystem;

namespace {

String LockFolder() { return Seams::Current().lockFolder; }

TEST(Mutex, AHeldLockStopsTheNextTakerUntilLeft) {
  Mutex first("Vorlyn2"), second("Vorlyn2"), other("Other");
  ASSERT_TRUE(first.TryEnter());
  EXPECT_TRUE(first.Held());
  EXPECT_FALSE(second.TryEnter());
  EXPECT_FALSE(second.Held());
  EXPECT_TRUE(other.TryEnter());  // another name is another lock
  first.Leave();
  EXPECT_TRUE(second.TryEnter());
  EXPECT_TRUE(second.Held());
  const String path = second.LockFilePath();
  EXPECT_EQ(path, LockFolder() + "/Vorlyn2-" + std::to_string(::geteuid()) + ".lock");
  EXPECT_TRUE(fs::is_regular_file(path));
}

// Two users share one temporary folder: each has a lock of their own.
TEST(Mutex, AnotherUsersRunDoesNotStopOurs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the other user's run is a child that becomes \"nobody\"";
  ::chmod(LockFolder().c_str(), 01777);  // like /tmp
  Mutex mine("Vorlyn2");
  ASSERT_TRUE(mine.TryEnter());
  ASSERT_TRUE(mine.Held());
  const int result = Support::RunUnprivileged([] {
    Mutex theirs("Vorlyn2");
    if (!theirs.TryEnter()) return 1;
    return theirs.Held() ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
}

// A lock that cannot be used proves nothing: the start goes on, holding nothing, and nothing is
// written outside the lock folder.
TEST(Mutex, AnUnusableLockFileNeverStopsAStart) {
  const String target = Support::TempDir() + "/elsewhere";
  struct Case {
    const char* name;
    std::function<int(const String& path)> spoil;  // answers a descriptor to keep open, or -1
  };
  const Case cases[] = {
      {"a link to elsewhere", [&](const String& path) {
         fs::create_symlink(target, path);
         return -1;
       }},
      {"a pipe", [](const String& path) {
         EXPECT_EQ(0, ::mkfifo(path.c_str(), 0600));
         return -1;
       }},
      {"a folder", [](const String& path) {
         fs::create_directories(path);
         return -1;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(LockFolder());
    fs::create_directories(LockFolder());
    Mutex mutex("Vorlyn2");
    const int kept = c.spoil(mutex.LockFilePath());
    EXPECT_TRUE(mutex.TryEnter());
    EXPECT_FALSE(mutex.Held());
    EXPECT_FALSE(fs::exists(target));
    if (kept >= 0) ::close(kept);
  }
}

// Our lock file made and held by another user (only root can give a file away).
TEST(Mutex, OurLockFileHeldByAnotherUserNeverStopsAStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the lock file is handed to \"nobody\" with fchown";
  Mutex mutex("Vorlyn2");
  const int fd = ::open(mutex.LockFilePath().c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  auto [uid, gid] = Support::UnprivilegedIds();
  EXPECT_EQ(0, ::fchown(fd, uid, gid));
  EXPECT_EQ(0, ::flock(fd, LOCK_EX | LOCK_NB));
  EXPECT_TRUE(mutex.TryEnter());
  EXPECT_FALSE(mutex.Held());
  ::close(fd);
}

TEST(Mutex, AMissingLockFolderNeverStopsAStart) {
  Seams::Current().lockFolder = Support::TempDir() + "/missing";
  Mutex mutex("Vorlyn2");
  EXPECT_TRUE(mutex.TryEnter());
  EXPECT_FALSE(mutex.Held());
  EXPECT_FALSE(fs::exists(Support::TempDir() + "/missing"));
}

}  // namespace
