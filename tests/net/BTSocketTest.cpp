// The request layer over both transports, against the local server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "NetTest.h"
#include "platform/URLConnection.h"

using NetTest::Dict;
using Support::LocalServer;

TEST(BTSocketTransportTest, TheSystemVersionPicksTheTransport) {
  struct Case {
    String version;
    bool curl;
  } cases[] = {{"10.11.6", true}, {"10.9", true}, {"10.12.0", false}, {"10.12.1", false}, {"10.15.7", false},
               {"11.2.3", false}};
  LocalServer server;
  ASSERT_TRUE(server.Start());
  server.Route("GET", "/v", LocalServer::Response::With(200, "v"));
  NetTest::RecordingCurl curl;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Seams::Current().systemVersion = c.version;
    curl.Forget();
    NetTest::RecordingSocket socket;
    socket.Get(server.BaseURL() + "/v", 5);
    ASSERT_TRUE(Testing::WaitUntil([&] { return !socket.replies.empty(); }, 5000));
    EXPECT_EQ(curl.Ran(), c.curl);
  }
}

// One run of each case per transport.
class BTSocketTest : public NetTest::ServerTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    NetTest::ServerTest::SetUp();
    Seams::Current().systemVersion = GetParam();
  }
  bool Curl() const { return String(GetParam()) == "10.11.6"; }
};

INSTANTIATE_TEST_SUITE_P(Transports, BTSocketTest, ::testing::Values("10.11.6", "10.15.7"),
                         [](const auto& p) { return String(p.param) == "10.11.6" ? "curl" : "platform"; });

TEST_P(BTSocketTest, GetAndAnErrorStatus) {
  server.Route("GET", "/hello", LocalServer::Response::With(200, "hi there"));
  NetTest::RecordingSocket ok, missing;
  ok.Get(server.BaseURL() + "/hello", 5);
  missing.Get(server.BaseURL() + "/missing", 5);
  ASSERT_TRUE(Testing::WaitUntil([&] { return !ok.replies.empty() && !missing.replies.empty(); }, 5000));
  EXPECT_EQ(ok.replies.front(), std::make_pair(int64{200}, String("hi there")));
  EXPECT_EQ(missing.replies.front(), std::make_pair(int64{404}, String("not found")));
  for (const auto& r : server.Requests()) EXPECT_EQ(r.target.find('?'), String::npos);  // no parameters, no query
}

TEST_P(BTSocketTest, PostWithJSONContent) {
  server.Route("POST", "/launch", LocalServer::Response::With(200, "{}"));
  NetTest::RecordingSocket socket;
  socket.SetRequestContent(Dict({{"version", "2.0.1.8"}, {"n", 3}}), "text/plain");
  socket.SetRequestContent(Dict({{"version", "2.0.1.8"}, {"name", "it's a b/c"}}), "application/json");
  socket.Post(server.BaseURL() + "/launch", 5);
  ASSERT_TRUE(Testing::WaitUntil([&] { return !socket.replies.empty(); }, 5000));
  EXPECT_EQ(socket.replies.front().first, 200);
  ASSERT_EQ(server.RequestCount(), 1u);
  auto request = server.Requests()[0];
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_EQ(request.body, "{\"version\":\"2.0.1.8\",\"name\":\"it's a b\\/c\"}");
}

TEST_P(BTSocketTest, PostWithFormContent) {
  server.Route("POST", "/form", LocalServer::Response::With(200, "ok"));
  NetTest::RecordingSocket socket;
  socket.SetRequestContent(Dict({{"a", "x y"}, {"b", "&"}}), "application/x-www-form-urlencoded");
  socket.Post(server.BaseURL() + "/form", 5);
  ASSERT_TRUE(Testing::WaitUntil([&] { return !socket.replies.empty(); }, 5000));
  EXPECT_EQ(server.Requests().at(0).body, "a=x%20y&b=%26");
}

