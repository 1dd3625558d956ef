// What a hostile server cannot do to either transport: run the program out of threads, open
// files or child processes, write through a link, or fill the disk and memory; and what the
// program leaves behind when it dies.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "NetTest.h"
#include "platform/TransferQueue.h"
#include "support/Processes.h"

extern char** environ;

using Support::Alive;
using Support::DescendantsNamed;
using Support::LocalServer;
namespace fs = std::filesystem;

namespace {

int EntriesIn(const String& dir) {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}
int Threads() { return EntriesIn("/proc/self/task"); }
int OpenFiles() { return EntriesIn("/proc/self/fd"); }

// Transfers that run at once: each holds a connection or a child process with its pipes, and a
// few keep a set of hundreds of banners far below the desktop's limit of open files. Written out
// here: a test that read the program's constant would pass with any value.
constexpr int kAtOnce = 4;

}  // namespace

TEST(TransferQueueTest, AFewRunAtOnceAndTheRestStartInOrder) {
  std::vector<int> started, stopped;
  std::vector<std::shared_ptr<TransferQueue::Turn>> turns;
  const int count = kAtOnce + 3;
  for (int i = 0; i < count; ++i)
    turns.push_back(TransferQueue::Queue([&, i] { started.push_back(i); }, [&, i] { stopped.push_back(i); }));
  EXPECT_TRUE(started.empty()) << "a transfer starts through the event loop, never inside the call";
  ASSERT_TRUE(Testing::WaitUntil([&] { return started.size() == size_t(kAtOnce); }, 3000));
  Testing::ProcessEvents(50);
  EXPECT_EQ(TransferQueue::Running(), kAtOnce);

  turns[count - 2].reset();  // a waiting one given up never starts
  turns[1].reset();          // a running one that ends lets the next one start
  ASSERT_TRUE(Testing::WaitUntil([&] { return started.size() == size_t(kAtOnce) + 1; }, 3000));
  Testing::ProcessEvents(50);
  std::vector<int> expected;
  for (int i = 0; i <= kAtOnce; ++i) expected.push_back(i);
  EXPECT_EQ(started, expected);

  TransferQueue::EndAll();  // quit: the running ones are stopped, the waiting one is dropped
  std::vector<int> stoppedExpected;
  for (int i = 0; i <= kAtOnce; ++i)
    if (i != 1) stoppedExpected.push_back(i);
  EXPECT_EQ(stopped, stoppedExpected);
  Testing::ProcessEvents(50);
  EXPECT_EQ(started.size(), size_t(kAtOnce) + 1);
  EXPECT_EQ(TransferQueue::Running(), 0);
  EXPECT_EQ(TransferQueue::Waiting(), 0);
}

// One run of each case per transport.
class TransferTest : public NetTest::ServerTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    NetTest::ServerTest::SetUp();
    Seams::Current().systemVersion = GetParam();
    dir = Support::TempDir() + "/ads";
    fs::create_directories(dir);
  }
  bool Curl() const { return String(GetParam()) == "10.11.6"; }
  // The server's /big into dir's big.png, or into memory.
  void GetBig(API::BTSocket& socket, bool toFile) {
    if (toFile) {
      socket.Get(server.BaseURL() + "/big", std::make_shared<FolderItem>(dir + "/big.png"), 60);
    } else {
      socket.Get(server.BaseURL() + "/big", 60);
    }
  }
  String dir;
};

INSTANTIATE_TEST_SUITE_P(Transports, TransferTest, ::testing::Values("10.11.6", "10.15.7"),
                         [](const auto& p) { return String(p.param) == "10.11.6" ? "curl" : "platform"; });

