// The launch report and the banner set it brings back, against a real local backend, on both
// transports.
#include <algorithm>

#include "OnlineTestSupport.h"
#include "backend/AdsSocket.h"
#include "controls/CustomCheckbox.h"
#include "platform/JSONItem.h"
#include "settings/Settings.h"

using namespace OnlineTest;

TEST_P(Online, LaunchIsOnePostOfOstypeAndVersion) {
  auto w = MainWindow();
  ASSERT_TRUE(Testing::WaitForTransfers(10000));

  EXPECT_EQ(1u, Seen("POST", "/backend/launch"));
  EXPECT_EQ(1u, Seen("GET", "/backend/latest-version.json"));
  for (const auto& r : server.Requests()) {
    if (r.path != "/backend/launch") continue;
    EXPECT_EQ(0u, r.Header("Content-Type").rfind("application/json", 0)) << r.Header("Content-Type");
    auto body = JSONItem::Parse(r.body);
    auto names = body->Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<String>{"ostype", "version"}), names) << r.body;
    EXPECT_EQ(Variant("M"), body->Value("ostype"));
    EXPECT_EQ(Variant("2.0.1.8"), body->Value("version"));
  }
}

namespace {

struct SetCase {
  const char* name;
  int status;
  const char* body;
  bool taken;  // the reply replaces the stored set and DownloadAdInfo is raised once
};

const char* const kStored = R"({"date": 5, "ads": [{"filename": "x.png"}], "kept": true})";

const SetCase kSetCases[] = {
    {"Newer", 200, R"({"date": 6, "ads": [], "extra": {"a": 1}})", true},
    {"Equal", 200, R"({"date": 5, "ads": []})", false},
    {"Older", 200, R"({"date": 4, "ads": []})", false},
    {"NewerWith404", 404, R"({"date": 6, "ads": []})", false},
    {"NotJSON", 200, "<html>launch</html>", false},
    {"Array", 200, R"([{"date": 6, "ads": []}])", false},
    {"NoDate", 200, R"({"ads": []})", false},
    {"Empty", 200, "", false},
    // Stored and raised; the handler's failure on the missing "ads" is caught (the window's case).
    {"NewerWithoutAds", 200, R"({"date": 6})", true},
};

}  // namespace

// The request object on its own: which replies replace the stored set and raise DownloadAdInfo.
TEST_P(Online, NewerSetsReplaceTheStoredOne) {
  for (const SetCase& c : kSetCases) {
    SCOPED_TRACE(c.name);
    server.Route("POST", "/backend/launch", Reply(c.body, c.status));
    auto settings = std::make_shared<Settings>();
    settings->Banners = JSONItem::Parse(kStored);
    auto socket = std::make_shared<API::AdsSocket>(settings);
    int raised = 0, replies = 0;
    socket->DownloadAdInfo.AddHandler([&](API::AdsSocket& sender) {
      EXPECT_EQ(&sender, socket.get());
      ++raised;
    });
    // Bound after the class's own handler, so it runs once that one has.
    socket->ContentReceived.AddHandler([&](int64, const String&) { ++replies; });
    ASSERT_TRUE(Testing::WaitForTransfers(10000));  // a curl reply may come in more than one piece
    ASSERT_GT(replies, 0);

    EXPECT_EQ(c.taken ? 1 : 0, raised);
    EXPECT_EQ(c.taken ? JSONItem::Parse(c.body)->ToString() : JSONItem::Parse(kStored)->ToString(),
              settings->Banners->ToString());
  }
}

