// Downloads that are redirected, on both transports: the final reply's status decides whether the
// target file is written.
#include <filesystem>

#include "NetTest.h"

using Support::LocalServer;

class RedirectTest : public NetTest::EachTransport {};

TEST_P(RedirectTest, TheFinalStatusDecidesADownload) {
  const String body(3000, 'r');
  // Builds a 302 reply whose Location header names a path on the same server.
  auto movedTo = [](const String& path) {
    LocalServer::Response r = LocalServer::Response::With(302, "moved");
    r.headers = {{"Location", path}};
    return r;
  };
  server.Route("GET", "/found.png", LocalServer::Response::With(200, body));
  server.Route("GET", "/to-found.png", movedTo("/found.png"));
  server.Route("GET", "/to-missing.png", movedTo("/missing.png"));
  const String dir = Support::TempDir() + "/ads";
  std::filesystem::create_directories(dir);
  struct Case {
    String path;
    bool written;
  } cases[] = {{"/to-found.png", true}, {"/to-missing.png", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case starts from "old", so a case that should not write must leave it unchanged.
    Support::WriteFile(dir + "/ad.png", "old");
    const size_t before = server.RequestCount();
    {
      // The socket is scoped so that it is destroyed after its transfers finish and before the
      // checks.
      NetTest::RecordingSocket socket;
      socket.Get(server.BaseURL() + c.path, std::make_shared<FolderItem>(dir + "/ad.png"), 5);
      ASSERT_TRUE(Testing::WaitForTransfers(10000));
    }
    // Two requests per case: the 302 and its target, for example /to-missing.png and then
    // /missing.png, which has no route.
    EXPECT_EQ(server.RequestCount(), before + 2) << "the redirect was followed";
    EXPECT_EQ(Support::ReadFile(dir + "/ad.png"), c.written ? body : "old");
    // No temporary file may remain beside ad.png.
    EXPECT_EQ(NetTest::FilesIn(dir), std::vector<String>{"ad.png"});
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, RedirectTest, ::testing::Values(NetTest::kCurl, NetTest::kPlatformClient),
                         NetTest::TransportName);