// Requests on the wire at once: the server holds every request it gets until the test lets them
// go, and sees four at a time, never a fifth, on either transport.
TEST_P(TransferTest, FourRequestsAtATimeReachTheServer) {
  constexpr int kCount = 12;
  auto release = std::make_shared<std::atomic<bool>>(false);
  server.Route("GET", "/held", [release](const LocalServer::Request&) {
    for (int i = 0; i < 6000 && !*release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return LocalServer::Response::With(200, "done");
  });
  struct Release {
    std::shared_ptr<std::atomic<bool>> flag;
    ~Release() { *flag = true; }
  } releaseAtEnd{release};
  std::vector<std::unique_ptr<NetTest::RecordingSocket>> sockets;
  for (int i = 0; i < kCount; ++i) {
    sockets.push_back(std::make_unique<NetTest::RecordingSocket>());
    sockets.back()->Get(server.BaseURL() + "/held?n=" + std::to_string(i), 60);
  }
  EXPECT_TRUE(Testing::WaitUntil([&] { return server.RequestCount() >= size_t(kAtOnce); }, 30000));
  Testing::ProcessEvents(1000);  // time for a fifth one to arrive
  EXPECT_EQ(server.RequestCount(), size_t(kAtOnce));
  EXPECT_EQ(server.MostAtOnce(), size_t(kAtOnce));

  *release = true;
  EXPECT_TRUE(Testing::WaitUntil(
      [&] { return std::all_of(sockets.begin(), sockets.end(), [](auto& s) { return !s->replies.empty(); }); },
      60000))
      << "every request is answered in its turn";
  EXPECT_EQ(server.RequestCount(), size_t(kCount));
  EXPECT_EQ(server.MostAtOnce(), size_t(kAtOnce));
}

// Many downloads at once: every one arrives, and the program does not grow a thread or a handful
// of open files per request.
TEST_P(TransferTest, ManyDownloadsTakeTurns) {
  constexpr int kCount = 100;
  server.Route("GET", "/img", LocalServer::Response::With(200, "image", LocalServer::Mode::Delay, 5));
  const int threadsBefore = Threads(), filesBefore = OpenFiles();
  std::vector<std::unique_ptr<NetTest::RecordingSocket>> sockets;
  for (int i = 0; i < kCount; ++i) {
    sockets.push_back(std::make_unique<NetTest::RecordingSocket>());
    sockets.back()->Get(server.BaseURL() + "/img?n=" + std::to_string(i),
                        std::make_shared<FolderItem>(dir + "/" + std::to_string(i) + ".png"), 60);
  }
  int mostThreads = 0, mostFiles = 0;
  bool all = Testing::WaitUntil(
      [&] {
        mostThreads = std::max(mostThreads, Threads());
        mostFiles = std::max(mostFiles, OpenFiles());
        return EntriesIn(dir) == kCount && server.RequestCount() == size_t(kCount);
      },
      120000);
  Testing::ProcessEvents(200);
  EXPECT_TRUE(all) << EntriesIn(dir) << " files, " << server.RequestCount() << " requests";
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(Support::ReadFile(dir + "/" + std::to_string(i) + ".png"), "image") << i;
  EXPECT_EQ(EntriesIn(dir), kCount) << "no temporary file is left";
  EXPECT_LE(server.MostAtOnce(), size_t(kAtOnce));
  EXPECT_LT(mostThreads - threadsBefore, 12);
  EXPECT_LT(mostFiles - filesBefore, 8 * kAtOnce);
}

// A link in the folder under the target's name is replaced by the image; neither the file it
// points to nor, for a dangling one, its missing target is written.
TEST_P(TransferTest, ADownloadReplacesALinkAndNeverWritesThroughIt) {
  server.Route("GET", "/img", LocalServer::Response::With(200, "image"));
  const String victim = Support::TempDir() + "/victim.txt", nowhere = Support::TempDir() + "/nowhere.txt";
  Support::WriteFile(victim, "victim");
  fs::create_symlink(victim, dir + "/net-a.png");
  fs::create_symlink(nowhere, dir + "/net-b.png");
  NetTest::RecordingSocket a, b;
  a.Get(server.BaseURL() + "/img", std::make_shared<FolderItem>(dir + "/net-a.png"), 10);
  b.Get(server.BaseURL() + "/img", std::make_shared<FolderItem>(dir + "/net-b.png"), 10);
  auto placed = [&](const String& name) {
    return !fs::is_symlink(dir + "/" + name) && Support::ReadFile(dir + "/" + name) == "image";
  };
  EXPECT_TRUE(Testing::WaitUntil([&] { return placed("net-a.png") && placed("net-b.png"); }, 10000));
  Testing::ProcessEvents(100);
  EXPECT_EQ(Support::ReadFile(victim), "victim");
  EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
  EXPECT_EQ(NetTest::FilesIn(dir), (std::vector<String>{"net-a.png", "net-b.png"}));
}

namespace {

// Our temporary files in dir that hold at least bytes: downloads under way.
size_t PartsHolding(const String& dir, int64 bytes) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (FolderItem::IsTemporarySiblingName(e.path().filename().string()) &&
        static_cast<int64>(fs::file_size(e.path(), ec)) >= bytes)
      ++n;
  return n;
}

}  // namespace