TEST_P(BTSocketTest, GetToAFile) {
  String body(70000, 'p');
  server.Route("GET", "/whole", LocalServer::Response::With(200, body));
  server.Route("GET", "/short", LocalServer::Response::With(200, body, LocalServer::Mode::CutShort, 0, 20000));
  String dir = Support::TempDir() + "/ads";
  std::filesystem::create_directories(dir);
  struct Case {
    String path;
    bool placed;
  } cases[] = {{"/whole", true}, {"/short", false}, {"/missing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Support::WriteFile(dir + "/ad.png", "old");
    size_t before = server.RequestCount();
    {
      NetTest::RecordingSocket socket;
      socket.Get(server.BaseURL() + c.path, std::make_shared<FolderItem>(dir + "/ad.png"), 5);
      ASSERT_TRUE(Testing::WaitForTransfers(10000));
    }
    EXPECT_EQ(server.RequestCount(), before + 1);
    EXPECT_EQ(Support::ReadFile(dir + "/ad.png"), c.placed ? body : "old");
    EXPECT_EQ(NetTest::FilesIn(dir), std::vector<String>{"ad.png"});
  }
}

namespace {

// A listener on 127.0.0.1 that takes no connection: one fills its queue, and the handshake of any
// later one is never answered.
class NeverConnects {
 public:
  NeverConnects() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 0) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (filler_ < 0 || ::connect(filler_, reinterpret_cast<sockaddr*>(&address), length) != 0) return;
    // A probe whose handshake does not end shows that the queue is full.
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return;
    if (::connect(probe, reinterpret_cast<sockaddr*>(&address), length) != 0 && errno == EINPROGRESS) {
      pollfd p{probe, POLLOUT, 0};
      ready_ = ::poll(&p, 1, 200) == 0;
    }
    ::close(probe);
  }
  ~NeverConnects() {
    if (filler_ >= 0) ::close(filler_);
    if (listener_ >= 0) ::close(listener_);
  }
  NeverConnects(const NeverConnects&) = delete;
  NeverConnects& operator=(const NeverConnects&) = delete;
  bool Ready() const { return ready_; }
  String URL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

 private:
  int listener_ = -1, filler_ = -1, port_ = 0;
  bool ready_ = false;
};

// The time-out the requests below are given, and when the server answers: comfortably within it,
// or after it and well before twice it. A time-out of half or twice as long fails.
constexpr int kTimeOut = 3;
constexpr int kInTimeMs = 2000, kTooLateMs = 4500;
// A transfer may end this much after its time-out (a child process ending, a busy machine); never
// before it.
constexpr int kLateEndMs = 1000;

enum class Send { Get, Post, GetToFile };
enum class Server { AnswersAfter, TricklesTheBody, NeverConnects };

struct TimedCase {
  const char* name;
  Send send;
  Server server;
  int afterMs;  // when the server answers, counted from the request's arrival
  bool heard;   // its reply raised, its file kept
};

// Requests of the table, each on its own socket, address and file. Its sends reach the transfer
// queue together, and the first four run side by side.
class TimedRequests {
 public:
  // Addresses and files are named after prefix; a connection that is never taken goes to unreachable.
  TimedRequests(LocalServer& server, const String& dir, const String& prefix, const String& unreachable = "")
      : server_(server), dir_(dir), prefix_(prefix), unreachable_(unreachable) {}

  void Send(const TimedCase& c, int64 timeoutSeconds) {
    const String name = prefix_ + std::to_string(sent_.size());
    const String body = "reply of " + name;
    LocalServer::Response reply = LocalServer::Response::With(200, body, LocalServer::Mode::Delay, c.afterMs);
    if (c.server == Server::TricklesTheBody) {
      // One byte every 20 ms for 20 s, announced as 1 MiB: never idle, never whole in time.
      reply = LocalServer::Response::With(200, "t", LocalServer::Mode::Hesitant, 20000, size_t{1} << 20);
      reply.contentType = "image/png";
    }
    server_.Route(c.send == Send::Post ? "POST" : "GET", "/" + name, reply);
    String url = server_.BaseURL() + "/" + name;
    if (c.server == Server::NeverConnects) url = unreachable_;
    auto socket = std::make_unique<NetTest::RecordingSocket>();
    if (c.send == Send::GetToFile) {
      Support::WriteFile(dir_ + "/" + name + ".png", "old");
      socket->Get(url, std::make_shared<FolderItem>(dir_ + "/" + name + ".png"), timeoutSeconds);
    } else if (c.send == Send::Post) {
      socket->SetRequestContent(Dict({{"n", 1}}), "application/json");
      socket->Post(url, timeoutSeconds);
    } else {
      socket->Get(url, timeoutSeconds);
    }
    sent_.push_back({c, name, body, std::move(socket)});
  }

  // Each one's reply was heard, or not, as its case says, and it left no temporary file.
  void CheckOutcomes() const {
    std::vector<String> files;
    for (const auto& s : sent_) {
      SCOPED_TRACE(s.c.name);
      if (s.c.server != Server::NeverConnects) {
        const auto requests = server_.Requests();
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == "/" + s.name; }),
                  1)
            << "the request reached the server";
      }
      if (s.c.send == Send::GetToFile) {
        files.push_back(s.name + ".png");
        EXPECT_EQ(Support::ReadFile(dir_ + "/" + s.name + ".png"), s.c.heard ? s.body : "old");
      } else {
        const auto& replies = s.socket->replies;
        const bool heard = std::find(replies.begin(), replies.end(), std::make_pair(int64{200}, s.body)) != replies.end();
        EXPECT_EQ(heard, s.c.heard) << "its reply was heard";
        if (!s.c.heard) {
          EXPECT_EQ(replies.size(), 0u) << "it raised something";
        }
      }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(NetTest::FilesIn(dir_), files) << "no temporary file is left";
  }

 private:
  struct Sent {
    TimedCase c;
    String name, body;
    std::unique_ptr<NetTest::RecordingSocket> socket;
  };
  LocalServer& server_;
  String dir_, prefix_, unreachable_;
  std::vector<Sent> sent_;
};

