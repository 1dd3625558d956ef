// The update check against a real local backend, on both transports: which records offer the
// upgrade, the offer's texts, and what each answer opens.
#include "OnlineTestSupport.h"
#include "backend/CheckForUpdatesSocket.h"

using namespace OnlineTest;

namespace {

String Record(const String& version, const String& description = "Faster.",
              const String& url = "https://www.example.com/get") {
  return R"({"version": ")" + version + R"(", "description": ")" + description + R"(", "downloadUrl": ")" + url +
         R"("})";
}

}  // namespace

class UpdateCheck : public Online {
 protected:
  // Runs one check against the reply and answers the dialogs it showed.
  std::vector<Support::Recorded::Dialog> Check(const LocalServer::Response& reply) {
    server.Route("GET", "/backend/latest-version.json", reply);
    size_t dialogsBefore = Support::Seen().dialogs.size();
    auto socket = std::make_shared<API::CheckForUpdatesSocket>();
    int replies = 0;
    socket->ContentReceived.AddHandler([&](int64, const String&) { ++replies; });
    EXPECT_TRUE(Testing::WaitForTransfers(10000));  // a curl reply may come in more than one piece
    EXPECT_GT(replies, 0);
    auto& all = Support::Seen().dialogs;
    return {all.begin() + static_cast<std::ptrdiff_t>(dialogsBefore), all.end()};
  }
};

TEST_P(UpdateCheck, OnlyANewerVersionIsOffered) {
  struct Case {
    const char* version;
    bool offered;
  };
  for (const Case& c : {Case{"2.0.1.9", true}, Case{"2.0.2", true}, Case{"2.1", true}, Case{"3", true},
                        Case{"2.0.1.8", false}, Case{"2.0.1.7", false}, Case{"1.9.9.9", false},
                        Case{"2.0.1.8.5", false}}) {
    SCOPED_TRACE(c.version);
    auto shown = Check(Reply(Record(c.version)));
    ASSERT_EQ(c.offered ? 1u : 0u, shown.size());
    if (c.offered) {
      EXPECT_EQ("New update is available!", shown[0].message);
      EXPECT_EQ(String("You can now upgrade to version ") + c.version + "\nFaster.", shown[0].explanation);
      EXPECT_EQ("Upgrade", shown[0].action);
      EXPECT_EQ("Not Now", shown[0].cancel);
    }
  }
  EXPECT_EQ(8u, Seen("GET", "/backend/latest-version.json")) << "one request per check";
  EXPECT_TRUE(Support::Seen().urls.empty()) << "the default answer is Not Now";
}