// A folder's total holds at each place it is checked. Before a file takes its name: downloads
// running at the same time each fit alone as they are written, and only those that fit beside
// the ones placed before them are kept. As a body is written: one byte past is cut there, before
// the server sends the rest. The total is the test's own: the ads folder's is pinned by its own
// tests.
TEST_P(TransferTest, AFolderTotalHoldsAsABodyIsWrittenAndBeforeItTakesItsName) {
  constexpr int64 kTotal = 1 << 20, kHeld = 300 * 1024, kRoom = kTotal - kHeld;
  constexpr size_t kBlock = 64 * 1024;
  auto total = std::make_shared<FolderTotal>(kTotal);
  auto heldOnly = [&] {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Support::WriteFile(dir + "/held.bin", String(kHeld, 'h'));
  };
  struct Case {
    const char* name;
    std::vector<int64> sizes;  // running at the same time
    size_t kept;               // the first ones
  } cases[] = {{"one that fills the folder exactly", {kRoom}, 1},
               {"two that fill it together exactly", {kRoom / 2, kRoom - kRoom / 2}, 2},
               {"two that each fit only alone", {kRoom / 2, kRoom - kRoom / 2 + 1}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    heldOnly();
    std::vector<std::unique_ptr<NetTest::RecordingSocket>> sockets;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const String name = "d" + std::to_string(i) + ".png";
      server.Route("GET", "/" + name,
                   LocalServer::Response::With(200, String(static_cast<size_t>(c.sizes[i]), static_cast<char>('a' + i)),
                                               LocalServer::Mode::TwoPieces, 30000, kBlock));
      sockets.push_back(std::make_unique<NetTest::RecordingSocket>());
      sockets.back()->FolderLimit = total;
      sockets.back()->Get(server.BaseURL() + "/" + name, std::make_shared<FolderItem>(dir + "/" + name), 60);
    }
    // Each has begun writing before any is whole.
    ASSERT_TRUE(Testing::WaitUntil([&] { return PartsHolding(dir, kBlock) == c.sizes.size(); }, 20000));
    server.Release();
    // The first to end is kept; which one that is depends on the machine.
    ASSERT_TRUE(Testing::WaitForTransfers(20000));
    Testing::ProcessEvents(50);
    size_t kept = 0;
    int64 bytes = kHeld;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const String path = dir + "/d" + std::to_string(i) + ".png";
      if (!fs::exists(path)) continue;
      ++kept;
      bytes += c.sizes[i];
      EXPECT_EQ(Support::ReadFile(path), String(static_cast<size_t>(c.sizes[i]), static_cast<char>('a' + i)));
    }
    EXPECT_EQ(c.kept, kept);
    EXPECT_LE(bytes, kTotal);
    EXPECT_EQ(PartsHolding(dir, 0), 0u) << "no temporary file is left";
  }

  // curl writes through a buffer of 4 KiB: the byte past the room fails when the buffer is written.
  SCOPED_TRACE("past the room, cut as it is written");
  heldOnly();
  const int64 past = kRoom + (Curl() ? 4096 : 1);
  server.Route("GET", "/past.png",
               LocalServer::Response::With(200, String(static_cast<size_t>(past), 'p'), LocalServer::Mode::Hesitant,
                                           20000, static_cast<size_t>(past + (1 << 20))));
  const size_t endedBefore = server.StreamsEnded(), streamedBefore = server.StreamedBytes();
  NetTest::RecordingSocket socket;
  socket.FolderLimit = total;
  socket.Get(server.BaseURL() + "/past.png", std::make_shared<FolderItem>(dir + "/past.png"), 60);
  EXPECT_TRUE(Testing::WaitUntil([&] { return server.StreamsEnded() > endedBefore; }, 40000));
  EXPECT_LT(server.StreamedBytes() - streamedBefore, static_cast<size_t>(past) + kBlock) << "the body was read on";
  ASSERT_TRUE(Testing::WaitForTransfers(10000));
  EXPECT_EQ(NetTest::FilesIn(dir), std::vector<String>{"held.bin"});
}

