// What each backend request hands its transport: its time-out and the longest reply it takes. The
// numbers are written out here: a test that read the program's constants back would pass with
// any value.
#include <cstdlib>
#include <filesystem>

#include "OnlineTestSupport.h"
#include "backend/AdsSocket.h"
#include "backend/CheckForUpdatesSocket.h"
#include "backend/DownloadAdSocket.h"
#include "platform/JSONItem.h"
#include "settings/Settings.h"
#include "support/Support.h"

using namespace OnlineTest;
namespace fs = std::filesystem;

namespace {

// A curl first on the search path that appends each run's arguments, one run a line, and then
// runs the real one. Installed for one test.
class CurlLog {
 public:
  CurlLog()
      : log_(Support::TempDir() + "/curl-runs"),
        command_("curl", "printf '%s ' \"$@\" >> '" + log_ + "'\n"
                         "echo >> '" + log_ + "'\n"
                         "exec /usr/bin/curl \"$@\"\n") {}

  // The runs whose arguments hold text.
  std::vector<String> RunsWith(const String& text) const {
    std::vector<String> runs;
    String all = Support::FileExists(log_) ? Support::ReadFile(log_) : String();
    size_t start = 0;
    for (size_t end = all.find('\n'); end != String::npos; start = end + 1, end = all.find('\n', start)) {
      String line = all.substr(start, end - start);
      if (line.find(text) != String::npos) runs.push_back(line);
    }
    return runs;
  }

 private:
  String log_;
  Support::CommandOnPath command_;
};

// The curl transport only: its command line shows what the request hands the transport.
class CurlLine : public Online {};

}  // namespace

// The launch exchange and the update check wait 10 s, an image download 60 s.
TEST_P(CurlLine, EachRequestHandsItsTimeOutToTheTransport) {
  CurlLog curl;
  server.Route("POST", "/backend/launch", Reply(R"({"date": 4, "ads": []})"));
  server.Route("GET", "/backend/latest-version.json", Reply(R"({"version": "1.0"})"));
  server.Route("GET", "/img/a.png", Image(BackendTest::SolidPNG(4, 2, 0x336699)));
  auto settings = std::make_shared<Settings>();
  settings->Banners = JSONItem::Parse(R"({"date": 5, "ads": []})");
  {
    API::AdsSocket launch(settings);
    API::CheckForUpdatesSocket check;
    API::DownloadAdSocket image(Img("a.png"), "a.png");
    ASSERT_TRUE(Testing::WaitForTransfers(20000));
  }
  struct Case {
    const char* path;
    const char* timeOut;
  } cases[] = {{"/backend/launch", "--max-time 10 "},
               {"/backend/latest-version.json", "--max-time 10 "},
               {"/img/a.png", "--max-time 60 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto runs = curl.RunsWith(server.BaseURL() + c.path + " ");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0].find(c.timeOut), String::npos) << runs[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, CurlLine, ::testing::Values(kCurl), TransportName);

// A banner image passes the picture reader's limit of 64 MiB: a body announced one byte longer is
// refused on its headers (the server sends its first block, then holds back until the client
// goes, and the client goes without more); one of exactly that length is taken, and its first
// block reaches the disk.
TEST_P(Online, AnImageIsTakenUpTo64MiBAndRefusedPastIt) {
  constexpr size_t kPictureLimit = size_t{64} << 20, kBlock = 16 * 1024;
  fs::create_directories(BackendTest::AdsDir());
  for (bool past : {true, false}) {
    SCOPED_TRACE(past ? "one byte past" : "exactly the limit");
    LocalServer::Response big = Image(String(kBlock, 'b'));
    big.mode = LocalServer::Mode::Hesitant;
    big.delayMs = 20000;
    big.splitAt = kPictureLimit + (past ? 1 : 0);
    server.Route("GET", "/img/big.png", big);
    const size_t endedBefore = server.StreamsEnded(), streamedBefore = server.StreamedBytes();
    {
      API::DownloadAdSocket image(Img("big.png"), "big.png");
      if (past) {
        EXPECT_TRUE(Testing::WaitUntil([&] { return server.StreamsEnded() > endedBefore; }, 40000));
        EXPECT_LT(server.StreamedBytes() - streamedBefore, 2 * kBlock) << "the body was read on";
      } else {
        auto firstBlockOnDisk = [&] {
          std::error_code ec;
          for (const auto& e : fs::directory_iterator(BackendTest::AdsDir(), ec))
            if (fs::file_size(e.path(), ec) >= kBlock) return true;
          return false;
        };
        EXPECT_TRUE(Testing::WaitUntil(firstBlockOnDisk, 20000)) << "the body was refused";
      }
    }
    ASSERT_TRUE(Testing::WaitForTransfers(10000));
    EXPECT_TRUE(Testing::WaitUntil([&] { return server.StreamsEnded() > endedBefore; }, 10000));
    EXPECT_EQ(Listing(BackendTest::AdsDir()), std::vector<String>{}) << "nothing is kept";
  }
}