using Clock = std::chrono::steady_clock;
int64 MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits for 50-100 ms past a whole second of the clock. A timer that saves wake-ups by moving its
// moment to a round fraction of a second (within 5 %) then moves it earlier: it is seen to fire
// before its time.
void JustPastAWholeSecond() {
  auto past = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count() % 1000;
  };
  while (past() < 50 || past() >= 100) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

// Each time-out is pinned from both sides, for each send: a reply that comes well within it is
// heard, one that comes after it is not, and the transfer ends at its time-out, whatever stage it
// is in: connecting, waiting for the reply, or receiving a body that is never idle for long.
TEST_P(BTSocketTest, ATimeOutEndsTheTransferAtItsTimeAndNoSooner) {
  // Each set runs side by side (four at most, so that every one starts at once), and its ends are
  // timed together: the first and the last.
  const struct Set {
    const char* name;
    std::vector<TimedCase> cases;
    int earliestEndMs;
  } sets[] = {
      {"in-time",
       {{"a GET answered within its time-out", Send::Get, Server::AnswersAfter, kInTimeMs, true},
        {"a POST answered within its time-out", Send::Post, Server::AnswersAfter, kInTimeMs, true},
        {"a GET to a file answered within its time-out", Send::GetToFile, Server::AnswersAfter, kInTimeMs, true}},
       kInTimeMs},
      {"too-late",
       {{"a GET answered after its time-out", Send::Get, Server::AnswersAfter, kTooLateMs, false},
        {"a POST answered after its time-out", Send::Post, Server::AnswersAfter, kTooLateMs, false},
        {"a GET to a file whose body trickles", Send::GetToFile, Server::TricklesTheBody, 0, false},
        {"a GET whose connection is never taken", Send::Get, Server::NeverConnects, 0, false}},
       kTimeOut * 1000},
  };
  NeverConnects unreachable;
  ASSERT_TRUE(unreachable.Ready()) << "a connection to the full listener was taken";
  const String dir = Support::TempDir() + "/timed";
  for (const auto& [name, set, earliestEndMs] : sets) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TimedRequests requests(server, dir, name, unreachable.URL());
    ASSERT_EQ(Testing::TransfersUnderWay(), 0);
    JustPastAWholeSecond();
    const auto start = Clock::now();
    for (const auto& c : set) requests.Send(c, kTimeOut);
    const int64 count = static_cast<int64>(set.size());
    int64 firstEndMs = -1;
    EXPECT_TRUE(Testing::WaitUntil(
        [&] {
          const int64 underWay = Testing::TransfersUnderWay();
          if (firstEndMs < 0 && underWay < count) firstEndMs = MsSince(start);
          return underWay == 0;
        },
        15000));
    const int64 lastEndMs = MsSince(start);
    EXPECT_GE(firstEndMs, earliestEndMs) << "a transfer ended early";
    EXPECT_LE(lastEndMs, kTimeOut * 1000 + kLateEndMs) << "a transfer outlived its time-out";
    requests.CheckOutcomes();
  }
  EXPECT_GT(server.StreamedBytes(), 50u) << "the trickling body was under way at its time-out";
}

// A request that waits for its turn (the four before it hold every slot) counts its time-out from
// the turn: its reply is heard although it comes later after the send than the time-out.
TEST_P(BTSocketTest, ATimeOutCountsFromTheRequestsTurn) {
  constexpr int kHeldMs = 2000;
  static_assert(kHeldMs + kInTimeMs > kTimeOut * 1000, "counted from the send, the time-out ends them first");
  server.Route("GET", "/hold", LocalServer::Response::With(200, "held", LocalServer::Mode::Delay, kHeldMs));
  ASSERT_EQ(Testing::TransfersUnderWay(), 0);
  const auto start = Clock::now();
  std::vector<std::unique_ptr<NetTest::RecordingSocket>> holders;
  for (int i = 0; i < 4; ++i) {
    holders.push_back(std::make_unique<NetTest::RecordingSocket>());
    holders.back()->Get(server.BaseURL() + "/hold", 60);
  }
  const TimedCase waiting[] = {
      {"a GET", Send::Get, Server::AnswersAfter, kInTimeMs, true},
      {"a POST", Send::Post, Server::AnswersAfter, kInTimeMs, true},
      {"a GET to a file", Send::GetToFile, Server::AnswersAfter, kInTimeMs, true},
  };
  const String dir = Support::TempDir() + "/timed";
  std::filesystem::create_directories(dir);
  TimedRequests requests(server, dir, "waiting");
  for (const auto& c : waiting) requests.Send(c, kTimeOut);
  int64 turnMs = -1;
  EXPECT_TRUE(Testing::WaitUntil(
      [&] {
        if (turnMs < 0 && server.RequestCount() > holders.size()) turnMs = MsSince(start);
        return Testing::TransfersUnderWay() == 0;
      },
      15000));
  EXPECT_GE(turnMs, kHeldMs) << "a request did not wait for its turn";
  requests.CheckOutcomes();
  for (const auto& h : holders) EXPECT_FALSE(h->replies.empty());
}

