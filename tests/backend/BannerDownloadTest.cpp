// Banner images of a newer set downloaded into the ads folder and added to the rotation, against
// a real local backend, on both transports.
#include "OnlineTestSupport.h"
#include "platform/Graphics.h"
#include "platform/JSONItem.h"
#include "settings/Settings.h"

using namespace OnlineTest;
using BackendTest::AdsDir;
using BackendTest::SolidPNG;

namespace {

String Png(int width) { return SolidPNG(width, 2, 0x336699); }

bool HasContent(const String& path, const String& content) {
  return Support::FileExists(path) && Support::ReadFile(path) == content;
}

// Each image route answers its picture.
void ServeImages(LocalServer& server, const std::vector<std::pair<String, String>>& images) {
  for (const auto& [name, bytes] : images) server.Route("GET", "/img/" + name, Image(bytes));
}

int64 ShownWidth(class MainWindow& w) { return w.BannerImage() ? w.BannerImage()->Width() : 0; }

}  // namespace

// One cached ad, then a newer set of three: the images land in the ads folder, the records follow
// the cached one in the rotation, and the rotation's next step starts over at the first record.
TEST_P(Online, NewerSetDownloadsItsImagesAndJoinsTheRotation) {
  StoreBannerSet(5, "[" + Ad("cached.png", Img("cached.png"), 1000) + "]");
  Support::WriteFile(AdsDir() + "/cached.png", Png(10));
  ServeImages(server, {{"a.png", Png(11)}, {"b.png", Png(12)}, {"c.png", Png(13)}});
  server.Route("POST", "/backend/launch",
               Reply(R"({"date": 6, "ads": [)" + Ad("a.png", Img("a.png"), 2000) + "," + Ad("b.png", Img("b.png"), 3000) +
                     "," + Ad("c.png", Img("c.png"), 4000) + "]}"));

  auto w = MainWindow();
  EXPECT_EQ(0, w->BannerIndex());
  EXPECT_EQ(10, ShownWidth(*w));
  ASSERT_TRUE(Testing::WaitUntil(
      [&] {
        return HasContent(AdsDir() + "/a.png", Png(11)) && HasContent(AdsDir() + "/b.png", Png(12)) &&
               HasContent(AdsDir() + "/c.png", Png(13));
      },
      15000));
  EXPECT_EQ(3u, ImageRequests());

  std::vector<String> names;
  for (const auto& ad : w->BannerList()) names.push_back(ad->Value("filename").StringValue());
  EXPECT_EQ((std::vector<String>{"cached.png", "a.png", "b.png", "c.png"}), names);
  EXPECT_EQ(-1, w->BannerIndex()) << "fresh records reset the index without a repaint";
  EXPECT_EQ(10, ShownWidth(*w)) << "the banner on show stays until the pending step";
  EXPECT_EQ(Variant(6), w->SettingsRecord()->Banners->Value("date"));

  // The pending step (the cached ad's 1000 ms) moves to the first record, then on through the new ones.
  std::vector<std::pair<int64, int64>> shown;
  for (int64 wait : {1000, 1000, 2000, 3000, 4000}) {
    Support::TheClock().Advance(wait);
    shown.emplace_back(w->BannerIndex(), ShownWidth(*w));
  }
  EXPECT_EQ((std::vector<std::pair<int64, int64>>{{0, 10}, {1, 11}, {2, 12}, {3, 13}, {0, 10}}), shown);
}

TEST_P(Online, RecordWithoutAddressStopsTheDownloads) {
  StoreBannerSet(5, "[]");
  ServeImages(server, {{"a.png", Png(11)}, {"b.png", Png(12)}, {"c.png", Png(13)}});
  const String reply = R"({"date": 6, "ads": [)" + Ad("a.png", Img("a.png")) +
                       R"(, {"filename": "b.png", "msToShow": 1000}, )" + Ad("c.png", Img("c.png")) + "]}";
  server.Route("POST", "/backend/launch", Reply(reply));

  auto w = MainWindow();
  ASSERT_TRUE(Testing::WaitUntil([&] { return HasContent(AdsDir() + "/a.png", Png(11)); }, 15000));
  ASSERT_TRUE(Testing::WaitForTransfers(10000));
  EXPECT_EQ(1u, ImageRequests());
  EXPECT_FALSE(Support::FileExists(AdsDir() + "/c.png"));
  ASSERT_EQ(1u, w->BannerList().size());
  EXPECT_EQ(Variant("a.png"), w->BannerList()[0]->Value("filename"));
  EXPECT_EQ(JSONItem::Parse(reply)->ToString(), w->SettingsRecord()->Banners->ToString()) << "the new set stays";
}