// A banner set past 4 MiB counts as no reply: nothing is stored and DownloadAdInfo stays silent;
// one of exactly 4 MiB is taken, whether its length is announced or not. The set comes first and
// blanks make up the rest, so any start of the reply that holds the set reads as it. curl hands a
// reply that long over in pieces, the first of which holds the set before the body's end is known:
// there only the announced length decides here (curl's cut of its output is pinned by its own test).
TEST_P(Online, ALaunchReplyPastFourMebibytesIsNoReply) {
  const bool curl = String(GetParam()) == kCurl;
  constexpr size_t kLimit = size_t{4} << 20;
  struct Case {
    const char* name;
    size_t size;
    bool announced, taken;
  } cases[] = {{"exactly the limit", kLimit, true, true},
               {"one byte more", kLimit + 1, true, false},
               {"exactly the limit, not announced", kLimit, false, true},
               {"one byte more, not announced", kLimit + 1, false, false}};
  for (const Case& c : cases) {
    if (curl && !c.announced) continue;
    SCOPED_TRACE(c.name);
    const String set = R"({"date": 6, "ads": []})";
    LocalServer::Response reply = Reply(set + String(c.size - set.size(), ' '));
    reply.contentType = "application/json; charset=utf-8";
    if (!c.announced) reply.mode = LocalServer::Mode::Chunked;
    server.Route("POST", "/backend/launch", reply);
    auto settings = std::make_shared<Settings>();
    settings->Banners = JSONItem::Parse(kStored);
    const size_t before = Seen("POST", "/backend/launch");
    int raised = 0;
    auto socket = std::make_shared<API::AdsSocket>(settings);
    socket->DownloadAdInfo.AddHandler([&](API::AdsSocket&) { ++raised; });
    // Megabytes through curl's pieces take a while in a sanitizer build on a busy machine.
    ASSERT_TRUE(Testing::WaitForTransfers(60000));
    EXPECT_EQ(before + 1, Seen("POST", "/backend/launch"));
    EXPECT_EQ(c.taken ? 1 : 0, raised);
    EXPECT_EQ(c.taken ? 6 : 5, settings->Banners->Value("date").IntegerValue());
  }
}

TEST_P(Online, NewerSetIsSavedWhenTheWindowCloses) {
  StoreBannerSet(5, "[]");
  const String reply = R"({"date": 6, "ads": [], "note": "from the backend"})";
  server.Route("POST", "/backend/launch", Reply(reply));
  auto w = MainWindow();
  ASSERT_TRUE(Testing::WaitUntil([&] { return w->SettingsRecord()->Banners->ToString() == JSONItem::Parse(reply)->ToString(); }, 10000));
  w->Close();
  auto saved = JSONItem::Parse(Support::ReadFile(BackendTest::SettingsDir() + "/Settings.json"));
  EXPECT_EQ(JSONItem::Parse(reply)->ToString(), saved->Child("Banners")->ToString());
}

// Closing the window removes its download handler: a reply that comes later still stores the set
// in the settings object, but starts no download and adds nothing to the rotation.
TEST_P(Online, ReplyAfterTheWindowClosedDownloadsNothing) {
  StoreBannerSet(5, "[]");
  LocalServer::Response late = Reply(R"({"date": 6, "ads": [)" + Ad("a.png", Img("a.png")) + "]}");
  late.mode = LocalServer::Mode::Delay;
  late.delayMs = 300;
  server.Route("POST", "/backend/launch", late);
  server.Route("GET", "/img/a.png", Image(BackendTest::SolidPNG(5, 5, 0x123456)));

  auto w = MainWindow();
  w->Close();
  ASSERT_TRUE(Testing::WaitForTransfers(10000));
  EXPECT_EQ(Variant(6), w->SettingsRecord()->Banners->Value("date"));
  EXPECT_TRUE(w->BannerList().empty());
  EXPECT_EQ(0u, ImageRequests());
  EXPECT_FALSE(Support::FileExists(BackendTest::AdsDir() + "/a.png"));
}

// A backend that takes the requests and never answers: the window opens and works at once, nothing
// is shown, and closing it saves the settings without waiting.
TEST_P(Online, BackendThatNeverAnswers) {
  LocalServer::Response never;
  never.mode = LocalServer::Mode::Never;
  server.Route("POST", "/backend/launch", never);
  server.Route("GET", "/backend/latest-version.json", never);
  StoreBannerSet(5, "[]");

  auto w = MainWindow();
  ASSERT_TRUE(Testing::WaitUntil([&] { return server.RequestCount() >= 2; }, 10000));
  EXPECT_EQ(-1, w->BannerIndex()) << "the rotation runs";
  bool before = w->SettingsRecord()->UseFilters;
  Testing::Click(*w->UseFiltersCheckbox(), 5, 5);
  EXPECT_NE(before, w->SettingsRecord()->UseFilters) << "the window answers at once";
  EXPECT_EQ(1, Support::TheClock().Advance(5000)) << "the next banner step comes on time";

  w->Close();
  EXPECT_NE(String::npos, Support::ReadFile(BackendTest::SettingsDir() + "/Settings.json").find("\"UseFilters\""));
  EXPECT_TRUE(Support::Seen().dialogs.empty());
  EXPECT_TRUE(Support::Seen().messages.empty());
  EXPECT_TRUE(Support::Seen().urls.empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, Online, ::testing::Values(kCurl, kPlatformClient), TransportName);
