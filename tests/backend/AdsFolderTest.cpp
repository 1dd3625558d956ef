// The ads folder against a backend that lists too much: its total, the volume's reserve, names up
// to the longest a file may have, and images of the stored set fetched again at the next start;
// on both transports.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <tuple>

#include "OnlineTestSupport.h"
#include "platform/JSONItem.h"
#include "settings/Settings.h"

using namespace OnlineTest;
using BackendTest::AdsDir;

namespace {

namespace fs = std::filesystem;

// The ads folder's total, written out: 256 MiB.
constexpr int64 kTotal = 268435456;

bool IsOurTemporaryFile(const String& name) { return name.size() == 18 && name.rfind(".vorlyn-tmp-", 0) == 0; }

// The regular files of the ads folder by their length; with or without our temporary files.
int64 AdsBytes(bool withTemporaryFiles) {
  int64 total = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(AdsDir(), ec)) {
    if (!e.is_regular_file() || e.is_symlink()) continue;
    if (!withTemporaryFiles && IsOurTemporaryFile(e.path().filename().string())) continue;
    total += static_cast<int64>(e.file_size());
  }
  return total;
}

bool HasContent(const String& path, const String& content) {
  return Support::FileExists(path) && Support::ReadFile(path) == content;
}

// Sets a path's modification time to `ago` seconds before now; a link's own, not its target's.
void SetAge(const String& path, int64 ago) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= static_cast<time_t>(ago);
  times[1] = times[0];
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
}

void WriteSized(const String& path, int64 bytes) {
  Support::WriteFile(path, "");
  fs::resize_file(path, static_cast<std::uintmax_t>(bytes));
}

}  // namespace

// --- The folder's total ---------------------------------------------------------------------

class AdsTotal : public Online {
 protected:
  // A newer set of one image of kImage bytes, downloaded into an ads folder that holds `before`
  // bytes by then, with `sameName` bytes already under the image's own name. The rest is a sparse
  // file that the set names too (its download fails), so no room can be made.
  // Answers whether the image was kept.
  bool Kept(int64 before, int64 sameName = 0) {
    StoreBannerSet(5, "[]");
    const String body(kImage, 'p');
    server.Route("GET", "/img/new.png", Image(body));
    server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + Ad("new.png", Img("new.png")) + "," +
                                                  Ad("filler.bin", Img("filler.bin")) + "]}"));
    auto w = MainWindow();
    // The reply arrives only through the event loop: the folder is filled before it.
    if (sameName > 0) {
      Support::WriteFile(AdsDir() + "/new.png", "");
      fs::resize_file(AdsDir() + "/new.png", static_cast<std::uintmax_t>(sameName));
    }
    const int64 rest = before - AdsBytes(false);
    EXPECT_GE(rest, 0);
    Support::WriteFile(AdsDir() + "/filler.bin", "");
    fs::resize_file(AdsDir() + "/filler.bin", static_cast<std::uintmax_t>(rest));
    EXPECT_TRUE(Testing::WaitUntil([&] { return ImageRequests() >= 2; }, 15000));
    EXPECT_TRUE(Testing::WaitForTransfers(15000));
    for (const auto& name : Listing(AdsDir())) EXPECT_FALSE(IsOurTemporaryFile(name)) << name;
    return HasContent(AdsDir() + "/new.png", body);
  }
  static constexpr int64 kImage = 50000;
};

TEST_P(AdsTotal, AnImageThatFillsTheFolderToItsTotalIsKept) { EXPECT_TRUE(Kept(kTotal - kImage)); }

TEST_P(AdsTotal, AnImageThatWouldPassTheTotalByOneByteIsNotKept) { EXPECT_FALSE(Kept(kTotal - kImage + 1)); }

// The image it replaces goes: only the new one counts.
TEST_P(AdsTotal, AnImageReplacingOneOfItsNameCountsOnlyItself) {
  EXPECT_TRUE(Kept(kTotal - kImage, 10 << 20));
}

