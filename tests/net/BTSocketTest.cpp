// The request layer over both transports, against the local server.
#include <filesystem>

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

// The time-out counts whole seconds: a reply a second late is heard within a time-out of three,
// one that never comes ends the transfer when its time-out has passed, and raises nothing.
TEST_P(BTSocketTest, AReplyIsHeardOnlyWithinItsTimeOut) {
  struct Case {
    const char* name;
    LocalServer::Mode mode;
    int timeoutSeconds;
    bool heard;
  } cases[] = {{"a second late", LocalServer::Mode::Delay, 3, true},
               {"never", LocalServer::Mode::Never, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.Route("GET", "/slow", LocalServer::Response::With(200, "late", c.mode, 1000));
    const size_t before = server.RequestCount();
    NetTest::RecordingSocket socket;
    socket.Get(server.BaseURL() + "/slow", c.timeoutSeconds);
    // The server holds a request that never gets an answer for 20 s: the time-out ends it first.
    EXPECT_TRUE(Testing::WaitForTransfers(15000)) << "the time-out ends the transfer";
    EXPECT_EQ(server.RequestCount(), before + 1) << "the request reached the server";
    if (c.heard) {
      ASSERT_FALSE(socket.replies.empty());
      EXPECT_EQ(socket.replies.front(), std::make_pair(int64{200}, String("late")));
    } else {
      EXPECT_TRUE(socket.replies.empty());
    }
  }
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