TEST_P(UpdateCheck, RepliesThatOfferNothing) {
  struct Case {
    const char* name;
    int status;
    String body;
  };
  for (const Case& c : {
           Case{"404", 404, Record("3")},
           Case{"500", 500, Record("3")},
           Case{"304", 304, Record("3")},
           Case{"Empty", 200, ""},
           Case{"Blank", 200, " \n "},
           Case{"NotJSON", 200, "<html>3</html>"},
           Case{"Array", 200, "[" + Record("3") + "]"},
           Case{"NoDownloadUrl", 200, R"({"version": "3", "description": "d"})"},
           Case{"NoDescription", 200, R"({"version": "3", "downloadUrl": "https://www.example.com/get"})"},
           Case{"NoVersion", 200, R"({"description": "d", "downloadUrl": "https://www.example.com/get"})"},
           Case{"KeyInOtherCase", 200, R"({"Version": "3", "description": "d", "downloadUrl": "https://a.example.com"})"},
           Case{"VersionNotText", 200, R"({"version": {"major": 3}, "description": "d", "downloadUrl": "https://a.example.com"})"},
           // Addresses that are no web address are never offered (the browser would hand them to local programs).
           Case{"FileAddress", 200, Record("3", "d", "file:///etc/passwd")},
           Case{"JavaScriptAddress", 200, Record("3", "d", "javascript:alert(1)")},
           Case{"DataAddress", 200, Record("3", "d", "data:text/html,hi")},
           Case{"EmptyAddress", 200, Record("3", "d", "")},
           // Look-alikes of a web address (the same address in capitals is one: see below).
           Case{"SchemeThatStartsLikeHttp", 200, Record("3", "d", "httpfoo://www.example.com/get")},
           Case{"SchemeThatStartsLikeHttps", 200, Record("3", "d", "https-evil:www.example.com/get")},
           Case{"SchemeThatStartsLikeHttpsWithSlashes", 200, Record("3", "d", "https-evil://www.example.com/get")},
           Case{"OneSlash", 200, Record("3", "d", "http:/www.example.com/get")},
           Case{"NoSlash", 200, Record("3", "d", "https:www.example.com/get")},
           Case{"NoColon", 200, Record("3", "d", "https//www.example.com/get")},
           Case{"NoScheme", 200, Record("3", "d", "//www.example.com/get")},
           Case{"LeadingBlank", 200, Record("3", "d", " https://www.example.com/get")},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Check(Reply(c.body, c.status)).empty());
  }
  EXPECT_TRUE(Support::Seen().urls.empty());
}

TEST_P(UpdateCheck, UpgradeOpensTheAddressAndNotNowNothing) {
  const String url = "HTTPS://www.example.com/get?v=3&from=2.0.1.8";
  Support::AnswerDialog("Not Now");
  ASSERT_EQ(1u, Check(Reply(Record("3", "d", url))).size());
  EXPECT_TRUE(Support::Seen().urls.empty());

  Support::AnswerDialog("Upgrade");
  ASSERT_EQ(1u, Check(Reply(Record("3", "d", url))).size());
  EXPECT_EQ(std::vector<String>{url}, Support::Seen().urls) << "opened exactly as received";
}

TEST_P(UpdateCheck, FurtherKeysAreIgnoredAndAnEmptyDescriptionEndsWithTheLineFeed) {
  auto shown = Check(Reply(R"({"extra": [1, 2], "downloadUrl": "http://a.example.com", "description": "",
                               "version": "2.0.10", "more": null})"));
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("You can now upgrade to version 2.0.10\n", shown[0].explanation);
}

// The offer shows at most 40 characters of the version, on one line, and 3,000 characters and 30
// lines of the description, each cut with "…"; direction controls are shown, not applied.
TEST_P(UpdateCheck, TheOfferShowsBoundedTexts) {
  auto repeat = [](const String& part, int times) {
    String s;
    for (int i = 0; i < times; ++i) s += part;
    return s;
  };
  const String pre = "You can now upgrade to version ";
  struct Case {
    const char* name;
    String version, description;  // as the record's JSON writes them
    String explanation;
  };
  const Case cases[] = {
      {"VersionOf40", "3" + String(39, '9'), "d", pre + "3" + String(39, '9') + "\nd"},
      {"VersionOf41", "3" + String(40, '9'), "d", pre + "3" + String(39, '9') + "\u2026\nd"},
      {"VersionOf2000", "3" + String(1999, '9'), "d", pre + "3" + String(39, '9') + "\u2026\nd"},
      {"VersionOfTwoLines", "3\\nReinstall from the link below", "d", pre + "3\u2026\nd"},
      {"RightToLeftOverride", "9.0\\u202Eexe.gnp", "d", pre + "9.0<U+202E>exe.gnp\nd"},
      {"RightToLeftMark", "9.0\\u200F-1", "\u200Fnotes", pre + "9.0<U+200F>-1\n<U+200F>notes"},
      {"ControlsInTheDescription", "3", "\\u2066notes\\u2069 \u202Eraw", pre + "3\n<U+2066>notes<U+2069> <U+202E>raw"},
      {"DescriptionOf3000", "3", String(3000, 'd'), pre + "3\n" + String(3000, 'd')},
      {"DescriptionOf3001", "3", String(3001, 'd'), pre + "3\n" + String(3000, 'd') + "\u2026"},
      {"DescriptionOf30Lines", "3", "l" + repeat("\\nl", 29), pre + "3\nl" + repeat("\nl", 29)},
      {"DescriptionOf31Lines", "3", "l" + repeat("\\nl", 30), pre + "3\nl" + repeat("\nl", 29) + "\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto shown = Check(Reply(Record(c.version, c.description)));
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(c.explanation, shown[0].explanation);
  }
}

// A version record is a few hundred bytes: a reply past 64 KiB counts as no reply, whether it
// announces its length or not, or never ends; one of exactly 64 KiB is offered. On curl, whose
// first piece of output holds the record before the body's end is known, only the announced
// length decides here (curl's cut of its output is pinned by its own test).
TEST_P(UpdateCheck, AReplyPast64KiBIsNoReply) {
  const bool curl = String(GetParam()) == kCurl;
  // The record first, then blanks: any start of the reply that holds the record reads as it.
  const String record = Record("3");
  struct Case {
    size_t size;
    bool announced, offered;
  } cases[] = {{65536, true, true}, {65537, true, false}, {65536, false, true}, {65537, false, false}};
  for (const Case& c : cases) {
    if (curl && !c.announced) continue;
    SCOPED_TRACE(testing::Message() << c.size << (c.announced ? " announced" : " not announced"));
    LocalServer::Response reply = Reply(record + String(c.size - record.size(), ' '));
    if (!c.announced) reply.mode = LocalServer::Mode::Chunked;
    server.Route("GET", "/backend/latest-version.json", reply);
    const size_t before = Seen("GET", "/backend/latest-version.json"), dialogsBefore = Support::Seen().dialogs.size();
    auto socket = std::make_shared<API::CheckForUpdatesSocket>();
    ASSERT_TRUE(Testing::WaitForTransfers(10000));
    EXPECT_EQ(before + 1, Seen("GET", "/backend/latest-version.json"));
    // On curl a piece of only blanks raises the record once more: offered is at least once.
    EXPECT_EQ(c.offered, Support::Seen().dialogs.size() > dialogsBefore);
  }

  // Endless and chunked: cut once past the limit, long before the time-out ends it.
  server.Route("GET", "/backend/latest-version.json", LocalServer::Response::With(200, "", LocalServer::Mode::Endless));
  const size_t dialogsBefore = Support::Seen().dialogs.size(), endedBefore = server.StreamsEnded(),
               streamedBefore = server.StreamedBytes();
  auto socket = std::make_shared<API::CheckForUpdatesSocket>();
  ASSERT_TRUE(Testing::WaitForTransfers(20000));
  ASSERT_TRUE(Testing::WaitUntil([&] { return server.StreamsEnded() == endedBefore + 1; }, 10000));
  EXPECT_LT(server.StreamedBytes() - streamedBefore, size_t{24} << 20);
  EXPECT_EQ(dialogsBefore, Support::Seen().dialogs.size());
}

TEST(LatestVersionRecord, ReadsTheThreeKeysAsText) {
  auto v = API::LatestVersion::Parse(R"({"version": 3, "description": "x\ny", "downloadUrl": "https://a.example.com/\u00e9"})");
  EXPECT_EQ("3", v.version);
  EXPECT_EQ("x\ny", v.description);
  EXPECT_EQ("https://a.example.com/\xC3\xA9", v.downloadUrl);
}

INSTANTIATE_TEST_SUITE_P(Transports, UpdateCheck, ::testing::Values(kCurl, kPlatformClient), TransportName);