// Records named like our temporary files name no image: the total leaves such files out and the
// next start removes them, so they would pass the total and come again at every start. The
// image of the plain record beside them is kept within the total.
TEST_P(AdsTotal, RecordsNamedLikeOurTemporaryFilesAreNotFetched) {
  StoreBannerSet(5, "[]");
  const String body(kImage, 'p');
  server.Route("GET", "/img/new.png", Image(body));
  String list;
  for (const char* name : {".vorlyn-tmp-AAAAAA", ".vorlyn-tmp-zz0099", ".vorlyn-tmp-Q1w2E3"}) {
    server.Route("GET", String("/img/") + name, Image(String(kImage, 't')));
    list += Ad(name, Img(name)) + ",";
  }
  server.Route("POST", "/backend/launch",
               Reply(R"({"date": 6, "ads": [)" + list + Ad("new.png", Img("new.png")) + "," +
                     Ad("stay.png", Img("stay.png")) + "]}"));
  auto w = MainWindow();
  // The set's own image holds all but room for one image.
  WriteSized(AdsDir() + "/stay.png", kTotal - kImage - AdsBytes(true));
  ASSERT_TRUE(Testing::WaitUntil([&] { return w->SettingsRecord()->Banners->Value("date") == Variant(6); }, 15000));
  ASSERT_TRUE(Testing::WaitForTransfers(15000));
  EXPECT_TRUE(HasContent(AdsDir() + "/new.png", body));
  EXPECT_EQ(1u, ImageRequests() - Seen("GET", "/img/stay.png"));
  EXPECT_LE(AdsBytes(true), kTotal);
  for (const auto& name : Listing(AdsDir())) EXPECT_FALSE(IsOurTemporaryFile(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Transports, AdsTotal, ::testing::Values(kCurl, kPlatformClient), TransportName);

// --- Making room ----------------------------------------------------------------------------

// A folder at its total makes room for an image of the stored set: the images no record of that
// set and no shipped banner names go, oldest first, and only as many as the image needs. What is
// not ours to remove stays, however old: the set's own images, the shipped banners, folders,
// links (and what they point to), our temporary files (another download may be writing one), and
// a file of another user. An image that would not fit even then removes nothing.
class MakingRoom : public AdsTotal {};

TEST_P(MakingRoom, OldImagesGoOldestFirstAndOnlyAsManyAsTheImageNeeds) {
  constexpr int64 kOld = 100000;
  struct Case {
    const char* name;
    int64 over;  // how far the folder and the image together pass the total
    std::vector<String> removed;
  } cases[] = {{"at the total", 0, {}},
               {"one byte past", 1, {"old-c.png"}},
               {"past by more than the oldest", kOld + 1, {"old-c.png", "old-a.png"}},
               {"past by all that may go", 4 * kOld, {"old-c.png", "old-a.png", "old-d.png", "old-b.png"}},
               {"past by more than may go", 4 * kOld + 1, {}}};
  const bool root = ::getuid() == 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(BackendTest::SettingsDir());
    StoreBannerSet(5, "[]");
    const String body(kImage, 'n');
    server.Route("GET", "/img/new.png", Image(body));
    server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + Ad("new.png", Img("new.png")) + "," +
                                                  Ad("stay.png", Img("stay.png")) + "]}"));
    const size_t before = ImageRequests();
    auto w = MainWindow();
    // Filled before the launch reply, which arrives through the event loop.
    const String ads = AdsDir();
    const String outside = Support::TempDir() + "/outside.png";
    WriteSized(outside, kOld);
    const std::vector<std::pair<String, int64>> old = {
        {"old-c.png", 4000}, {"old-a.png", 3000}, {"old-d.png", 2000}, {"old-b.png", 1000}};
    for (const auto& [name, ago] : old) WriteSized(ads + "/" + name, kOld);
    WriteSized(ads + "/.vorlyn-tmp-Zz9999", kOld);
    fs::create_directory(ads + "/old-folder");
    WriteSized(ads + "/old-folder/inside.png", kOld);
    fs::create_symlink(outside, ads + "/old-link.png");
    if (root) {
      WriteSized(ads + "/foreign.png", kOld);
      ASSERT_EQ(0, ::chown((ads + "/foreign.png").c_str(), 65534, 65534));
    }
    // The set's own image makes up the rest.
    WriteSized(ads + "/stay.png", 0);
    WriteSized(ads + "/stay.png", kTotal + c.over - kImage - AdsBytes(false));
    for (const auto& [name, ago] : old) SetAge(ads + "/" + name, ago);
    for (const char* name : {"stay.png", "vorlyn-tips-1.png", ".vorlyn-tmp-Zz9999", "old-folder", "old-link.png"})
      SetAge(ads + "/" + name, 9000);
    if (root) SetAge(ads + "/foreign.png", 9000);
    const auto listed = Listing(ads);

    ASSERT_TRUE(Testing::WaitUntil([&] { return ImageRequests() >= before + 2; }, 15000));
    ASSERT_TRUE(Testing::WaitForTransfers(15000));
    const bool kept = c.over <= 4 * kOld;
    EXPECT_EQ(kept, HasContent(ads + "/new.png", body));
    std::vector<String> expected;
    for (const auto& name : listed)
      if (std::find(c.removed.begin(), c.removed.end(), name) == c.removed.end()) expected.push_back(name);
    if (kept) expected.push_back("new.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Listing(ads));
    if (kept) {
      EXPECT_LE(AdsBytes(false), kTotal);
    }
    EXPECT_EQ(kOld, static_cast<int64>(fs::file_size(outside)));
    EXPECT_TRUE(fs::exists(ads + "/old-folder/inside.png"));
    w->Close();
  }
}