// A body streams up to its limit and no further: to the disk, one of exactly that length is kept,
// announced or not; a longer one, announced or not, and one without end are cut there (not by the
// time-out) and leave nothing behind; held in memory, a reply without end is cut there too and is
// no reply.
// The limit is the test's own: the path is the same for every limit, and the picture reader's
// is pinned by the banner download's tests.
TEST_P(TransferTest, ABodyPastItsLimitIsCutAndNotKept) {
  constexpr size_t kLimit = size_t{1} << 20;
  struct Case {
    const char* name;
    size_t announced;  // 0: chunked, without end
    const char* type;  // the test server compresses text for a client that accepts it
    bool toFile, kept;
    size_t chunked = 0;  // a body of this length, not announced
  } cases[] = {{"exactly the limit", kLimit, "image/png", true, true},
               {"one byte more", kLimit + 1, "image/png", true, false},
               {"exactly the limit, not announced", 0, "image/png", true, true, kLimit},
               {"one byte more, not announced", 0, "image/png", true, false, kLimit + 1},
               {"announced 2 GiB", size_t{2} << 30, "image/png", true, false},
               {"without end", 0, "image/png", true, false},
               {"text without end (compressed for a client that asks)", 0, "text/plain", true, false},
               {"in memory, without end", 0, "application/json", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServer::Response big =
        c.chunked ? LocalServer::Response::With(200, String(c.chunked, 'c'), LocalServer::Mode::Chunked)
                  : LocalServer::Response::With(200, "", LocalServer::Mode::Endless, 0, c.announced);
    big.contentType = c.type;
    server.Route("GET", "/big", big);
    Support::WriteFile(dir + "/big.png", "old");
    const size_t endedBefore = server.StreamsEnded(), streamedBefore = server.StreamedBytes();
    NetTest::RecordingSocket socket;
    socket.MaxReplyBytes = kLimit;
    GetBig(socket, c.toFile);
    auto settled = [&] {
      return server.StreamsEnded() > endedBefore && NetTest::FilesIn(dir).size() == 1 &&
             (!c.kept || fs::file_size(dir + "/big.png") == kLimit) && Testing::TransfersUnderWay() == 0;
    };
    EXPECT_TRUE(Testing::WaitUntil(settled, 40000)) << "the transfer did not end well before its time-out";
    Testing::ProcessEvents(100);
    EXPECT_EQ(fs::file_size(dir + "/big.png"), c.kept ? kLimit : 3u);
    EXPECT_EQ(NetTest::FilesIn(dir), std::vector<String>{"big.png"}) << "no temporary file is left";
    for (const auto& reply : socket.replies) EXPECT_LE(reply.second.size(), kLimit);
    if (!c.toFile && !Curl()) {
      EXPECT_TRUE(socket.replies.empty());
    }
    // What went out beyond the limit is what sat in the socket buffers when the transfer ended.
    EXPECT_LT(server.StreamedBytes() - streamedBefore, kLimit + (size_t{24} << 20));
  }
}

// A body announced longer than the limit is refused on its headers, before it comes: the server
// sends its first block, then holds back until the client goes, and the client goes without more.
// One announced at the limit is taken: its first block reaches the disk.
TEST_P(TransferTest, ALengthAnnouncedPastTheLimitIsRefusedBeforeTheBody) {
  constexpr size_t kLimit = size_t{1} << 20, kBlock = 16 * 1024;
  struct Case {
    const char* name;
    size_t announced;
    bool toFile, refused;
  } cases[] = {{"one byte more, to a file", kLimit + 1, true, true},
               {"one byte more, in memory", kLimit + 1, false, true},
               {"announced 2 GiB, to a file", size_t{2} << 30, true, true},
               {"exactly the limit, to a file", kLimit, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.Route("GET", "/big", LocalServer::Response::With(200, String(kBlock, 'b'), LocalServer::Mode::Hesitant,
                                                            20000, c.announced));
    const size_t endedBefore = server.StreamsEnded(), streamedBefore = server.StreamedBytes();
    {
      NetTest::RecordingSocket socket;
      socket.MaxReplyBytes = kLimit;
      GetBig(socket, c.toFile);
      if (c.refused) {
        EXPECT_TRUE(Testing::WaitUntil([&] { return server.StreamsEnded() > endedBefore; }, 40000));
        EXPECT_LT(server.StreamedBytes() - streamedBefore, 2 * kBlock) << "the body was read on";
        EXPECT_TRUE(Testing::WaitForTransfers(10000));
        // curl hands its output on in pieces: the headers may come through, never the body.
        for (const auto& reply : socket.replies) EXPECT_EQ(reply.second, "");
        if (!Curl()) {
          EXPECT_TRUE(socket.replies.empty());
        }
      } else {
        // The first block lands in the temporary file beside the target.
        auto firstBlockOnDisk = [&] {
          std::error_code ec;
          for (const auto& e : fs::directory_iterator(dir, ec))
            if (fs::file_size(e.path(), ec) >= kBlock) return true;
          return false;
        };
        EXPECT_TRUE(Testing::WaitUntil(firstBlockOnDisk, 20000)) << "the body was refused";
      }
    }
    ASSERT_TRUE(Testing::WaitForTransfers(10000));
    EXPECT_TRUE(Testing::WaitUntil([&] { return server.StreamsEnded() > endedBefore; }, 10000));
    EXPECT_TRUE(NetTest::FilesIn(dir).empty()) << "nothing is kept";
  }
}

// A reply held in memory (not bound for a file) past its limit is no reply either.
TEST_P(TransferTest, AReplyPastItsLimitIsNoReply) {
  server.Route("GET", "/long", LocalServer::Response::With(200, String(5000, 'x')));
  server.Route("GET", "/short", LocalServer::Response::With(200, String(4000, 'x')));
  NetTest::RecordingSocket longer, shorter;
  longer.MaxReplyBytes = shorter.MaxReplyBytes = 4500;
  longer.Get(server.BaseURL() + "/long", 10);
  shorter.Get(server.BaseURL() + "/short", 10);
  ASSERT_TRUE(Testing::WaitForTransfers(10000));
  ASSERT_EQ(server.RequestCount(), 2u);
  ASSERT_FALSE(shorter.replies.empty());
  EXPECT_EQ(shorter.replies.front(), std::make_pair(int64{200}, String(4000, 'x')));
  for (const auto& reply : longer.replies) EXPECT_LT(reply.second.size(), 4500u);
  if (!Curl()) {
    EXPECT_TRUE(longer.replies.empty());
  }
}

// The child program of the next test: a curl download that never ends, run through the transport
// by a process that the test then kills.
TEST(CurlChildProgram, DISABLED_DownloadsUntilKilled) {
  const char* url = std::getenv("VORLYN_TEST_CHILD_URL");
  const char* target = std::getenv("VORLYN_TEST_CHILD_TARGET");
  if (!url || !target) GTEST_SKIP() << "run by CurlChild.EndsWhenTheProgramIsKilled";
  CurlRequest request;
  request.SendAsync("GET", url, nullptr, 60, std::make_shared<FolderItem>(target));
  Testing::WaitUntil([] { return false; }, 30000);
}

// A program killed outright (no quit, no destructors) takes its curl child with it.
class CurlChild : public NetTest::ServerTest {};

TEST_F(CurlChild, EndsWhenTheProgramIsKilled) {
  server.Route("GET", "/slow",
               LocalServer::Response::With(200, String(200000, 'x'), LocalServer::Mode::TwoPieces, 20000, 1000));
  const String target = Support::TempDir() + "/ads/slow.png";
  fs::create_directories(Support::TempDir() + "/ads");

  // This test program runs the child program above, outside any sharding of this run.
  std::vector<String> env;
  for (char** e = environ; *e; ++e)
    if (String(*e).rfind("GTEST_", 0) != 0 && String(*e).rfind("TMPDIR=", 0) != 0) env.emplace_back(*e);
  // Killed outright, the child never removes its temporary folder: it makes it inside ours.
  env.push_back("TMPDIR=" + Support::TempDir());
  env.push_back("VORLYN_TEST_CHILD_URL=" + server.BaseURL() + "/slow");
  env.push_back("VORLYN_TEST_CHILD_TARGET=" + target);
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  String self = fs::read_symlink("/proc/self/exe").string();
  String filter = "--gtest_filter=CurlChildProgram.DISABLED_DownloadsUntilKilled";
  String disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int spawned = posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  ASSERT_EQ(0, spawned);

  std::vector<int> curls;
  bool running = Testing::WaitUntil(
      [&] {
        curls = DescendantsNamed(child, "curl");
        return !curls.empty() && server.RequestCount() > 0;
      },
      20000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(running) << "the child program never started curl";
  bool ended = Testing::WaitUntil(
      [&] { return std::none_of(curls.begin(), curls.end(), [](int pid) { return Alive(pid); }); }, 5000);
  for (int pid : curls)
    if (Alive(pid)) ::kill(pid, SIGKILL);
  EXPECT_TRUE(ended) << "curl outlived the program that started it";
}
