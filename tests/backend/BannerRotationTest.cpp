// The banner strip's rotation, driven by the manual clock, and its painting.
#include <gtest/gtest.h>

#include <filesystem>

#include "BackendTestSupport.h"
#include "platform/testing/Testing.h"

using namespace BackendTest;

namespace {

// What the strip shows after a step: the index, the picture's width (each test picture has its
// own width; 600 is the default banner, 0 no picture) and the delay of the one pending step.
struct Shown {
  int64 index;
  int width;
  int64 delay;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "{index " << s.index << ", width " << s.width << ", delay " << s.delay << "}";
}

const Shown kDefault{-1, 600, 5000};

Shown Observe(class MainWindow& w) {
  auto pending = Support::TheClock().Pending();
  EXPECT_EQ(1u, pending.size()) << "each step arms exactly one next step";
  auto image = w.BannerImage();
  return {w.BannerIndex(), image ? image->Width() : 0, pending.empty() ? -1 : pending.front()};
}

// Runs the pending step and reports what it shows.
Shown Step(class MainWindow& w) {
  auto pending = Support::TheClock().Pending();
  // A step due at once would run again and again within one advance of the clock.
  if (pending.empty() || pending.front() <= 0) return {-99, -99, -99};
  EXPECT_EQ(1, Support::TheClock().Advance(pending.front()));
  return Observe(w);
}

struct File {
  String path;  // inside the settings folder
  String content;
};

String Png(int width) { return SolidPNG(width, 2, 0x336699); }

struct RotationCase {
  const char* name;
  const char* ads;
  std::vector<File> files;
  std::vector<Shown> shown;  // the open event's step, then each following one
};

void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class RotationTest : public WindowTest, public ::testing::WithParamInterface<RotationCase> {};

}  // namespace

TEST_P(RotationTest, ShowsTheBannersInTurn) {
  const RotationCase& c = GetParam();
  WriteBannerSet(c.ads);
  for (const File& f : c.files) Support::WriteFile(SettingsDir() + "/" + f.path, f.content);
  auto w = MainWindow();
  ASSERT_FALSE(c.shown.empty());
  EXPECT_EQ(c.shown[0], Observe(*w)) << "step 0";
  for (size_t i = 1; i < c.shown.size(); ++i) EXPECT_EQ(c.shown[i], Step(*w)) << "step " << i;
}

#define AD(file, ms) R"({"filename": ")" file R"(", "url": "https://a.example.com", "description": "d", "msToShow": )" #ms "}"