// Two images of the set download at the same time; the folder has room for one of them once the
// oldest image goes. The one placed first stays: the other cannot make room by removing it, and is
// not kept; as it could not fit, it removes nothing.
TEST_P(MakingRoom, AnImageOfTheSetIsNeverRemovedForAnotherOne) {
  StoreBannerSet(5, "[]");
  const String one(kImage, '1'), two(kImage, '2');
  LocalServer::Response first = Image(one);
  first.mode = LocalServer::Mode::TwoPieces;
  first.delayMs = 30000;
  first.splitAt = 1000;
  server.Route("GET", "/img/one.png", first);
  auto onePlaced = std::make_shared<std::atomic<bool>>(false);
  server.Route("GET", "/img/two.png", [onePlaced, two](const LocalServer::Request&) {
    for (int i = 0; i < 3000 && !*onePlaced; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Image(two);
  });
  server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + Ad("one.png", Img("one.png")) + "," +
                                                Ad("two.png", Img("two.png")) + "," + Ad("stay.png", Img("stay.png")) +
                                                "]}"));
  auto w = MainWindow();
  const String ads = AdsDir();
  WriteSized(ads + "/old.png", kImage);
  SetAge(ads + "/old.png", 1000);
  WriteSized(ads + "/newer.png", 500);
  SetAge(ads + "/newer.png", 500);
  WriteSized(ads + "/stay.png", 0);
  WriteSized(ads + "/stay.png", kTotal - kImage - 1000 - AdsBytes(false) + kImage + 500);

  // Both are under way; then the first one ends.
  ASSERT_TRUE(Testing::WaitUntil([&] { return Seen("GET", "/img/two.png") == 1 && Seen("GET", "/img/one.png") == 1; },
                                 15000));
  server.Release();
  EXPECT_TRUE(Testing::WaitUntil([&] { return HasContent(ads + "/one.png", one); }, 15000));
  *onePlaced = true;
  ASSERT_TRUE(Testing::WaitForTransfers(15000));
  EXPECT_TRUE(HasContent(ads + "/one.png", one));
  EXPECT_FALSE(Support::FileExists(ads + "/two.png"));
  EXPECT_FALSE(Support::FileExists(ads + "/old.png"));
  EXPECT_TRUE(Support::FileExists(ads + "/newer.png"));
  EXPECT_TRUE(Support::FileExists(ads + "/stay.png"));
  EXPECT_LE(AdsBytes(false), kTotal);
}