TEST_P(Online, EmptyAdsChangeNothingElse) {
  StoreBannerSet(5, "[" + Ad("a.png", Img("a.png")) + "," + Ad("b.png", Img("b.png")) + "]");
  Support::WriteFile(AdsDir() + "/a.png", Png(11));
  Support::WriteFile(AdsDir() + "/b.png", Png(12));
  server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": []})"));

  auto w = MainWindow();
  ASSERT_TRUE(Testing::WaitUntil([&] { return w->SettingsRecord()->Banners->Value("date") == Variant(6); }, 10000));
  EXPECT_EQ(2u, w->BannerList().size());
  EXPECT_EQ(0, w->BannerIndex());
  EXPECT_EQ(0u, ImageRequests());
}

// File names that are no plain name, and addresses that are not http or https (or only look like
// it): no request goes out, nothing is written or read, and the sound records beside them still
// download, one of them with its scheme in capitals.
TEST_P(Online, HostileNamesAndAddressesWriteAndOpenNothing) {
  StoreBannerSet(5, "[]");
  ServeImages(server, {{"h.png", Png(21)}, {"good.png", Png(11)}, {"upper.png", Png(12)}});
  const String hostPath = server.BaseURL().substr(String("http://").size()) + "/img/h.png";
  const String outside = Support::TempDir() + "/outside.png";
  const String local = Support::CopyFixture("tagged.mp3", Support::TempDir(), "local.png");
  std::vector<String> ads;
  for (String name : {String("../x"), String("/tmp/x"), outside, String("a/b"), String(""), String("."),
                      String(".."), String("a\\u0000b.png"), String("a\\\\b.png")})
    ads.push_back(Ad(name, Img("h.png")));
  int i = 0;
  for (String url : {"file://" + local, String("FILE://") + local, String("data:image/png;base64,iVBORw0KGgo="),
                     String("qrc:/default-ads/vorlyn-tips-1.png"), String(":/default-ads/vorlyn-tips-1.png"),
                     String("javascript:alert(1)"), String(" http://127.0.0.1/x"), "httpfoo://" + hostPath,
                     "https-evil://" + hostPath, "https-evil:" + hostPath, "http:/" + hostPath, "http:" + hostPath,
                     "http//" + hostPath, "//" + hostPath, hostPath})
    ads.push_back(Ad("s" + std::to_string(i++) + ".png", url));
  ads.push_back(Ad("good.png", Img("good.png")));
  ads.push_back(Ad("upper.png", "HTTP://" + server.BaseURL().substr(String("http://").size()) + "/img/upper.png"));
  String list;
  for (const auto& a : ads) list += (list.empty() ? "" : ",") + a;
  server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + list + "]}"));
  auto w = MainWindow();
  // The folders as they are before the reply, which arrives only through the event loop.
  auto before = Listing(AdsDir());
  auto settingsBefore = Listing(BackendTest::SettingsDir());
  ASSERT_TRUE(Testing::WaitForTransfers(15000));

  EXPECT_TRUE(HasContent(AdsDir() + "/good.png", Png(11)));
  EXPECT_TRUE(HasContent(AdsDir() + "/upper.png", Png(12)));
  EXPECT_EQ(2u, ImageRequests()) << "only the sound records reached the backend";
  before.push_back("good.png");
  before.push_back("upper.png");
  std::sort(before.begin(), before.end());
  EXPECT_EQ(before, Listing(AdsDir()));
  EXPECT_EQ(settingsBefore, Listing(BackendTest::SettingsDir()));
  EXPECT_FALSE(Support::FileExists(outside));
  EXPECT_EQ(ads.size(), w->BannerList().size()) << "every record joins the rotation, which shows only plain names";
}