TEST_P(BTSocketTest, AnUnreachablePortRaisesNothing) {
  LocalServer gone;
  ASSERT_TRUE(gone.Start());
  String url = gone.BaseURL() + "/x";
  gone.Stop();
  NetTest::RecordingSocket socket;
  socket.Get(url, 2);
  ASSERT_TRUE(Testing::WaitForTransfers(5000));
  EXPECT_TRUE(socket.replies.empty());
}

TEST_P(BTSocketTest, ASelfSignedCertificateIsRefused) {
  String cert, key;
  if (!Support::MakeSelfSignedCertificate(Support::TempDir() + "/tls", cert, key))
    GTEST_SKIP() << "the openssl tool could not make a test certificate";
  LocalServer tls(cert, key);
  if (!tls.Start()) GTEST_SKIP() << "the HTTPS test server could not start";
  tls.Route("GET", "/secret", LocalServer::Response::With(200, "secret"));
  NetTest::RecordingSocket socket;
  socket.Get(tls.BaseURL() + "/secret", 2);
  ASSERT_TRUE(Testing::WaitForTransfers(5000));
  EXPECT_TRUE(socket.replies.empty());
  EXPECT_EQ(tls.RequestCount(), 0u);
}

TEST_P(BTSocketTest, ReleasedBeforeTheReplyHearsNothingLater) {
  server.Route("GET", "/slow", LocalServer::Response::With(200, "late", LocalServer::Mode::Delay, 300));
  bool heard = false;
  {
    auto socket = std::make_unique<API::BTSocket>();
    socket->ContentReceived.AddHandler([&](int64, const String&) { heard = true; });
    socket->Get(server.BaseURL() + "/slow", 5);
    ASSERT_TRUE(Testing::WaitUntil([&] { return server.RequestCount() == 1; }, 3000));
  }
  // The transfer ends with its socket; one that went on would end only with the late reply.
  ASSERT_TRUE(Testing::WaitForTransfers(3000));
  EXPECT_FALSE(heard);
}

class URLConnectionTest : public NetTest::ServerTest {};

// Addresses of another scheme, or spelled almost like http, start no request: no file is read,
// the server sees nothing and no event follows. The same address as http, in any letter case, is
// fetched.
TEST_F(URLConnectionTest, OnlyHttpAndHttpsAddressesAreFetched) {
  server.Route("GET", "/x", LocalServer::Response::With(200, "served"));
  const String file = Support::TempDir() + "/local.txt";
  Support::WriteFile(file, "local");
  const String hostPort = "127.0.0.1:" + std::to_string(server.Port());
  struct Case {
    String url;
    bool fetched;
  } cases[] = {
      {"file://" + file, false},
      {"FILE://" + file, false},
      {"data:text/plain,hello", false},
      {"qrc:/images/x.png", false},
      {"ftp://" + hostPort + "/x", false},
      {"preconnect-http://" + hostPort + "/x", false},  // a scheme Qt's client knows
      {"httpfoo://" + hostPort + "/x", false},
      {"http:/" + hostPort + "/x", false},
      {"not an address", false},
      {"http://" + hostPort + "/x", true},
      {"HTTP://" + hostPort + "/x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const size_t before = server.RequestCount();
    URLConnection connection;
    std::vector<String> contents;
    connection.ContentReceived.AddHandler(
        [&](URLConnection&, const String&, int64, const String& content) { contents.push_back(content); });
    connection.Send("GET", c.url, 5);
    EXPECT_EQ(Testing::TransfersUnderWay(), c.fetched ? 1 : 0) << "a request is under way (queued for its turn)";
    ASSERT_TRUE(Testing::WaitForTransfers(5000));
    EXPECT_EQ(server.RequestCount(), before + (c.fetched ? 1 : 0));
    EXPECT_EQ(contents, c.fetched ? std::vector<String>{"served"} : std::vector<String>{});
  }
}