// Room is made only in a folder that is really the ads folder. Where `ads` is itself a link, it
// may point at the user's own files or at the data folder, settings and all: nothing there is
// removed, and an image that does not fit is not kept. A link further up (a linked data folder)
// holds our own folder, where room is made as ever.
TEST_P(MakingRoom, NothingIsRemovedThroughALinkedAdsFolder) {
  enum Link { AdsToTheirs, AdsToDataFolder, DataFolderToElsewhere };
  struct Case {
    const char* name;
    Link link;
    bool kept;
  } cases[] = {{"ads linked to a folder of the user's", AdsToTheirs, false},
               {"ads linked to the data folder", AdsToDataFolder, false},
               {"the data folder linked", DataFolderToElsewhere, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const String theirs = Support::TempDir() + "/theirs", elsewhere = Support::TempDir() + "/elsewhere";
    for (const String& path : {BackendTest::SettingsDir(), theirs, elsewhere}) fs::remove_all(path);
    fs::create_directories(theirs);
    fs::create_directories(elsewhere);
    if (c.link == DataFolderToElsewhere) fs::create_directory_symlink(elsewhere, BackendTest::SettingsDir());
    StoreBannerSet(5, "[]");
    if (c.link == AdsToTheirs) fs::create_directory_symlink(theirs, AdsDir());
    if (c.link == AdsToDataFolder) fs::create_directory_symlink(".", AdsDir());
    // An unnamed file of the user's, old, that fills the folder to its total.
    const String thesis = AdsDir() + "/thesis.odt";
    WriteSized(thesis, kTotal);
    SetAge(thesis, 9000);

    const String body(kImage, 'n');
    server.Route("GET", "/img/new.png", Image(body));
    server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + Ad("new.png", Img("new.png")) + "]}"));
    const size_t before = ImageRequests();
    auto w = MainWindow();
    ASSERT_TRUE(Testing::WaitUntil([&] { return ImageRequests() >= before + 1; }, 15000));
    ASSERT_TRUE(Testing::WaitForTransfers(15000));
    w->Close();
    EXPECT_EQ(c.kept, HasContent(AdsDir() + "/new.png", body));
    EXPECT_EQ(!c.kept, Support::FileExists(thesis));
    EXPECT_TRUE(Support::FileExists(BackendTest::SettingsDir() + "/Settings.json"));
    if (c.link != DataFolderToElsewhere) {
      EXPECT_EQ(kTotal, static_cast<int64>(fs::file_size(thesis)));
    }
    for (const auto& name : Listing(AdsDir())) EXPECT_FALSE(IsOurTemporaryFile(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, MakingRoom, ::testing::Values(kCurl, kPlatformClient), TransportName);


// --- The volume's reserve -------------------------------------------------------------------

namespace {

struct VolumeCase {
  const char* name;
  int64 volume, free;  // before the downloads; what the ads folder gains comes off it
  int64 room;          // what may be written above the reserve (the larger of 128 MiB and 2 %)
  int images;          // downloaded side by side
  int64 size;          // each
  int kept;            // how many are kept; -1: any, within the room
  int keptOnCurl;      // curl writes unwatched: each of the four that may run at once gets a quarter
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

constexpr int64 kKiB = 1 << 10, kMiB = 1 << 20;
constexpr int64 kGiB = 1LL << 30;
constexpr int64 kTwoPercentOf10GiB = 214748364;

const VolumeCase kVolumeCases[] = {
    {"SmallAbove128MiB", kGiB, 129 * kMiB, kMiB, 1, 16 * kKiB, 1, 1},
    {"LargeAbove128MiB", kGiB, 129 * kMiB, kMiB, 1, 4 * kMiB, 0, 0},
    {"SmallBelow128MiB", kGiB, 127 * kMiB, 0, 1, 16 * kKiB, 0, 0},
    {"SmallAboveTwoPercent", 10 * kGiB, kTwoPercentOf10GiB + kMiB, kMiB, 1, 16 * kKiB, 1, 1},
    {"SmallBelowTwoPercent", 10 * kGiB, kTwoPercentOf10GiB - kMiB, 0, 1, 16 * kKiB, 0, 0},
    // The room to the byte: the image, four times the image (curl's quarter), and one byte less.
    {"ExactlyTheRoomAbove128MiB", kGiB, 128 * kMiB + 16 * kKiB, 16 * kKiB, 1, 16 * kKiB, 1, 0},
    {"OneByteShortAbove128MiB", kGiB, 128 * kMiB + 16 * kKiB - 1, 16 * kKiB - 1, 1, 16 * kKiB, 0, 0},
    {"FourTimesAbove128MiB", kGiB, 128 * kMiB + 64 * kKiB, 64 * kKiB, 1, 16 * kKiB, 1, 1},
    {"FourTimesLessOneAbove128MiB", kGiB, 128 * kMiB + 64 * kKiB - 1, 64 * kKiB - 1, 1, 16 * kKiB, 1, 0},
    {"ExactlyTheRoomAboveTwoPercent", 10 * kGiB, kTwoPercentOf10GiB + 16 * kKiB, 16 * kKiB, 1, 16 * kKiB, 1, 0},
    {"OneByteShortAboveTwoPercent", 10 * kGiB, kTwoPercentOf10GiB + 16 * kKiB - 1, 16 * kKiB - 1, 1, 16 * kKiB, 0, 0},
    {"FourTimesAboveTwoPercent", 10 * kGiB, kTwoPercentOf10GiB + 64 * kKiB, 64 * kKiB, 1, 16 * kKiB, 1, 1},
    {"FourTimesLessOneAboveTwoPercent", 10 * kGiB, kTwoPercentOf10GiB + 64 * kKiB - 1, 64 * kKiB - 1, 1, 16 * kKiB, 1, 0},
    // Each would fit alone; together they must not pass the reserve.
    {"FourThatFitOnlyAlone", kGiB, 129 * kMiB, kMiB, 4, 400 * kKiB, -1, 0},
};

class VolumeReserve : public ::testing::TestWithParam<std::tuple<const char*, VolumeCase>> {
 protected:
  void SetUp() override {
    Support::StartApplication();
    Seams::Current().systemVersion = std::get<0>(GetParam());
    ASSERT_TRUE(server.Start());
    Seams::Current().backendBaseURL = server.BaseURL();
  }
  void TearDown() override { server.Stop(); }
  String Img(const String& name) const { return server.BaseURL() + "/img/" + name; }
  Support::LocalServer server;
};

String ReserveCaseName(const ::testing::TestParamInfo<std::tuple<const char*, VolumeCase>>& info) {
  return String(std::get<0>(info.param) == String(kCurl) ? "Curl_" : "PlatformClient_") + std::get<1>(info.param).name;
}

}  // namespace

// Downloads into a volume with little room: what would leave it with less free than the reserve
// is cut while it streams, and is not kept.
TEST_P(VolumeReserve, DownloadsLeaveTheReserveFree) {
  const VolumeCase& c = std::get<1>(GetParam());
  StoreBannerSet(5, "[]");
  String list;
  for (int i = 0; i < c.images; ++i) {
    const String name = "i" + std::to_string(i) + ".png";
    server.Route("GET", "/img/" + name, Image(String(static_cast<size_t>(c.size), static_cast<char>('a' + i))));
    list += (i ? "," : "") + Ad(name, Img(name));
  }
  server.Route("POST", "/backend/launch", Reply(R"({"date": 6, "ads": [)" + list + "]}"));
  auto w = MainWindow();
  const int64 atStart = AdsBytes(true);
  std::vector<String> asked;
  Seams::Current().volumeSpace = [&](const String& path) {
    asked.push_back(path);
    return std::pair<int64, int64>{c.free - (AdsBytes(true) - atStart), c.volume};
  };
  ASSERT_TRUE(Testing::WaitUntil([&] { return w->SettingsRecord()->Banners->Value("date") == Variant(6); }, 15000));
  ASSERT_TRUE(Testing::WaitForTransfers(20000));

  int kept = 0;
  for (int i = 0; i < c.images; ++i) {
    const String path = AdsDir() + "/i" + std::to_string(i) + ".png";
    if (HasContent(path, String(static_cast<size_t>(c.size), static_cast<char>('a' + i)))) {
      ++kept;
    } else {
      EXPECT_FALSE(Support::FileExists(path)) << path;
    }
  }
  const int expected = std::get<0>(GetParam()) == String(kCurl) ? c.keptOnCurl : c.kept;
  if (expected >= 0) {
    EXPECT_EQ(expected, kept);
  }
  EXPECT_LE(AdsBytes(true) - atStart, c.room);
  for (const auto& name : Listing(AdsDir())) EXPECT_FALSE(IsOurTemporaryFile(name)) << name;
  ASSERT_FALSE(asked.empty());
  for (const auto& path : asked) EXPECT_EQ(AdsDir(), fs::path(path).parent_path().string()) << path;
}

INSTANTIATE_TEST_SUITE_P(Transports, VolumeReserve,
                         ::testing::Combine(::testing::Values(kCurl, kPlatformClient), ::testing::ValuesIn(kVolumeCases)),
                         ReserveCaseName);

// --- Names ----------------------------------------------------------------------------------

// A banner name up to the longest a file may have (255 bytes) is saved: the temporary name beside
// it does not grow with it.
TEST_P(Online, NamesUpToTheLongestAFileMayHaveAreSaved) {
  StoreBannerSet(5, "[]");
  const String n248 = String(244, 'a') + ".png", n255 = String(251, 'b') + ".png";
  const String a = BackendTest::SolidPNG(3, 1, 0x112233), b = BackendTest::SolidPNG(4, 1, 0x445566);
  server.Route("GET", "/img/a.png", Image(a));
  server.Route("GET", "/img/b.png", Image(b));
  server.Route("POST", "/backend/launch",
               Reply(R"({"date": 6, "ads": [)" + Ad(n248, Img("a.png")) + "," + Ad(n255, Img("b.png")) + "]}"));
  auto w = MainWindow();
  ASSERT_TRUE(Testing::WaitUntil([&] { return ImageRequests() >= 2; }, 15000));
  ASSERT_TRUE(Testing::WaitForTransfers(15000));
  EXPECT_TRUE(HasContent(AdsDir() + "/" + n248, a));
  EXPECT_TRUE(HasContent(AdsDir() + "/" + n255, b));
}

// --- Images missing at start ----------------------------------------------------------------

// An earlier run stored a set whose images it did not all get. At the next start the missing
// ones are fetched again, by the same rules as a new set's, while the launch brings nothing new;
// the one present is not, and the rotation lists every record once.
TEST_P(Online, MissingImagesOfTheStoredSetAreFetchedAtStart) {
  const String local = Support::CopyFixture("tagged.mp3", Support::TempDir(), "local.png");
  const String records = "[" + Ad("present.png", Img("present.png")) + "," + Ad("gone-1.png", Img("gone-1.png")) + "," +
                         Ad("../escape.png", Img("escape.png")) + "," + Ad("local.png", "file://" + local) + "," +
                         R"({"filename": "no-address.png", "msToShow": 1000},)" + Ad("gone-2.png", Img("gone-2.png")) +
                         "]";
  StoreBannerSet(5, records);
  const String present = BackendTest::SolidPNG(5, 1, 0x010203);
  Support::WriteFile(AdsDir() + "/present.png", present);
  const String one = BackendTest::SolidPNG(6, 1, 0x040506), two = BackendTest::SolidPNG(7, 1, 0x070809);
  for (const char* name : {"present.png", "escape.png", "no-address.png"}) server.Route("GET", String("/img/") + name, Image("new"));
  server.Route("GET", "/img/gone-1.png", Image(one));
  server.Route("GET", "/img/gone-2.png", Image(two));
  server.Route("POST", "/backend/launch", Reply(R"({"date": 5, "ads": []})"));

  auto w = MainWindow();
  ASSERT_TRUE(Testing::WaitUntil(
      [&] { return HasContent(AdsDir() + "/gone-1.png", one) && HasContent(AdsDir() + "/gone-2.png", two); }, 15000));
  ASSERT_TRUE(Testing::WaitForTransfers(15000));

  EXPECT_EQ(1u, Seen("GET", "/img/gone-1.png"));
  EXPECT_EQ(1u, Seen("GET", "/img/gone-2.png"));
  EXPECT_EQ(2u, ImageRequests()) << "the present image, and the records no download may take, are not fetched";
  EXPECT_EQ(present, Support::ReadFile(AdsDir() + "/present.png"));
  EXPECT_FALSE(Support::FileExists(AdsDir() + "/local.png"));
  EXPECT_FALSE(Support::FileExists(BackendTest::SettingsDir() + "/escape.png"));
  std::vector<String> names;
  for (const auto& ad : w->BannerList()) names.push_back(ad->Value("filename").StringValue());
  EXPECT_EQ((std::vector<String>{"present.png", "gone-1.png", "../escape.png", "local.png", "no-address.png",
                                 "gone-2.png"}),
            names);
}