INSTANTIATE_TEST_SUITE_P(
    Cases, RotationTest,
    ::testing::Values(
        RotationCase{"Empty", "[]", {}, {kDefault, kDefault, kDefault}},
        RotationCase{"ThreeFiles",
                     "[" AD("a.png", 1000) "," AD("b.png", 2000) "," AD("c.png", 3000) "]",
                     {{"ads/a.png", Png(11)}, {"ads/b.png", Png(12)}, {"ads/c.png", Png(13)}},
                     {{0, 11, 1000}, {1, 12, 2000}, {2, 13, 3000}, {0, 11, 1000}}},
        RotationCase{"SecondMissing",
                     "[" AD("a.png", 1000) "," AD("b.png", 2000) "," AD("c.png", 3000) "]",
                     {{"ads/a.png", Png(11)}, {"ads/c.png", Png(13)}},
                     {{0, 11, 1000}, {2, 13, 3000}, {0, 11, 1000}}},
        RotationCase{"NonePresent",
                     "[" AD("a.png", 1000) "," AD("b.png", 2000) "," AD("c.png", 3000) "]",
                     {},
                     {kDefault, kDefault}},
        RotationCase{"OneRecordAgainAndAgain", "[" AD("a.png", 8000) "]", {{"ads/a.png", Png(11)}},
                     {{0, 11, 8000}, {0, 11, 8000}, {0, 11, 8000}}},
        RotationCase{"SecondLacksDisplayTime",
                     "[" AD("a.png", 1000) R"(, {"filename": "b.png"}, )" AD("c.png", 3000) "]",
                     {{"ads/a.png", Png(11)}, {"ads/b.png", Png(12)}, {"ads/c.png", Png(13)}},
                     {{0, 11, 1000}, kDefault, {0, 11, 1000}, kDefault}},
        RotationCase{"ZeroOrNegativeDisplayTime",
                     "[" AD("a.png", 0) "," AD("b.png", -7) "]",
                     {{"ads/a.png", Png(11)}, {"ads/b.png", Png(12)}},
                     {{0, 11, 5000}, {1, 12, 5000}, {0, 11, 5000}}},
        RotationCase{"FractionalAndTextDisplayTime",
                     "[" AD("a.png", 1500.9) R"(, {"filename": "b.png", "msToShow": "2500"}])",
                     {{"ads/a.png", Png(11)}, {"ads/b.png", Png(12)}},
                     {{0, 11, 1500}, {1, 12, 2500}}},
        // Names that are not plain file names are never opened, even where such a file exists.
        RotationCase{"NamesOutsideTheAdsFolder",
                     "[" AD("../x.png", 1000) "," AD("a/b.png", 1000) "," AD("..", 1000) "," AD(".", 1000) "," AD(
                         "", 1000) "," AD("a\\\\b.png", 1000) "," AD("c.png", 3000) "]",
                     {{"x.png", Png(21)}, {"ads/a/b.png", Png(22)}, {"ads/a\\b.png", Png(23)}, {"ads/c.png", Png(13)}},
                     {{6, 13, 3000}, {6, 13, 3000}}},
        RotationCase{"OnlyUnsafeNames", "[" AD("../x.png", 1000) "]", {{"x.png", Png(21)}}, {kDefault, kDefault}},
        RotationCase{"NotAPicture", "[" AD("a.png", 1500) "]", {{"ads/a.png", "this is no picture"}},
                     {{0, 0, 1500}, {0, 0, 1500}}},
        // A record that makes a step fail sends the rotation back to the first record.
        RotationCase{"RecordThatIsAnArray", "[" AD("a.png", 1000) R"(, ["b.png"], )" AD("c.png", 3000) "]",
                     {{"ads/a.png", Png(11)}, {"ads/b.png", Png(12)}, {"ads/c.png", Png(13)}},
                     {{0, 11, 1000}, kDefault, {0, 11, 1000}, kDefault}},
        RotationCase{"FileNameThatIsNoText", R"([{"filename": {"x": 1}, "msToShow": 1000}])", {{"ads/a.png", Png(11)}},
                     {kDefault, kDefault}}),
    [](const ::testing::TestParamInfo<RotationCase>& c) { return String(c.param.name); });

TEST_F(WindowTest, NoAdsFolderShowsTheDefaultBanner) {
  WriteBannerSet("[" AD("a.png", 1000) "]");
  Support::WriteFile(AdsDir() + "/a.png", Png(11));
  auto w = MainWindow();
  EXPECT_EQ((Shown{0, 11, 1000}), Observe(*w));
  std::filesystem::remove_all(AdsDir());
  EXPECT_EQ(kDefault, Step(*w));
  EXPECT_EQ(kDefault, Step(*w));
  // Back again, the rotation starts over at the first record.
  Support::WriteFile(AdsDir() + "/a.png", Png(11));
  EXPECT_EQ((Shown{0, 11, 1000}), Step(*w));
}

TEST_F(WindowTest, BannerPaintStretchesThePictureUnderAWhiteFrame) {
  WriteBannerSet("[" AD("big.png", 1000) "," AD("none.png", 1000) "]");
  Support::WriteFile(AdsDir() + "/big.png", SolidPNG(300, 300, 0x3366CC));
  Support::WriteFile(AdsDir() + "/none.png", "no picture");
  auto w = MainWindow();
  auto canvas = w->BannerCanvas();

  ASSERT_EQ(300, w->BannerImage()->Width());
  auto shot = Testing::Render(*canvas);
  ASSERT_EQ(600, shot->Width());
  ASSERT_EQ(150, shot->Height());
  for (auto [x, y] : {std::pair{0, 0}, {599, 0}, {0, 149}, {599, 149}, {300, 0}, {0, 75}})
    EXPECT_EQ(0xFFFFFFu, shot->PixelAt(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{1, 1}, {598, 1}, {1, 148}, {598, 148}, {300, 75}})
    EXPECT_EQ(0x3366CCu, shot->PixelAt(x, y)) << x << "," << y;

  // No picture: only the frame, over the window's background.
  Step(*w);
  ASSERT_EQ(nullptr, w->BannerImage());
  shot = Testing::Render(*canvas);
  EXPECT_EQ(0xFFFFFFu, shot->PixelAt(0, 0));
  EXPECT_EQ(0xFFFFFFu, shot->PixelAt(599, 149));
  EXPECT_EQ(0x202020u, shot->PixelAt(300, 75));
  EXPECT_EQ(0x202020u, shot->PixelAt(1, 1));
}