// A download that fails leaves the ads folder as it was: no empty or half image, and an image
// already there under that name stays whole.
TEST_P(Online, FailedDownloadsLeaveTheAdsFolderAsItWas) {
  StoreBannerSet(5, "[]");
  const String kept = Png(31), keptToo = Png(32);
  Support::WriteFile(AdsDir() + "/kept.png", kept);
  Support::WriteFile(AdsDir() + "/kept-cut.png", keptToo);

  LocalServer::Response cut = Image(Png(300));
  cut.mode = LocalServer::Mode::CutShort;
  cut.splitAt = cut.body.size() / 2;
  LocalServer::Response never = Image(Png(40));
  never.mode = LocalServer::Mode::Never;
  // Longer than the banner rotation would read.
  LocalServer::Response tooLong = Image("");
  tooLong.mode = LocalServer::Mode::Endless;
  tooLong.splitAt = Picture::MaxFileBytes + 1;
  server.Route("GET", "/img/kept.png", Reply("not here", 404));
  server.Route("GET", "/img/kept-cut.png", cut);
  server.Route("GET", "/img/cut.png", cut);
  server.Route("GET", "/img/error.png", Reply("oops", 500));
  server.Route("GET", "/img/never.png", never);
  server.Route("GET", "/img/too-long.png", tooLong);
  ServeImages(server, {{"good.png", Png(11)}});
  const String nobody = String(Support::kNoBackend) + "/img/nobody.png";
  server.Route("POST", "/backend/launch",
               Reply(R"({"date": 6, "ads": [)" + Ad("kept.png", Img("kept.png")) + "," +
                     Ad("kept-cut.png", Img("kept-cut.png")) + "," + Ad("cut.png", Img("cut.png")) + "," +
                     Ad("error.png", Img("error.png")) + "," + Ad("never.png", Img("never.png")) + "," +
                     Ad("nobody.png", nobody) + "," + Ad("too-long.png", Img("too-long.png")) + "," +
                     Ad("good.png", Img("good.png")) + "]}"));
  auto w = MainWindow();
  auto before = Listing(AdsDir());  // the reply arrives only through the event loop
  ASSERT_TRUE(Testing::WaitUntil([&] { return HasContent(AdsDir() + "/good.png", Png(11)) && ImageRequests() >= 7; }, 15000));
  ASSERT_TRUE(Testing::WaitForTransfers(10000, 1)) << "every transfer but the one that never answers ends";

  EXPECT_EQ(kept, Support::ReadFile(AdsDir() + "/kept.png"));
  EXPECT_EQ(keptToo, Support::ReadFile(AdsDir() + "/kept-cut.png"));
  for (const char* name : {"cut.png", "error.png", "nobody.png", "never.png", "too-long.png"})
    EXPECT_FALSE(Support::FileExists(AdsDir() + "/" + name)) << name;
  EXPECT_EQ(8u, w->BannerList().size());

  // Once the window is gone, so is the download still waiting, with whatever it had begun.
  w->Close();
  w.reset();
  ASSERT_TRUE(Testing::WaitForTransfers(5000));
  before.push_back("good.png");
  std::sort(before.begin(), before.end());
  EXPECT_EQ(before, Listing(AdsDir()));
  EXPECT_EQ(kept, Support::ReadFile(AdsDir() + "/kept.png"));
}

// An image already in the ads folder (a shipped one, or one of an earlier run) is replaced whole
// by a complete download of the same name.
TEST_P(Online, CompleteDownloadReplacesAnImageOfTheSameName) {
  StoreBannerSet(5, "[]");
  Support::WriteFile(AdsDir() + "/same.png", Png(50));
  ServeImages(server, {{"same.png", Png(51)}});
  server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + Ad("same.png", Img("same.png")) + "]}"));
  auto w = MainWindow();
  EXPECT_TRUE(Testing::WaitUntil([&] { return HasContent(AdsDir() + "/same.png", Png(51)); }, 15000));
}

TEST_P(Online, MissingAdsFolderIsMadeBeforeTheDownload) {
  StoreBannerSet(5, "[]");
  ServeImages(server, {{"a.png", Png(11)}});
  server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + Ad("a.png", Img("a.png")) + "]}"));
  auto w = MainWindow();
  std::filesystem::remove_all(AdsDir());  // after the settings store has made it at open
  EXPECT_TRUE(Testing::WaitUntil([&] { return HasContent(AdsDir() + "/a.png", Png(11)); }, 15000));
}

// A newer set replaces the stored one during the run: the pictures of the old set, whose records
// stay in the rotation, let go of their room, and the new set's pictures are kept in it. Five
// pictures of the most pixels fill the room; kept for the old set, they left the new set's five
// to be decoded at every turn.
TEST_P(Online, TheNewSetsPicturesTakeTheRoomOfTheOldSets) {
  String old, fresh;
  for (int i = 0; i < 5; ++i) {
    const String o = "o" + std::to_string(i) + ".png", n = "n" + std::to_string(i) + ".png";
    old += String(i ? "," : "") + Ad(o, Img(o), 1000);
    fresh += String(i ? "," : "") + Ad(n, Img(n), 1000);
    Support::WriteFile(AdsDir() + "/" + o, BackendTest::BlackPNG(2400, 600));
    server.Route("GET", "/img/" + n, Image(BackendTest::BlackPNG(2400, 600)));
  }
  StoreBannerSet(5, "[" + old + "]");
  server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + fresh + "]}"));
  auto w = MainWindow();
  ASSERT_TRUE(Testing::WaitUntil([&] { return ImageRequests() == 5; }, 15000));
  ASSERT_TRUE(Testing::WaitForTransfers(15000));
  ASSERT_EQ(10u, w->BannerList().size());

  auto step = [&] {
    auto pending = Support::TheClock().Pending();
    ASSERT_EQ(1u, pending.size());
    Support::TheClock().Advance(pending.front());
  };
  for (int i = 0; i < 10; ++i) step();  // each shown once
  int64 oldDecoded = 0, newDecoded = 0;
  for (int i = 0; i < 10; ++i) {
    const int64 before = Testing::PicturesDecoded();
    step();
    ASSERT_NE(nullptr, w->BannerImage());
    (w->BannerIndex() < 5 ? oldDecoded : newDecoded) += Testing::PicturesDecoded() - before;
  }
  EXPECT_EQ(0, newDecoded) << "the new set's pictures were decoded again";
  EXPECT_EQ(5, oldDecoded) << "the old set's pictures are decoded at their turn";
}
